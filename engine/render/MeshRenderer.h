#pragma once
// Draws its object's mesh with a material. The mesh is named (a model of
// data/models/); the material is shared content or null (drawn in plain white).
// Headless runs keep renderers as data: what they would draw is still known, so
// world building and tests can check it.

#include <string>

#include "engine/render/Material.h"
#include "engine/runtime/Component.h"

namespace engine {

class MeshRenderer final : public Cloneable<MeshRenderer> {
 public:
  // Data for others: no Start or frame callbacks.
  [[nodiscard]] bool UsesFrameCallbacks() const noexcept override { return false; }

  MeshRenderer() = default;
  MeshRenderer(std::string mesh, const Material* material) : mesh(std::move(mesh)), material(material) {}

  [[nodiscard]] const std::string& Mesh() const noexcept { return mesh; }
  void SetMesh(std::string value) { mesh = std::move(value); }
  [[nodiscard]] const Material* GetMaterial() const noexcept { return material; }
  void SetMaterial(const Material* value) noexcept { material = value; }

 private:
  std::string mesh;
  const Material* material = nullptr;
};

}  // namespace engine
