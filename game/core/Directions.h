#pragma once
// Directions of travel on the grid for the player and the enemies. Each code is
// also the actor's yaw in degrees: FORWARD is world +Z, RIGHT world +X. STOP is
// the player's standstill and is never an open direction.

namespace game {

struct Directions {
  static constexpr int FORWARD = 0;
  static constexpr int RIGHT = 90;
  static constexpr int BACKWARD = 180;
  static constexpr int LEFT = 270;
  static constexpr int STOP = 360;
};

}  // namespace game
