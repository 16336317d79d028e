#pragma once
// The pool of countdown bars for timed special collectables. On its first frame it
// makes numberOfTimerHUDNeeded copies of the bar template on the overlay canvas; a
// collectable's request then activates the first idle bar, and when every bar is
// busy that collectable simply goes without one. The pool never grows or shrinks.
// Lives on the overlay for the app's lifetime.

#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {
class Canvas;
class GameObject;
}  // namespace engine

namespace game {

class TimerHUDRequestFromCollectable;

class EventManager;

class UIGenerator final : public engine::Component {
 public:
  // Editor-set.
  engine::Canvas* mainCanvas = nullptr;              // the overlay canvas the bars sit on
  engine::GameObject* timerDisplayObject = nullptr;  // bar template (inactive, with UpdateTimerBar)
  // Four timed kinds can be out at once, one of each: four bars serve them all.
  int numberOfTimerHUDNeeded = 4;
  // The bars, in creation order; empty until the first frame.
  std::vector<engine::Ref<engine::GameObject>> spawnedTimerDisplays;

  // Registers the request handler on the first activation; it stays for good.
  void OnEnable() override;
  // Fills the pool: each copy keeps the template's own active state.
  void Start() override;

  // Activates the first inactive bar; nothing when all are busy.
  void ActivateTimerHUD(const TimerHUDRequestFromCollectable& record);

 private:
  EventManager* eventManager = nullptr;
  bool isAlreadyRegistered = false;
};

}  // namespace game
