/*
 * Runs a pickup that stays available for a limited time. Each activation requests a timer bar and
 * starts a countdown that deactivates the object when it runs out. Meanwhile every frame spins it
 * and reports its position for the bar, and physics steps periodically cast a sphere for contact.
 * A hit goes out through FireCollected, which the template supplies for each Kind.
 */
#include "game/actors/TimedCollectableScript.h"

#include <optional>

#include "engine/physics/Physics.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsCollectables.h"

namespace game {

void TimedCollectableScriptBase::Awake() { physics = GetScene().Find<engine::Physics>(); }

void TimedCollectableScriptBase::OnEnable() {
  eventManager = EventManager::GetEventManager();
  if (!eventManager) return;
  // The HUD readies a bar first, then the bar starts counting for this instance.
  eventManager->FireEvent(TimerHUDRequestFromCollectable{});
  eventManager->FireEvent(
      TimerRunning{.duration = durationOfAvailability, .AttachedObject = &GetGameObject()});
  // Deactivation (collected, or cleared by a rebuild) ends the routine with it.
  StartCoroutine(CountdownTimer(durationOfAvailability));
}

engine::Routine TimedCollectableScriptBase::CountdownTimer(int seconds) {
  co_await engine::WaitForSeconds{static_cast<float>(seconds)};
  GetGameObject().SetActive(false);
}

void TimedCollectableScriptBase::Update() {
  engine::Transform& t = GetTransform();
  t.Rotate({0, spinSpeedInDegrees * GetScene().GetTime().DeltaTime(), 0});
  if (!eventManager) return;
  const engine::Vec3 world = t.Position();
  // Sent every frame so the bar can follow the object; with no mainCamera function set, the plain
  // world position goes out.
  eventManager->FireEvent(
      AttachTimerBartoWorld{.obj = &GetGameObject(), .position = mainCamera ? mainCamera(world) : world});
}

void TimedCollectableScriptBase::FixedUpdate() {
  tempTime += GetScene().GetTime().DeltaTime();
  if (tempTime > callEveryXSec) {
    // Dropping the overshoot makes callEveryXSec a minimum gap between probes, not an average
    // rate.
    tempTime = 0;
    Probe();
  }
}

void TimedCollectableScriptBase::Probe() {
  if (!physics || !eventManager) return;
  engine::Transform& t = GetTransform();
  const engine::Vec3 position = t.Position();
  const std::optional<engine::RaycastHit> hit =
      physics->SphereCast(position + engine::Vec3{0, rayYPos, 0}, rayRadius, -t.Up(), rayLegth, rayLayerMask);
  // The kind's spawner hides the instance within this firing: one contact, one record.
  if (hit) FireCollected(*eventManager, &GetGameObject(), position);
}

template <int Kind>
void TimedCollectableScript<Kind>::FireCollected(EventManager& bus, engine::GameObject* obj,
                                                 engine::Vec3 position) {
  bus.FireEvent(Collected{.obj = obj, .position = position});
}

// FireCollected is defined only in this source file, so a new Kind needs its own line here to
// link.
template class TimedCollectableScript<2>;
template class TimedCollectableScript<3>;
template class TimedCollectableScript<4>;
template class TimedCollectableScript<5>;

}  // namespace game
