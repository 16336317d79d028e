#pragma once
// Plays every screen from the keyboard (and a controller, whose buttons arrive as keys):
// Escape or the back button presses the shown screen's back button, Enter and Space its
// main button, Tab and Shift+Tab move a visible focus over its shown buttons and Enter
// then presses the focused one. Keys press buttons only through Button::Click, as a
// finger does, so each screen's own rules and locks still decide. In play Space is left to
// the steering (stop), and the arrow keys are never taken: they steer and browse.
// Lives next to UIManager on the shell, for the app's lifetime.

#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Liveness.h"
#include "game/ui/ScreenKeys.h"

namespace engine {
class Button;
class GameObject;
class Input;
}  // namespace engine

namespace game {

class UIManager;

class KeyboardNavigation final : public engine::Component {
 public:
  // Editor-set: the shell that says which screen is shown, each screen's keys by screen
  // id (Constants::ScreenIDs; a missing entry has none), and parts shown over every
  // screen whose buttons join the focus after the screen's own (the screenshot bar).
  UIManager* screens = nullptr;
  std::vector<ScreenKeys> screenKeys;
  std::vector<engine::GameObject*> sharedParts;

  void OnEnable() override;
  void Update() override;

  // The button with the focus; null when none has it (every new screen starts so).
  [[nodiscard]] engine::Button* Focused() const noexcept;

 private:
  // The screen on show and its id; null between two screens.
  [[nodiscard]] engine::GameObject* ShownScreen(int& screenID) const;
  [[nodiscard]] const ScreenKeys& KeysOf(int screenID) const noexcept;
  void PressBack(const engine::GameObject& screen, const ScreenKeys& keys);
  void PressMain(const engine::GameObject& screen, const ScreenKeys& keys);
  void MoveFocus(const engine::GameObject& screen, int step);
  void SetFocus(engine::Button* button);

  engine::Input* input = nullptr;
  engine::GameObject* focusScreen = nullptr;  // the screen the focus belongs to
  engine::Button* focused = nullptr;
  engine::LivenessPtr focusedLife;         // the focused button's, so a destroyed one is never touched
  std::vector<engine::Button*> focusable;  // reused for each Tab
};

}  // namespace game
