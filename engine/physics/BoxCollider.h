#pragma once
// A box collider: `size` in the object's local units, centred on `Center()`, turned
// and scaled with the object (each side by the object's scale on that axis).

#include <memory>

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
 public:
  BoxCollider() noexcept : Collider(Shape::Box) {}
  explicit BoxCollider(Vec3 size, Vec3 center = {}) noexcept : Collider(Shape::Box), size(size) {
    SetCenter(center);
  }

  [[nodiscard]] Vec3 Size() const noexcept { return size; }
  void SetSize(Vec3 value) noexcept {
    size = value;
    ShapeChanged();
  }

  [[nodiscard]] std::unique_ptr<Component> Clone() const override {
    return std::make_unique<BoxCollider>(*this);
  }

 private:
  Vec3 size = Vec3::One();
};

}  // namespace engine
