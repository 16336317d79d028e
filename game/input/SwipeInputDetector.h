#pragma once
// Turns finished touches into steering commands: each touch, when it is released,
// is a swipe up, down, right or left (the straight line from where it began to
// where it ended) or a tap, fired as TouchRegistered. Falls silent while frozen
// (FreezeInputs: the player animal asks for it whenever it becomes active).

#include "engine/runtime/Math.h"
#include "game/input/FreezableInput.h"

namespace engine {
class Input;
}

namespace game {

class EventManager;

class SwipeInputDetector final : public FreezableInput {
 public:
  engine::Vec2 fingerUpPosition;    // where the current touch began
  engine::Vec2 fingerDownPosition;  // where the current touch ended
  // Editor-set: a gesture is a swipe when it moved more than this many pixels along
  // either axis; otherwise it is a tap.
  float minDistanceForSwipe = 0;

  void OnEnable() override;
  void Update() override;

  // The direction of a gesture from `from` to `to` (a TouchDirections value).
  [[nodiscard]] static int Classify(engine::Vec2 from, engine::Vec2 to, float minDistanceForSwipe) noexcept;

 private:
  void DetectSwipe();

  EventManager* eventManager = nullptr;
  engine::Input* input = nullptr;
};

}  // namespace game
