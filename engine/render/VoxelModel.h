#pragma once
// A voxel model of data/models/ and the triangle mesh made from it. Models are small
// hand-readable text files (format in data/models/README.md): a palette of characters,
// layers of rows from the bottom up, the edge of a voxel and a pivot. A VoxelModel is a
// plain value owned by whoever loaded it; it is read once when content loads and meshed
// once, never per frame. Bad files are reported with the file name and line number, and
// the caller decides what to draw instead.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/MeshData.h"
#include "engine/runtime/Math.h"

namespace engine {

struct VoxelMeshOptions {
  // Join neighbouring coplanar faces of one colour into larger quads (greedy meshing).
  // Off, every visible voxel face is its own quad, which is handy for counting faces.
  bool mergeFaces = true;
};

class VoxelModel {
 public:
  // Files of data/models/ are named <mesh name> + this.
  static constexpr std::string_view kFileExtension = ".vox.txt";

  // Parses a model. On failure returns nothing and sets error to
  // "<sourceName>:<line>: <what is wrong>", the line being 1-based.
  [[nodiscard]] static std::optional<VoxelModel> Parse(std::string_view text, std::string_view sourceName,
                                                       std::string& error);
  // Reads and parses one file; the error names the file.
  [[nodiscard]] static std::optional<VoxelModel> LoadFile(const std::filesystem::path& file,
                                                          std::string& error);
  // The file of a mesh name in a models folder: folder / (name + kFileExtension).
  [[nodiscard]] static std::filesystem::path FileFor(const std::filesystem::path& folder,
                                                     std::string_view mesh);

  // Grid size in voxels: x across (left to right), y up (layers), z forward (rows).
  [[nodiscard]] int Width() const noexcept { return width; }
  [[nodiscard]] int Height() const noexcept { return height; }
  [[nodiscard]] int Depth() const noexcept { return depth; }

  // Palette slot of a voxel, 0 when empty or outside the grid.
  [[nodiscard]] int SlotAt(int x, int y, int z) const noexcept;
  [[nodiscard]] bool Filled(int x, int y, int z) const noexcept { return SlotAt(x, y, z) != 0; }
  // Colour of a filled voxel; clear when empty.
  [[nodiscard]] Color ColorAt(int x, int y, int z) const noexcept { return palette[SlotAt(x, y, z)]; }
  [[nodiscard]] int FilledCount() const noexcept;

  // Extent of the filled voxels in model units (after the pivot); both zero for an empty model.
  [[nodiscard]] Vec3 BoundsMin() const noexcept { return boundsMin; }
  [[nodiscard]] Vec3 BoundsMax() const noexcept { return boundsMax; }
  [[nodiscard]] Vec3 Size() const noexcept { return boundsMax - boundsMin; }

  // The surface: only faces between a filled voxel and an empty one (or the grid's edge),
  // four vertices per quad with its flat normal and colour, wound as MeshData's front faces.
  [[nodiscard]] MeshData BuildMesh(VoxelMeshOptions options = {}) const;

 private:
  [[nodiscard]] Vec3 ToModel(int x, int y, int z) const noexcept;
  void ComputeBounds() noexcept;

  int width = 0, height = 0, depth = 0;
  Vec3 voxelSize = Vec3::One();
  Vec3 origin;
  std::vector<Color> palette = {Color::Clear()};  // slot 0 is empty
  std::vector<std::uint8_t> slots;                // x fastest, then z, then y
  Vec3 boundsMin, boundsMax;
};

}  // namespace engine
