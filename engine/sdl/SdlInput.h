#pragma once
// The SDL backend of engine::Input: turns SDL's events into touches and keys, and tells
// the window what else happened (quit, focus, resize, the fullscreen key). The window
// owns one and feeds it every event; it needs no window itself, so tests feed it made-up
// events.
//
// Fingers become touches numbered from 1 in the order they went down (the mouse is
// Input::kMouseFingerId); positions are drawable pixels from the bottom-left corner.
// Keys go by their meaning on the keyboard layout; either shift key is Key::Shift. A game
// controller's d-pad plays the arrows, A plays space, B the back button, and the right and
// left shoulders Tab and Shift+Tab. Losing focus releases every held key and
// cancels every touch, so nothing stays stuck down while the player is away.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/platform/Input.h"

typedef union SDL_Event SDL_Event;

namespace engine {

// What happened during one pump of the window's events.
struct WindowEvents {
  bool quitRequested = false;  // the window was closed, or the system asks the app to end
  bool focusLost = false;
  bool focusGained = false;
  bool resized = false;            // the drawable size changed; Input's screen already says the new one
  bool fullscreenToggled = false;  // F11 went down
};

// The SDL key code (SDL_Keycode) as the game's key, or nullopt for keys the game has no name for.
[[nodiscard]] std::optional<Key> KeyFromSdl(std::int32_t keycode) noexcept;

class SdlInput {
 public:
  SdlInput() = default;
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Window points and drawable pixels differ on high-DPI screens; mouse events come in
  // points, finger events normalised to the window.
  void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) noexcept;

  void Handle(const SDL_Event& event, Input& input, WindowEvents& events);
  // Key ups for held keys, cancels for fingers and the mouse.
  void ReleaseEverything(Input& input);

  // Closes every open controller; the window calls it before SDL shuts down.
  void CloseControllers() noexcept;

 private:
  struct FingerSlot {
    std::int64_t device = 0;
    std::int64_t finger = 0;
    bool used = false;
  };
  static constexpr int kMaxFingers = 10;

  // The game's id for an SDL finger, taking a free slot if `allocate`; 0 if none.
  [[nodiscard]] int FingerId(std::int64_t device, std::int64_t finger, bool allocate) noexcept;
  [[nodiscard]] Vec2 FromPoints(int x, int y) const noexcept;
  [[nodiscard]] Vec2 FromNormalised(float x, float y) const noexcept;
  void Press(Key key, Input& input);
  void Release(Key key, Input& input);

  std::array<FingerSlot, kMaxFingers> fingers{};
  std::array<bool, kKeyCount> keysHeld{};
  bool mouseDown = false;
  std::vector<void*> controllers;  // SDL_GameController*, closed with this
  int windowWidth = 1;
  int windowHeight = 1;
  int drawableWidth = 1;
  int drawableHeight = 1;
};

}  // namespace engine
