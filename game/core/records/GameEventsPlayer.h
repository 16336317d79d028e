#pragma once
// Game-bus records of the player and its input. Each record is built by its producer for one firing and
// carries plain data; fields a producer does not set keep the defaults below. Fields(self, visitor) lists
// the fields in order, for the trace and for scripts.

#include <cstdint>
#include <string_view>

#include "engine/runtime/Math.h"
#include "game/core/bus/EventInfo.h"

namespace game {

// A swipe, tap or key became a steering command.
class TouchRegistered final : public EventInfo {
 public:
  static constexpr std::string_view Name = "TouchRegistered";

  int touchDirection = 0;  // a Constants::TouchDirections value

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("touchDirection", self.touchDirection);
  }
};

// Input is to be ignored for a while (a swipe that spawned the player must not steer it).
class FreezeInputs final : public EventInfo {
 public:
  static constexpr std::string_view Name = "FreezeInputs";

  float duration = 0;  // seconds

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("duration", self.duration);
  }
};

// The physics layers the player's probes see (with or without the enemies).
class UpdateLayerMask final : public EventInfo {
 public:
  static constexpr std::string_view Name = "UpdateLayerMask";

  std::int32_t LayerMask = 0;  // bit i set: layer i is hit

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("LayerMask", self.LayerMask);
  }
};

// Order to make the player invulnerable.
class EnableInvulnerablility final : public EventInfo {
 public:
  static constexpr std::string_view Name = "EnableInvulnerablility";

  int durationOfEffect = 0;  // seconds

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("durationOfEffect", self.durationOfEffect);
  }
};

// An enemy reached the player.
class EnemyHit final : public EventInfo {
 public:
  static constexpr std::string_view Name = "EnemyHit";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// Where the player was hit, for the death particle.
class PlayerDeath final : public EventInfo {
 public:
  static constexpr std::string_view Name = "PlayerDeath";

  engine::Vec3 playAtPos;  // the player's position when hit

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("playAtPos", self.playAtPos);
  }
};

// A hit left health above 0: the player revives after a wait.
class ContinuePlaying final : public EventInfo {
 public:
  static constexpr std::string_view Name = "ContinuePlaying";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

}  // namespace game
