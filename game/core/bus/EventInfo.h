#pragma once
// The two families of event records. A record is a small plain object that its
// producer builds for one firing; the bus keys its listener lists by the record's
// exact class, so every record class derives directly from one of these bases and
// is final. The bases are empty and have no virtual functions, so every record is
// an aggregate that producers build with designated initialisers:
//   bus->FireEvent(UpdateScore{.score = total, .fillAmount = 0.5f});
// A record is fired as its own class; a record seen only through a base reference
// has lost its class (fire it through the record registry instead).

namespace game {

// Records of the game-event bus (EventManager): world building, actors, scoring.
struct EventInfo {};

// Records of the UI-event bus (UIEventManager): screens, dialogs, leaderboards.
struct UIEventInfo {};

}  // namespace game
