#pragma once
// The shape a scene object shows to physics queries: a box or a sphere placed
// by the object's transform. The object owns it like any component; the scene's
// Physics holds it in its world only while it is enabled on an object active in
// the hierarchy (added on OnEnable, removed on OnDisable and OnDestroy). Which
// queries see it is decided by the object's layer at the time of each query.

#include <cstdint>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

class Physics;
struct PhysicsBody;

class Collider : public Component {
 public:
  // Data for others: no Start or frame callbacks.
  [[nodiscard]] bool UsesFrameCallbacks() const noexcept override { return false; }

  enum class Shape : std::uint8_t { Box, Sphere };

  // Copies (for templates) take the editor-set values; a copy starts outside any world.
  Collider(const Collider& other) noexcept : Component(other), shape(other.shape), center(other.center) {}
  ~Collider() override;

  [[nodiscard]] Shape GetShape() const noexcept { return shape; }
  // Offset of the shape from the object's origin, in the object's local units.
  [[nodiscard]] Vec3 Center() const noexcept { return center; }
  void SetCenter(Vec3 value) noexcept;
  // True while the collider is in a Physics world and queries can find it.
  [[nodiscard]] bool InWorld() const noexcept { return body != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  explicit Collider(Shape shape) noexcept : shape(shape) {}
  // The shape's editor values changed: the world picks them up before the next query.
  void ShapeChanged() noexcept;

 private:
  friend class Physics;
  void LeaveWorld() noexcept;

  Shape shape;
  Vec3 center;
  Physics* physics = nullptr;   // the world it is in, if any
  PhysicsBody* body = nullptr;  // its presence there, owned by that Physics
};

}  // namespace engine
