/*
 * Connects a component to its object: activity changes go through the owner's CallEnable and
 * CallDisable, and routines go to the scene's routine runner. The owner pointer is null until the
 * component is attached, so the enabling and routine methods check it first, while GetTransform
 * and GetScene need an attached component.
 */
#include "engine/runtime/Component.h"

#include <spdlog/spdlog.h>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/TypeName.h"

namespace engine {

Component::~Component() { life->alive = false; }

Transform& Component::GetTransform() const noexcept { return owner->GetTransform(); }

Scene& Component::GetScene() const noexcept { return owner->GetScene(); }

void Component::SetEnabled(bool value) {
  if (enabled == value) return;
  enabled = value;
  // On an inactive object only the flag is stored; RefreshActivation reads it when the object
  // becomes active.
  if (!owner || owner->IsTemplate() || !owner->ActiveInHierarchy()) return;
  if (value) {
    owner->CallEnable(*this);
  } else {
    owner->CallDisable(*this);
  }
}

bool Component::IsActiveAndEnabled() const noexcept {
  return enabled && owner && life->alive && owner->ActiveInHierarchy();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  // The enabled flag is not checked, so a disabled component on an active object can still start
  // routines.
  if (!owner || !life->alive || !owner->ActiveInHierarchy()) {
    spdlog::warn("A routine of {} could not start because '{}' is inactive", TypeName(typeid(*this)),
                 owner ? owner->Name() : std::string("?"));
    return {};
  }
  return owner->GetScene().Routines().Start(std::move(routine), *this);
}

void Component::StopCoroutine(RoutineHandle& handle) {
  if (owner && handle) owner->GetScene().Routines().Stop(handle);
  handle = {};
}

void Component::StopAllCoroutines() {
  if (owner) owner->GetScene().Routines().StopAllOf(*this);
}

}  // namespace engine
