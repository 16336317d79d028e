#pragma once
// Something to tap. A button names the handler it calls (the screen's method name, as
// the layout file gives it); the screen binds that name to a function when it is built
// (BindButton in UiButtons.h). A tap reaches it only while it is clickable: its object
// active in the hierarchy, the component enabled, interactable, and no zero scale on it
// or above it (a button that has shrunk away, or not yet grown in, cannot be pressed).
// A screen may hold a clickable button a while (a menu that waits for its entry): the
// click still reaches the handler, which ignores it; `held` only lets others tell.

#include <functional>
#include <string>

#include "engine/runtime/Component.h"

namespace engine {

class Button final : public Cloneable<Button> {
 public:
  // Data for others: no Start or frame callbacks.
  [[nodiscard]] bool UsesFrameCallbacks() const noexcept override { return false; }

  std::string handler;  // e.g. "BtnStartGameClicked"
  bool interactable = true;
  std::function<void()> onClick;  // bound by the screen; empty: the tap does nothing
  // Set by the screen when its handler ignores clicks for a time; empty: never held.
  std::function<bool()> held;
  // Drawn with a ring while it has the keyboard's focus; set by whoever moves the focus.
  bool focused = false;

  [[nodiscard]] bool IsClickable() const noexcept;
  // Whether the screen holds it now (see `held`).
  [[nodiscard]] bool IsHeld() const { return held && held(); }
  // Calls onClick if clickable; returns whether it did.
  bool Click();
};

}  // namespace engine
