#include "game/actors/EnemyMovement.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "engine/physics/Physics.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/actors/GridProbes.h"
#include "game/core/state/UiUpdatedStaticValues.h"

namespace game {

void EnemyMovement::Awake() {
  physics = GetScene().Find<engine::Physics>();
  availableDirections.reserve(4);
}

void EnemyMovement::Start() {
  // Slow enemies cover little ground between probes, so they may probe less often.
  callEveryXSec = speed <= 0.02f ? 0.5f : 0.1f;
  availableDirections.assign(kProbeOrder.begin(), kProbeOrder.end());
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
  // A drawn way whose own probe sees no ground or a tower is dropped and another drawn.
  const int oldDirection = currentDirection;
  while (!availableDirections.empty()) {
    const int pick = GetScene().GetRandom().Range(0, static_cast<int>(availableDirections.size()));
    currentDirection = availableDirections[static_cast<std::size_t>(pick)];
    if (!physics ||
        CheckWayAhead(*physics, GetTransform().Position(), Probes(), currentDirection, availableDirections)) {
      Step();
      return;
    }
  }
  // Walled in on every side: one last step on the old heading, then it stands
  // still until the next build destroys it.
  currentDirection = oldDirection;
  Step();
  SetEnabled(false);
}

bool EnemyMovement::IsOpen(int direction) const noexcept {
  return game::IsOpen(availableDirections, direction);
}

void EnemyMovement::Step() {
  engine::Transform& t = GetTransform();
  t.SetPosition(t.Position() + Directions::Heading(currentDirection) * speed);
  t.SetEulerAngles({0, static_cast<float>(currentDirection), 0});
}

GridProbeSettings EnemyMovement::Probes() const noexcept {
  return {rayLegth, rayCenterPoint, rayDistance, rayLayerMask};
}

void EnemyMovement::PrepareRays() {
  if (!physics) return;
  // Enemies do not look for the player: its own probes find them.
  ProbeGrid(*physics, GetTransform().Position(), Probes(), currentDirection, availableDirections,
            [](const engine::RaycastHit&) {});
}

}  // namespace game
