#pragma once
// Position, rotation and scale of a scene object, local to its parent and in the
// world. Every object has exactly one, owned by the object. World values are
// cached and recomputed after a change to the object or one of its ancestors.

#include <cstdint>

#include "engine/runtime/Math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) noexcept : owner(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  [[nodiscard]] GameObject& GetGameObject() const noexcept { return owner; }
  [[nodiscard]] Transform* Parent() const noexcept;

  [[nodiscard]] Vec3 LocalPosition() const noexcept { return localPosition; }
  [[nodiscard]] Quat LocalRotation() const noexcept { return localRotation; }
  [[nodiscard]] Vec3 LocalScale() const noexcept { return localScale; }
  [[nodiscard]] Vec3 LocalEulerAngles() const noexcept { return localRotation.EulerAngles(); }
  void SetLocalPosition(Vec3 p) noexcept;
  void SetLocalRotation(Quat q) noexcept;
  void SetLocalScale(Vec3 s) noexcept;
  void SetLocalEulerAngles(Vec3 degrees) noexcept { SetLocalRotation(Quat::Euler(degrees)); }

  [[nodiscard]] Vec3 Position() const noexcept;
  [[nodiscard]] Quat Rotation() const noexcept;
  // Product of the scales up the chain (exact only without skew, as usual).
  [[nodiscard]] Vec3 LossyScale() const noexcept;
  [[nodiscard]] Vec3 EulerAngles() const noexcept { return Rotation().EulerAngles(); }
  void SetPosition(Vec3 p) noexcept;
  void SetRotation(Quat q) noexcept;
  void SetEulerAngles(Vec3 degrees) noexcept { SetRotation(Quat::Euler(degrees)); }

  [[nodiscard]] Vec3 Forward() const noexcept { return Rotation() * Vec3::Forward(); }
  [[nodiscard]] Vec3 Right() const noexcept { return Rotation() * Vec3::Right(); }
  [[nodiscard]] Vec3 Up() const noexcept { return Rotation() * Vec3::Up(); }

  [[nodiscard]] Vec3 TransformPoint(Vec3 local) const noexcept;
  [[nodiscard]] Vec3 InverseTransformPoint(Vec3 world) const noexcept;
  void Translate(Vec3 worldDelta) noexcept { SetPosition(Position() + worldDelta); }
  // Turns by Euler angles in the object's own frame.
  void Rotate(Vec3 degrees) noexcept { SetLocalRotation(localRotation * Quat::Euler(degrees)); }

  // Counts changes to the world placement; collider sync compares it.
  [[nodiscard]] std::uint64_t Revision() const noexcept;

 private:
  friend class GameObject;
  void MarkDirty() noexcept;
  void Refresh() const noexcept;

  GameObject& owner;
  Vec3 localPosition;
  Quat localRotation;
  Vec3 localScale = Vec3::One();
  mutable Vec3 worldPosition;
  mutable Quat worldRotation;
  mutable Vec3 worldScale = Vec3::One();
  mutable bool dirty = true;
  std::uint64_t revision = 0;
};

}  // namespace engine
