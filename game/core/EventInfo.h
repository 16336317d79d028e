#pragma once
// The two families of event records. A record is a small plain object that its
// producer builds for one firing; the bus keys its listener lists by the record's
// exact class, so every record class derives directly from one of these bases.
// The bases carry nothing but the virtual destructor that gives records a run-time
// class.

namespace game {

// Records of the game-event bus (EventManager): world building, actors, scoring.
class EventInfo {
 public:
  virtual ~EventInfo() = default;
};

// Records of the UI-event bus (UIEventManager): screens, dialogs, leaderboards.
class UIEventInfo {
 public:
  virtual ~UIEventInfo() = default;
};

}  // namespace game
