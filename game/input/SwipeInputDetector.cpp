#include "game/input/SwipeInputDetector.h"

#include <cmath>

#include "engine/platform/Input.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsPlayer.h"

namespace game {

int SwipeInputDetector::Classify(engine::Vec2 from, engine::Vec2 to, float minDistanceForSwipe) noexcept {
  using Directions = Constants::TouchDirections;
  const float dy = std::abs(to.y - from.y);
  const float dx = std::abs(to.x - from.x);
  if (dy > minDistanceForSwipe || dx > minDistanceForSwipe) {
    // A tie counts as horizontal. Screen y grows upwards.
    if (dy > dx) return to.y - from.y > 0 ? Directions::UP : Directions::DOWN;
    return to.x - from.x > 0 ? Directions::RIGHT : Directions::LEFT;
  }
  return Directions::TAP;
}

void SwipeInputDetector::OnEnable() {
  eventManager = EventManager::GetEventManager();
  input = GetScene().Find<engine::Input>();
  if (eventManager) RegisterFreeze(*eventManager);
}

void SwipeInputDetector::Update() {
  if (!input) return;
  for (const engine::Touch& touch : input->Touches()) {
    // Only a released touch is classified: each touch gives exactly one command.
    if (touch.phase == engine::TouchPhase::Began) {
      fingerUpPosition = fingerDownPosition = touch.position;
    } else if (touch.phase == engine::TouchPhase::Ended) {
      fingerDownPosition = touch.position;
      DetectSwipe();
    }
  }
}

void SwipeInputDetector::DetectSwipe() {
  // A touch that ends while frozen is used up, not kept for later.
  if (freezeInputs || !eventManager) return;
  eventManager->FireEvent(
      TouchRegistered{.touchDirection = Classify(fingerUpPosition, fingerDownPosition, minDistanceForSwipe)});
}

}  // namespace game
