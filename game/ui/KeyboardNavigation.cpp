/*
 * Turns key presses into clicks on the shown screen's buttons. Each Update finds the screen on
 * show, drops the focus if that screen changed, then hands at most one key to PressBack, MoveFocus
 * or PressMain. The focus is a raw button pointer paired with its liveness record, and it is read
 * back through Focused, so a destroyed button counts as no focus.
 */
#include "game/ui/KeyboardNavigation.h"

#include <algorithm>

#include "engine/platform/Input.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiButtons.h"
#include "game/core/constants/Constants.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {
using Key = engine::Key;
using S = Constants::ScreenIDs;
}  // namespace

void KeyboardNavigation::OnEnable() { input = GetScene().Find<engine::Input>(); }

void KeyboardNavigation::Update() {
  if (!input || !screens) return;
  int screenID = -1;
  engine::GameObject* screen = ShownScreen(screenID);
  // A focus belongs to the screen it was given on: a new screen starts without one.
  if (screen != focusScreen) {
    // This also runs when the screen becomes null, so a screen that returns after a gap starts
    // without a focus too.
    SetFocus(nullptr);
    focusScreen = screen;
  }
  if (!screen) return;
  const ScreenKeys& keys = KeysOf(screenID);
  // One order a frame: the first that went down wins, the way out first.
  if (input->GetKeyDown(Key::Escape) || input->GetKeyDown(Key::Back)) {
    PressBack(*screen, keys);
  } else if (input->GetKeyDown(Key::Tab)) {
    MoveFocus(*screen, input->GetKey(Key::Shift) ? -1 : 1);
  } else if (input->GetKeyDown(Key::Enter) || (input->GetKeyDown(Key::Space) && screenID != S::GAME)) {
    PressMain(*screen, keys);
  }
}

engine::Button* KeyboardNavigation::Focused() const noexcept {
  return focusedLife && focusedLife->alive ? focused : nullptr;
}

engine::GameObject* KeyboardNavigation::ShownScreen(int& screenID) const {
  const std::vector<engine::GameObject*>& all = screens->allScreens;
  const int active = screens->ActiveScreenID();
  // The negative test must come first: cast to size_t, -1 would become a huge index.
  if (active >= 0 && static_cast<std::size_t>(active) < all.size() && all[active] &&
      all[active]->ActiveInHierarchy()) {
    screenID = active;
    return all[active];
  }
  // The shell's own idea of the screen lags in a few hand-overs; the object on show decides.
  for (std::size_t id = 0; id < all.size(); ++id) {
    // When several screens are active at once, the lowest id wins.
    if (all[id] && all[id]->ActiveInHierarchy()) {
      screenID = static_cast<int>(id);
      return all[id];
    }
  }
  return nullptr;
}

const ScreenKeys& KeyboardNavigation::KeysOf(int screenID) const noexcept {
  // Static, because the caller keeps a reference to it after the return.
  static constexpr ScreenKeys kNone{};
  return screenID >= 0 && static_cast<std::size_t>(screenID) < screenKeys.size() ? screenKeys[screenID]
                                                                                 : kNone;
}

void KeyboardNavigation::PressBack(const engine::GameObject& screen, const ScreenKeys& keys) {
  // The handlers are tried in their listed order, and the first with a clickable button gets the
  // single click.
  for (const std::string_view handler : keys.back) {
    if (handler.empty()) continue;
    if (engine::Button* button = engine::FindClickableButton(screen, handler)) {
      button->Click();
      return;
    }
  }
}

void KeyboardNavigation::PressMain(const engine::GameObject& screen, const ScreenKeys& keys) {
  // A focused button that can no longer be clicked does not swallow the key: the screen's main
  // button is tried instead.
  if (engine::Button* button = Focused(); button && button->IsClickable()) {
    button->Click();
    return;
  }
  if (keys.main.empty()) return;
  if (engine::Button* button = engine::FindClickableButton(screen, keys.main)) button->Click();
}

void KeyboardNavigation::MoveFocus(const engine::GameObject& screen, int step) {
  engine::CollectClickableButtons(screen, focusable);
  std::vector<engine::Button*> shared;
  for (const engine::GameObject* part : sharedParts) {
    if (!part) continue;
    engine::CollectClickableButtons(*part, shared);
    focusable.insert(focusable.end(), shared.begin(), shared.end());
  }
  if (focusable.empty()) {
    SetFocus(nullptr);
    return;
  }
  // Signed, so that a step back from index 0 can wrap: with 5 buttons, (0 - 1 + 5) % 5 = 4, and
  // forward from the last, (4 + 1 + 5) % 5 = 0.
  const auto count = static_cast<int>(focusable.size());
  const auto at = std::find(focusable.begin(), focusable.end(), Focused());
  int next = 0;
  if (at == focusable.end())
    next = step > 0 ? 0 : count - 1;  // from nothing: the first button, or backwards the last
  else
    next = (static_cast<int>(at - focusable.begin()) + step + count) % count;
  SetFocus(focusable[static_cast<std::size_t>(next)]);
}

void KeyboardNavigation::SetFocus(engine::Button* button) {
  // The old flag is cleared before the new one is set; with a single button both are the same
  // object, and the reverse order would leave it unmarked.
  if (engine::Button* old = Focused()) old->focused = false;
  focused = button;
  focusedLife = button ? button->Liveness() : nullptr;
  if (button) button->focused = true;
}

}  // namespace game
