/*
 * Spins the carrot every frame and, on a separate fixed-step clock, sweeps a sphere down through
 * it, firing CollectableCollected on a hit; scoring and pooling are left to the listeners.
 */
#include "game/actors/CollectableScript.h"

#include <optional>

#include "engine/physics/Physics.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsCollectables.h"

namespace game {

void CollectableScript::Awake() { physics = GetScene().Find<engine::Physics>(); }

void CollectableScript::OnEnable() { eventManager = EventManager::GetEventManager(); }

void CollectableScript::Update() {
  GetTransform().Rotate({0, spinSpeedInDegrees * GetScene().GetTime().DeltaTime(), 0});
}

void CollectableScript::FixedUpdate() {
  tempTime += GetScene().GetTime().DeltaTime();
  // The comparison is strict and the reset drops the overshoot: with steps of 0.015 the probe runs
  // on every second one.
  if (tempTime > callEveryXSec) {
    tempTime = 0;
    Probe();
  }
}

void CollectableScript::Probe() {
  if (!physics || !eventManager) return;
  engine::Transform& t = GetTransform();
  const engine::Vec3 position = t.Position();
  // With the default values the sphere's centre travels from 2 above the carrot to 2 below it.
  const std::optional<engine::RaycastHit> hit =
      physics->SphereCast(position + engine::Vec3{0, rayYPos, 0}, rayRadius, -t.Up(), rayLegth, rayLayerMask);
  // The run's answer puts the carrot back in the pool within this firing, so one
  // contact is one collection.
  if (hit) eventManager->FireEvent(CollectableCollected{.obj = &GetGameObject(), .position = position});
}

}  // namespace game
