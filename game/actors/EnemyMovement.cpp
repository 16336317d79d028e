#include "game/actors/EnemyMovement.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "engine/physics/Physics.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/core/UiUpdatedStaticValues.h"

namespace game {

namespace {

constexpr int kProbeOrder[] = {Directions::FORWARD, Directions::RIGHT, Directions::BACKWARD,
                               Directions::LEFT};

}  // namespace

void EnemyMovement::Awake() {
  physics = GetScene().Find<engine::Physics>();
  availableDirections.reserve(4);
}

void EnemyMovement::Start() {
  // Slow enemies cover little ground between probes, so they may probe less often.
  callEveryXSec = speed <= 0.02f ? 0.5f : 0.1f;
  availableDirections.assign(std::begin(kProbeOrder), std::end(kProbeOrder));
  currentDirection = kProbeOrder[GetScene().GetRandom().Range(0, 4)];
  Step();
}

void EnemyMovement::FixedUpdate() {
  // While a podium scene shows, the world behind it holds still: no steps, and the
  // probe clock does not run either.
  if (!UiUpdatedStaticValues::isMovablePlatform) return;
  tempTime += GetScene().GetTime().DeltaTime();
  if (tempTime > callEveryXSec) {
    tempTime = 0;
    PrepareRays();
  }
  if (IsOpen(currentDirection)) {
    Step();
    return;
  }
  if (availableDirections.empty()) {
    // Walled in on every side: one last step on the old heading, then it stands
    // still until the next build destroys it.
    Step();
    SetEnabled(false);
    return;
  }
  const int pick = GetScene().GetRandom().Range(0, static_cast<int>(availableDirections.size()));
  currentDirection = availableDirections[static_cast<std::size_t>(pick)];
  Step();
}

bool EnemyMovement::IsOpen(int direction) const noexcept {
  return std::find(availableDirections.begin(), availableDirections.end(), direction) !=
         availableDirections.end();
}

void EnemyMovement::Step() {
  engine::Transform& t = GetTransform();
  t.SetPosition(t.Position() + Directions::Heading(currentDirection) * speed);
  t.SetEulerAngles({0, static_cast<float>(currentDirection), 0});
}

void EnemyMovement::PrepareRays() {
  if (!physics) return;
  const engine::Vec3 p = GetTransform().Position();
  for (const int d : kProbeOrder) {
    const engine::Vec3 origin = p + Directions::Heading(d) * rayDistance + engine::Vec3{0, rayCenterPoint, 0};
    const std::optional<engine::RaycastHit> hit =
        physics->Raycast(origin, {0, -1, 0}, rayLegth, rayLayerMask);
    if (hit) {
      // Any hit opens a direction that is not the way of travel (an obstacle too:
      // the next probe closes it again once the enemy heads for it).
      if (!IsOpen(d)) availableDirections.push_back(d);
      if (hit->gameObject->Layer() == kObstacleLayer && d == currentDirection)
        std::erase(availableDirections, d);
    } else if (d == currentDirection) {
      std::erase(availableDirections, d);
    }
  }
}

}  // namespace game
