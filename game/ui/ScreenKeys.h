#pragma once
// Which of a screen's buttons the keys press, by handler name. Each screen declares its
// own (kKeys in its header); KeyboardNavigation presses them through the buttons, so a
// key obeys every rule a click obeys: a hidden, shrunk or held button ignores it.

#include <array>
#include <string_view>

namespace game {

struct ScreenKeys {
  // Escape, the phone's back button, a controller's B: the first of these that is
  // clickable now (the game screen's pause and resume take turns). Empty: nothing.
  std::array<std::string_view, 2> back{};
  // Enter and Space (a controller's A) when no button has the focus. Empty: nothing.
  std::string_view main{};
};

}  // namespace game
