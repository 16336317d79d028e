#include "game/actors/PlayerMovement.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/core/Constants.h"
#include "game/core/EventManager.h"

namespace game {

namespace {

constexpr int kProbeOrder[] = {Directions::FORWARD, Directions::RIGHT, Directions::BACKWARD, Directions::LEFT};

}  // namespace

void PlayerMovement::OnEnable() {
  eventManager = EventManager::GetEventManager();
  physics = GetScene().Find<engine::Physics>();
  touchDirection = -1;
  currentDirection = -1;
  isFreeze = true;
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
}

void PlayerMovement::Start() {
  // Once in the component's life: a revival keeps the open directions and speed.
  currentSpeed = speed;
  availableDirections.assign(std::begin(kProbeOrder), std::end(kProbeOrder));
  currentDirection = kProbeOrder[GetScene().GetRandom().Range(0, 4)];
  GetTransform().SetEulerAngles({0, static_cast<float>(currentDirection), 0});
}

void PlayerMovement::OnDestroy() {
  if (!isAlreadyRegistered || !eventManager) return;
  eventManager->UnRegisterListener<&PlayerMovement::GetTouchInput>(this);
  eventManager->UnRegisterListener<&PlayerMovement::UpdateLayerMak>(this);
}

void PlayerMovement::GetTouchInput(const TouchRegistered& record) { touchDirection = record.touchDirection; }

void PlayerMovement::UpdateLayerMak(const UpdateLayerMask& record) {
  rayLayerMask = engine::LayerMask(static_cast<std::uint32_t>(record.LayerMask));
}

void PlayerMovement::Update() {
  using Touch = Constants::TouchDirections;
  // Only the last command received before this frame counts.
  const int t = touchDirection;
  touchDirection = -1;
  int d = -1;
  switch (t) {
    case Touch::UP: d = FORWARD; break;
    case Touch::DOWN: d = BACKWARD; break;
    case Touch::RIGHT: d = RIGHT; break;
    case Touch::LEFT: d = LEFT; break;
    case Touch::TAP:
      currentDirection = STOP;
      isFreeze = true;
      return;
    default: return;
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
  }
  if (IsOpen(currentDirection)) {
    ProceedWithCurrentDirection();
  } else {
    isFreeze = true;  // stays stopped until a new swipe
  }
}

bool PlayerMovement::IsOpen(int direction) const noexcept {
  return std::find(availableDirections.begin(), availableDirections.end(), direction) != availableDirections.end();
}

void PlayerMovement::Open(int direction) {
  if (!IsOpen(direction)) availableDirections.push_back(direction);
}

void PlayerMovement::Close(int direction) { std::erase(availableDirections, direction); }

void PlayerMovement::ProceedWithCurrentDirection() {
  if (isFreeze) return;
  engine::Transform& t = GetTransform();
  t.SetPosition(t.Position() + Directions::Heading(currentDirection) * currentSpeed);
  t.SetEulerAngles({0, static_cast<float>(currentDirection), 0});
}

void PlayerMovement::PrepareRays() {
  if (!physics) return;
  const engine::Vec3 p = GetTransform().Position();
  for (const int d : kProbeOrder) {
    const engine::Vec3 origin = p + Directions::Heading(d) * rayDistance + engine::Vec3{0, rayCenterPoint, 0};
    const std::optional<engine::RaycastHit> hit = physics->Raycast(origin, {0, -1, 0}, rayLegth, rayLayerMask);
    if (hit) {
      // Every probe of the pass that touches an enemy is a hit of its own.
      if (hit->gameObject->CompareTag("Enemy")) HitByEnemy();
      // Opened by any hit while it is not the way of travel; closed only while it is.
      if (!IsOpen(d)) Open(d);
      if (hit->gameObject->Layer() == kObstacleLayer && d == currentDirection) Close(d);
    } else if (d == currentDirection) {
      Close(d);
    }
  }
}

void PlayerMovement::HitByEnemy() {
  GetGameObject().SetActive(false);
  if (!eventManager) return;
  eventManager->FireEvent(EnemyHit{});
  eventManager->FireEvent(PlayerDeath{.playAtPos = GetTransform().Position()});
}

}  // namespace game
