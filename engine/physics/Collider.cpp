#include "engine/physics/Collider.h"

#include "engine/physics/Physics.h"
#include "engine/runtime/Scene.h"

namespace engine {

Collider::~Collider() { LeaveWorld(); }

void Collider::SetCenter(Vec3 value) noexcept {
  center = value;
  ShapeChanged();
}

void Collider::ShapeChanged() noexcept {
  if (physics) physics->ShapeChanged(*this);
}

void Collider::OnEnable() {
  if (physics) return;
  // A scene without physics has nobody to query its colliders; the Physics made
  // later takes in every collider enabled by then.
  if (Physics* world = GetScene().Find<Physics>()) world->Add(*this);
}

void Collider::OnDisable() { LeaveWorld(); }

void Collider::OnDestroy() { LeaveWorld(); }

void Collider::LeaveWorld() noexcept {
  if (physics) physics->Remove(*this);
}

}  // namespace engine
