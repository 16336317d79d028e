#include "game/actors/PlayerMovement.h"

#include <algorithm>
#include <array>

#include "engine/physics/Physics.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/actors/GridProbes.h"
#include "game/core/bus/EventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsWorld.h"

namespace game {

void PlayerMovement::OnEnable() {
  eventManager = EventManager::GetEventManager();
  physics = GetScene().Find<engine::Physics>();
  touchDirection = -1;
  currentDirection = -1;
  isFreeze = true;
  isTakenOffField = false;
  // Each activation (a spawn, a revival) starts untouchable until the spawner
  // says otherwise.
  rayLayerMask = inVulnerableRayLayerMask;
  if (!eventManager) return;
  // The swipe that spawned or revived the animal must not steer it.
  eventManager->FireEvent(FreezeInputs{.duration = 0.2f});
  if (isAlreadyRegistered) return;
  isAlreadyRegistered = true;
  eventManager->RegisterListener<&PlayerMovement::GetTouchInput>(this);
  eventManager->RegisterListener<&PlayerMovement::UpdateLayerMak>(this);
  eventManager->RegisterListener<&PlayerMovement::OnDeActivatePlayer>(this);
}

void PlayerMovement::Start() {
  // Once in the component's life: a revival keeps the open directions and speed.
  currentSpeed = speed;
  availableDirections.assign(kProbeOrder.begin(), kProbeOrder.end());
  currentDirection = kProbeOrder[GetScene().GetRandom().Range(0, 4)];
  GetTransform().SetEulerAngles({0, static_cast<float>(currentDirection), 0});
}

void PlayerMovement::OnDestroy() {
  if (!isAlreadyRegistered || !eventManager) return;
  eventManager->UnRegisterListener<&PlayerMovement::GetTouchInput>(this);
  eventManager->UnRegisterListener<&PlayerMovement::UpdateLayerMak>(this);
  eventManager->UnRegisterListener<&PlayerMovement::OnDeActivatePlayer>(this);
}

void PlayerMovement::GetTouchInput(const TouchRegistered& record) { touchDirection = record.touchDirection; }

void PlayerMovement::UpdateLayerMak(const UpdateLayerMask& record) {
  rayLayerMask = engine::LayerMask(static_cast<std::uint32_t>(record.LayerMask));
}

void PlayerMovement::OnDeActivatePlayer(const DeActivatePlayer&) { isTakenOffField = true; }

void PlayerMovement::Update() {
  using Touch = Constants::TouchDirections;
  // Only the last command received before this frame counts.
  const int t = touchDirection;
  touchDirection = -1;
  int d = -1;
  switch (t) {
    case Touch::UP:
      d = FORWARD;
      break;
    case Touch::DOWN:
      d = BACKWARD;
      break;
    case Touch::RIGHT:
      d = RIGHT;
      break;
    case Touch::LEFT:
      d = LEFT;
      break;
    case Touch::TAP:
      currentDirection = STOP;
      isFreeze = true;
      return;
    default:
      return;
  }
  // A second swipe along the way of travel runs faster; a turn slows down again.
  currentSpeed = d == currentDirection ? doubleSpeed : speed;
  // Taken even when closed: the next physics step then stops the animal.
  currentDirection = d;
  isFreeze = false;
}

void PlayerMovement::FixedUpdate() {
  tempTime += GetScene().GetTime().DeltaTime();
  if (tempTime > callEveryXSec) {
    tempTime = 0;
    PrepareRays();
  } else if (currentDirection != checkedDirection && physics) {
    CheckWayAhead(*physics, GetTransform().Position(), Probes(), currentDirection, availableDirections);
  }
  checkedDirection = currentDirection;
  if (IsOpen(currentDirection)) {
    ProceedWithCurrentDirection();
  } else {
    isFreeze = true;  // stays stopped until a new swipe
  }
}

bool PlayerMovement::IsOpen(int direction) const noexcept {
  return game::IsOpen(availableDirections, direction);
}

void PlayerMovement::ProceedWithCurrentDirection() {
  if (isFreeze) return;
  engine::Transform& t = GetTransform();
  t.SetPosition(t.Position() + Directions::Heading(currentDirection) * currentSpeed);
  t.SetEulerAngles({0, static_cast<float>(currentDirection), 0});
}

GridProbeSettings PlayerMovement::Probes() const noexcept {
  return {rayLegth, rayCenterPoint, rayDistance, rayLayerMask};
}

void PlayerMovement::PrepareRays() {
  if (!physics) return;
  // One enemy's sphere reaches several probes at once: it is one contact, one hit.
  // Two enemies arriving in the same pass are two hits, unless the first ended the run.
  std::array<const engine::GameObject*, kProbeOrder.size()> hitBy{};
  std::size_t hits = 0;
  ProbeGrid(*physics, GetTransform().Position(), Probes(), currentDirection, availableDirections,
            [&](const engine::RaycastHit& hit) {
              if (!hit.gameObject->CompareTag("Enemy") || isTakenOffField) return;
              const auto counted = hitBy.begin() + static_cast<std::ptrdiff_t>(hits);
              if (std::find(hitBy.begin(), counted, hit.gameObject) != counted) return;
              hitBy[hits++] = hit.gameObject;
              HitByEnemy();
            });
}

void PlayerMovement::HitByEnemy() {
  GetGameObject().SetActive(false);
  if (!eventManager) return;
  eventManager->FireEvent(EnemyHit{});
  eventManager->FireEvent(PlayerDeath{.playAtPos = GetTransform().Position()});
}

}  // namespace game
