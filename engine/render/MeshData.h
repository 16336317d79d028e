#pragma once
// The geometry of one kind of model as the renderer uploads it: triangles with a
// position, a normal and a colour per vertex (voxel models carry their colours in the
// vertices; a material's colour multiplies them). Indices are optional: without them
// every three vertices make a triangle. Front faces wind counter-clockwise as seen
// from outside, on screen.

#include <cstdint>
#include <vector>

#include "engine/runtime/Math.h"

namespace engine {

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // one per position
  std::vector<Color> colors;  // one per position
  std::vector<std::uint32_t> indices;
  // Some vertex colour lets the world show through (alpha < 1, as water does): the
  // renderer draws the mesh in its blending pass, whatever its material says.
  bool translucent = false;

  [[nodiscard]] bool Empty() const noexcept { return positions.empty(); }
  [[nodiscard]] std::size_t VertexCount() const noexcept { return positions.size(); }
  // True when normals and colours match the positions and every index is in range.
  [[nodiscard]] bool IsConsistent() const noexcept;

  // Appends an axis-aligned box of `size` centred on `center`, all faces in `color`.
  void AddBox(Vec3 center, Vec3 size, Color color);

  // A unit cube centred on the origin: the stand-in for missing models.
  [[nodiscard]] static MeshData Cube(Color color = Color::White());
};

}  // namespace engine
