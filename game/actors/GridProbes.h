#pragma once
// The four short downward probes that the player animal and the enemies use to
// keep their open directions, one just ahead of the actor in each compass
// direction. The rule both follow: a probe that hits anything opens its direction
// while it is not the way of travel; the probe of the way of travel closes it when
// it finds no ground or an obstacle (Constants::Layers::OBSTACLE). Directions stay
// in the list in the order they were opened. A new way of travel is checked by its
// own probe before the first step on it.

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/GameObject.h"
#include "game/core/constants/Constants.h"
#include "game/core/constants/Directions.h"

namespace game {

// The order the probes of a pass run in.
inline constexpr std::array<int, 4> kProbeOrder = {Directions::FORWARD, Directions::RIGHT,
                                                   Directions::BACKWARD, Directions::LEFT};

struct GridProbeSettings {
  float rayLength = 3;       // length of each probe
  float rayCenterPoint = 1;  // height of the probe origins above the actor
  float rayDistance = 0.7f;  // how far ahead of the actor each probe starts
  engine::LayerMask mask;    // what the probes can hit
};

[[nodiscard]] inline bool IsOpen(const std::vector<int>& open, int direction) noexcept {
  return std::find(open.begin(), open.end(), direction) != open.end();
}

// The probe of one direction, from `position`.
[[nodiscard]] inline std::optional<engine::RaycastHit> ProbeOne(engine::Physics& physics,
                                                                engine::Vec3 position,
                                                                const GridProbeSettings& s, int direction) {
  const engine::Vec3 origin =
      position + Directions::Heading(direction) * s.rayDistance + engine::Vec3{0, s.rayCenterPoint, 0};
  return physics.Raycast(origin, {0, -1, 0}, s.rayLength, s.mask);
}

// The closing rule of a pass for the way of travel alone: whether `direction` stays
// open. An actor runs it when it takes a new way, before its first step: a side probe
// that met a tower left that way open, and a step taken blind before the next pass
// would carry the actor onto the tower's cell.
inline bool CheckWayAhead(engine::Physics& physics, engine::Vec3 position, const GridProbeSettings& s,
                          int direction, std::vector<int>& open) {
  if (!IsOpen(open, direction)) return false;
  const std::optional<engine::RaycastHit> hit = ProbeOne(physics, position, s, direction);
  if (hit && hit->gameObject->Layer() != Constants::Layers::OBSTACLE) return true;
  std::erase(open, direction);
  return false;
}

// One pass of the four probes from `position`; `onHit` sees every hit in probe
// order, before the directions are updated for it.
template <class OnHit>
void ProbeGrid(engine::Physics& physics, engine::Vec3 position, const GridProbeSettings& s,
               int currentDirection, std::vector<int>& open, OnHit&& onHit) {
  for (const int d : kProbeOrder) {
    const std::optional<engine::RaycastHit> hit = ProbeOne(physics, position, s, d);
    if (hit) {
      onHit(*hit);
      if (!IsOpen(open, d)) open.push_back(d);
      if (hit->gameObject->Layer() == Constants::Layers::OBSTACLE && d == currentDirection)
        std::erase(open, d);
    } else if (d == currentDirection) {
      std::erase(open, d);
    }
  }
}

}  // namespace game
