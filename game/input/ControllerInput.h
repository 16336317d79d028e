#pragma once
// Steering from keys and on-screen buttons: the arrow keys and the space bar (and
// the five button operations) become TouchRegistered commands, like swipes and
// taps. Falls silent while frozen, as SwipeInputDetector does.

#include "game/input/FreezableInput.h"

namespace engine {
class Input;
}

namespace game {

class ControllerInput final : public FreezableInput {
 public:
  void OnEnable() override;
  void Update() override;

  // On-screen buttons.
  void UpButtonClicked();
  void DownButtonClicked();
  void RightButtonClicked();
  void LeftButtonClicked();
  void StopButtonClicked();

  // Fires one command unless frozen; looks the bus up each time.
  void FireEvent(int input);

 private:
  engine::Input* input = nullptr;
};

}  // namespace game
