#pragma once
// Directions of travel on the grid for the player and the enemies. Each code is
// also the actor's yaw in degrees: FORWARD is world +Z, RIGHT world +X. STOP is
// the player's standstill and is never an open direction.

#include "engine/runtime/Math.h"

namespace game {

struct Directions {
  static constexpr int FORWARD = 0;
  static constexpr int RIGHT = 90;
  static constexpr int BACKWARD = 180;
  static constexpr int LEFT = 270;
  static constexpr int STOP = 360;

  // The world-space unit step of a direction; STOP (and anything else) does not move.
  [[nodiscard]] static constexpr engine::Vec3 Heading(int direction) noexcept {
    switch (direction) {
      case FORWARD:
        return {0, 0, 1};
      case RIGHT:
        return {1, 0, 0};
      case BACKWARD:
        return {0, 0, -1};
      case LEFT:
        return {-1, 0, 0};
      default:
        return {};
    }
  }
};

}  // namespace game
