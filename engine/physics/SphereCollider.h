#pragma once
// A sphere collider: `radius` in the object's local units around `Center()`. A
// sphere stays round, so a non-uniform scale uses its largest axis (the convention
// the game's content was made with).

#include <memory>

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
 public:
  SphereCollider() noexcept : Collider(Shape::Sphere) {}
  explicit SphereCollider(float radius, Vec3 center = {}) noexcept : Collider(Shape::Sphere), radius(radius) {
    SetCenter(center);
  }

  [[nodiscard]] float Radius() const noexcept { return radius; }
  void SetRadius(float value) noexcept {
    radius = value;
    ShapeChanged();
  }

  [[nodiscard]] std::unique_ptr<Component> Clone() const override {
    return std::make_unique<SphereCollider>(*this);
  }

 private:
  float radius = 0.5f;
};

}  // namespace engine
