/*
 * Stores meshes in a vector whose index is the id, with a name map pointing into it; replacing a
 * mesh reuses its slot and nothing is erased, so ids stay valid.
 */
#include "engine/render/MeshLibrary.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {

float RadiusOf(const MeshData& mesh) noexcept {
  float r = 0;
  for (const Vec3& p : mesh.positions) r = std::max(r, p.Length());
  return r;
}

}  // namespace

MeshLibrary::MeshLibrary() {
  // Unnamed, so that no registered name can replace the stand-in.
  MeshData cube = MeshData::Cube();
  // Measured before the move below takes the vertices; corners at 0.5 on each axis give
  // sqrt(0.75), about 0.866.
  const float radius = RadiusOf(cube);
  entries.push_back({"", std::move(cube), 0, radius});
}

MeshId MeshLibrary::Add(std::string name, MeshData mesh) {
  assert(mesh.IsConsistent() && "a mesh needs a normal and a colour per vertex and indices in range");
  if (const auto it = byName.find(name); it != byName.end()) {
    Entry& e = entries[it->second];
    e.radius = RadiusOf(mesh);
    e.mesh = std::move(mesh);
    ++e.revision;
    return it->second;
  }
  const auto id = static_cast<MeshId>(entries.size());
  // The map copies the name here because the entry then takes the original by move.
  byName.emplace(name, id);
  const float radius = RadiusOf(mesh);
  entries.push_back({std::move(name), std::move(mesh), 0, radius});
  return id;
}

MeshId MeshLibrary::Find(std::string_view name) const noexcept {
  const auto it = byName.find(name);
  return it == byName.end() ? kFallbackCube : it->second;
}

bool MeshLibrary::Contains(std::string_view name) const noexcept { return byName.find(name) != byName.end(); }

}  // namespace engine
