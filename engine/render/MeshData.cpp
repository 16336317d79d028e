#include "engine/render/MeshData.h"

namespace engine {

bool MeshData::IsConsistent() const noexcept {
  if (normals.size() != positions.size() || colors.size() != positions.size()) return false;
  for (const std::uint32_t i : indices)
    if (i >= positions.size()) return false;
  return indices.empty() ? positions.size() % 3 == 0 : indices.size() % 3 == 0;
}

void MeshData::AddBox(Vec3 center, Vec3 size, Color color) {
  const Vec3 half = size * 0.5f;
  const Vec3 faceNormals[6] = {Vec3::Right(), -Vec3::Right(),  Vec3::Up(),
                               -Vec3::Up(),   Vec3::Forward(), -Vec3::Forward()};
  for (const Vec3 n : faceNormals) {
    // The face's own up and, for a viewer outside looking in along -n, its screen right
    // (right = up x forward in the scene's left-handed frame); corners then go
    // counter-clockwise on screen.
    const Vec3 up = n.y != 0 ? Vec3::Forward() : Vec3::Up();
    const Vec3 right = up.Cross(-n);
    const auto base = static_cast<std::uint32_t>(positions.size());
    const Vec3 corners[4] = {n - right - up, n + right - up, n + right + up, n - right + up};
    for (const Vec3 c : corners) {
      positions.push_back(center + c.Scaled(half));
      normals.push_back(n);
      colors.push_back(color);
    }
    for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
  }
}

MeshData MeshData::Cube(Color color) {
  MeshData cube;
  cube.AddBox(Vec3::Zero(), Vec3::One(), color);
  return cube;
}

}  // namespace engine
