#pragma once
// Steering from keys and on-screen buttons: the arrow keys and the space bar (and
// the five button operations) become TouchRegistered commands, like swipes and
// taps. Falls silent while frozen, as SwipeInputDetector does.

#include "engine/runtime/Component.h"
#include "engine/runtime/Routine.h"
#include "game/core/GameEventsPlayer.h"

namespace engine {
class Input;
}

namespace game {

class ControllerInput final : public engine::Component {
 public:
  bool freezeInputs = false;

  void OnEnable() override;
  void Update() override;
  void FreezeInput(const FreezeInputs& record);

  // On-screen buttons.
  void UpButtonClicked();
  void DownButtonClicked();
  void RightButtonClicked();
  void LeftButtonClicked();
  void StopButtonClicked();

  // Fires one command unless frozen; looks the bus up each time.
  void FireEvent(int input);

 private:
  engine::Routine FreezeMovementAtStart(float duration);

  engine::Input* input = nullptr;
  bool isAlreadyRegistered = false;
};

}  // namespace game
