#pragma once
// Turns touches (and the mouse, which plays one finger) into button clicks: a button
// is clicked when a finger that went down on it comes up on it again, as on a phone.
// The same touches still reach the swipe detector; a tap on a button is also a tap
// for the animal. Lives on its own object of the game scene.

#include <vector>

#include "engine/runtime/Component.h"

namespace engine {
class Button;
class Input;
}  // namespace engine

namespace app {

class UiTouches final : public engine::Component {
 public:
  explicit UiTouches(const engine::Input& input) : input(input) {}

  void Update() override;

 private:
  struct Pressed {
    int fingerId;
    engine::Button* button;
  };
  const engine::Input& input;
  std::vector<Pressed> pressed;  // fingers down on a button; a handful at most
};

}  // namespace app
