#pragma once
// Turns touches (and the mouse, which plays one finger) into button clicks: a button
// is clicked when a finger that went down on it comes up on it again, as on a phone.
// The same touches still reach the swipe detector; a tap on a button is also a tap
// for the game's own input. Lives on an object of the scene whose canvas it serves.

#include <vector>

#include "engine/runtime/Component.h"

namespace engine {

class Button;
class Input;

class UiTouches final : public Component {
 public:
  explicit UiTouches(const Input& input) : input(input) {}

  void Update() override;

 private:
  struct Pressed {
    int fingerId;
    Button* button;
  };
  const Input& input;
  std::vector<Pressed> pressed;  // fingers down on a button; a handful at most
};

}  // namespace engine
