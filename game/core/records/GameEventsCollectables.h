#pragma once
// Game-bus records of collectables and their countdown bars. Each record is built by its producer for one
// firing and carries plain data; fields a producer does not set keep the defaults below. Fields(self,
// visitor) lists the fields in order, for the trace and for scripts.

#include <string_view>
#include <vector>

#include "engine/runtime/Math.h"
#include "game/core/bus/EventInfo.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace game {

// The player reached a normal collectable.
class CollectableCollected final : public EventInfo {
 public:
  static constexpr std::string_view Name = "CollectableCollected";

  engine::GameObject* obj = nullptr;  // the collectable
  engine::Vec3 position;              // its position

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("obj", self.obj);
    visit("position", self.position);
  }
};

// The player reached a timed collectable of kind 2.
class Collectable2Collected final : public EventInfo {
 public:
  static constexpr std::string_view Name = "Collectable2Collected";

  engine::GameObject* obj = nullptr;  // the collectable
  engine::Vec3 position;              // its position

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("obj", self.obj);
    visit("position", self.position);
  }
};

// The player reached a timed collectable of kind 3.
class Collectable3Collected final : public EventInfo {
 public:
  static constexpr std::string_view Name = "Collectable3Collected";

  engine::GameObject* obj = nullptr;  // the collectable
  engine::Vec3 position;              // its position

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("obj", self.obj);
    visit("position", self.position);
  }
};

// The player reached a timed collectable of kind 4.
class Collectable4Collected final : public EventInfo {
 public:
  static constexpr std::string_view Name = "Collectable4Collected";

  engine::GameObject* obj = nullptr;  // the collectable
  engine::Vec3 position;              // its position

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("obj", self.obj);
    visit("position", self.position);
  }
};

// The player reached a timed collectable of kind 5.
class Collectable5Collected final : public EventInfo {
 public:
  static constexpr std::string_view Name = "Collectable5Collected";

  engine::GameObject* obj = nullptr;  // the collectable
  engine::Vec3 position;              // its position

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("obj", self.obj);
    visit("position", self.position);
  }
};

// A scored normal collectable is to be put back in its pool.
class DeactivateCollectedNormalCollectable final : public EventInfo {
 public:
  static constexpr std::string_view Name = "DeactivateCollectedNormalCollectable";

  engine::GameObject* obj = nullptr;  // the collected normal collectable

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("obj", self.obj);
  }
};

// The normal scores at which the timed kinds appear next.
class CollectableNextAppearance final : public EventInfo {
 public:
  static constexpr std::string_view Name = "CollectableNextAppearance";

  std::vector<int> collectableNextAppearanceList;  // 4 values for kinds 2, 3, 4, 5; 0 = not scheduled

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("collectableNextAppearanceList", self.collectableNextAppearanceList);
  }
};

// A timed collectable appeared and needs a countdown bar.
class TimerHUDRequestFromCollectable final : public EventInfo {
 public:
  static constexpr std::string_view Name = "TimerHUDRequestFromCollectable";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// A timed collectable's countdown started.
class TimerRunning final : public EventInfo {
 public:
  static constexpr std::string_view Name = "TimerRunning";

  int duration = 0;                              // seconds
  engine::GameObject* AttachedObject = nullptr;  // the timed collectable

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("duration", self.duration);
    visit("AttachedObject", self.AttachedObject);
  }
};

// Keeps a countdown bar over its timed collectable.
class AttachTimerBartoWorld final : public EventInfo {
 public:
  static constexpr std::string_view Name = "AttachTimerBartoWorld";

  engine::GameObject* obj = nullptr;  // the timed collectable
  engine::Vec3 position;              // its position in screen space

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("obj", self.obj);
    visit("position", self.position);
  }
};

}  // namespace game
