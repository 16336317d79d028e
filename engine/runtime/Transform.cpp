#include "engine/runtime/Transform.h"

#include "engine/runtime/GameObject.h"

namespace engine {

Transform* Transform::Parent() const noexcept {
  GameObject* p = owner.Parent();
  return p ? &p->GetTransform() : nullptr;
}

void Transform::MarkDirty() noexcept {
  // A dirty transform has only dirty descendants (refreshing one refreshes its
  // ancestors first), so the walk stops at the first dirty one.
  if (dirty) return;
  dirty = true;
  ++revision;
  for (std::size_t i = 0; i < owner.ChildCount(); ++i) owner.Child(i).GetTransform().MarkDirty();
}

void Transform::Refresh() const noexcept {
  if (!dirty) return;
  if (const Transform* p = Parent()) {
    p->Refresh();
    worldRotation = p->worldRotation * localRotation;
    worldScale = p->worldScale.Scaled(localScale);
    worldPosition = p->worldPosition + p->worldRotation * p->worldScale.Scaled(localPosition);
  } else {
    worldRotation = localRotation;
    worldScale = localScale;
    worldPosition = localPosition;
  }
  dirty = false;
}

std::uint64_t Transform::Revision() const noexcept {
  // Reading the revision settles the world placement, so the next change anywhere
  // up the chain finds this transform clean and counts.
  Refresh();
  return revision;
}

void Transform::SetLocalPosition(Vec3 p) noexcept {
  localPosition = p;
  MarkDirty();
}
void Transform::SetLocalRotation(Quat q) noexcept {
  localRotation = q.Normalized();
  MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) noexcept {
  localScale = s;
  MarkDirty();
}

Vec3 Transform::Position() const noexcept {
  Refresh();
  return worldPosition;
}
Quat Transform::Rotation() const noexcept {
  Refresh();
  return worldRotation;
}
Vec3 Transform::LossyScale() const noexcept {
  Refresh();
  return worldScale;
}

void Transform::SetPosition(Vec3 p) noexcept {
  SetLocalPosition(Parent() ? Parent()->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q) noexcept {
  SetLocalRotation(Parent() ? Parent()->Rotation().Inverse() * q : q);
}

Vec3 Transform::TransformPoint(Vec3 local) const noexcept {
  Refresh();
  return worldPosition + worldRotation * worldScale.Scaled(local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const noexcept {
  Refresh();
  const Vec3 v = worldRotation.Inverse() * (world - worldPosition);
  auto safe = [](float s) { return s == 0 ? 1.0f : s; };
  return {v.x / safe(worldScale.x), v.y / safe(worldScale.y), v.z / safe(worldScale.z)};
}

}  // namespace engine
