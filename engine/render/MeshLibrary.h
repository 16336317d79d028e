#pragma once
// Every mesh the renderer can draw, by name. Content code registers meshes once (from
// data/models/, or built in code); renderers look them up by a MeshRenderer's mesh name.
// Entry 0 is always the unit cube drawn for names nobody registered, so a scene shows
// every object before its model exists. The app owns the library; the renderer uploads
// each mesh once and again whenever it is replaced (its revision changes).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/MeshData.h"

namespace engine {

using MeshId = std::uint32_t;

class MeshLibrary {
 public:
  static constexpr MeshId kFallbackCube = 0;

  MeshLibrary();

  // Registers a mesh under `name`, replacing one of the same name (same id).
  // An empty mesh is allowed: objects using it draw nothing (an invisible marker).
  MeshId Add(std::string name, MeshData mesh);

  // The id of a registered name, or kFallbackCube (check with Contains to tell apart).
  [[nodiscard]] MeshId Find(std::string_view name) const noexcept;
  [[nodiscard]] bool Contains(std::string_view name) const noexcept;

  [[nodiscard]] std::size_t Count() const noexcept { return entries.size(); }
  [[nodiscard]] const MeshData& Get(MeshId id) const noexcept { return entries[id].mesh; }
  // The distance from the mesh's origin to its farthest vertex: a sphere of this radius
  // round the origin holds the whole mesh (for culling).
  [[nodiscard]] float Radius(MeshId id) const noexcept { return entries[id].radius; }
  // Bumped each time the mesh with this id is replaced.
  [[nodiscard]] std::uint32_t Revision(MeshId id) const noexcept { return entries[id].revision; }

 private:
  struct Entry {
    std::string name;
    MeshData mesh;
    std::uint32_t revision = 0;
    float radius = 0;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };

  std::vector<Entry> entries;
  std::unordered_map<std::string, MeshId, NameHash, std::equal_to<>> byName;
};

}  // namespace engine
