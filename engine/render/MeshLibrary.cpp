#include "engine/render/MeshLibrary.h"

#include <cassert>

namespace engine {

MeshLibrary::MeshLibrary() {
  // Unnamed, so that no registered name can replace the stand-in.
  entries.push_back({"", MeshData::Cube(), 0});
}

MeshId MeshLibrary::Add(std::string name, MeshData mesh) {
  assert(mesh.IsConsistent() && "a mesh needs a normal and a colour per vertex and indices in range");
  if (const auto it = byName.find(name); it != byName.end()) {
    Entry& e = entries[it->second];
    e.mesh = std::move(mesh);
    ++e.revision;
    return it->second;
  }
  const auto id = static_cast<MeshId>(entries.size());
  byName.emplace(name, id);
  entries.push_back({std::move(name), std::move(mesh), 0});
  return id;
}

MeshId MeshLibrary::Find(std::string_view name) const noexcept {
  const auto it = byName.find(name);
  return it == byName.end() ? kFallbackCube : it->second;
}

bool MeshLibrary::Contains(std::string_view name) const noexcept { return byName.find(name) != byName.end(); }

}  // namespace engine
