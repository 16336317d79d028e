#pragma once
// Steering from keys: the arrow keys and the space bar become TouchRegistered
// commands, like swipes and taps. Falls silent while frozen, as SwipeInputDetector does.

#include "game/input/FreezableInput.h"

namespace engine {
class Input;
}

namespace game {

class ControllerInput final : public FreezableInput {
 public:
  void OnEnable() override;
  void Update() override;

  // Fires one command unless frozen; looks the bus up each time.
  void FireEvent(int input);

 private:
  engine::Input* input = nullptr;
};

}  // namespace game
