/*
 * Turns SDL events into key, mouse and touch calls on Input, and notes window-level happenings in
 * WindowEvents. Events come in through Handle; keyboard keys and controller buttons are mapped to
 * a Key and then go through Press and Release, which share one held flag per key so that Input
 * gets matched downs and ups. Fingers take small ids from a fixed table of slots. Mouse and finger
 * positions are scaled with the sizes last given to SetSizes, so those must be current first.
 * ReleaseEverything empties the held state when focus or a controller is lost.
 */
#include "engine/sdl/SdlInput.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace engine {

// Letters, digits and F1 to F12 are mapped by offset, so each of these runs in Key must stay
// consecutive and in SDL's order: SDLK_c is SDLK_a + 2 and becomes the key two after Key::A.
std::optional<Key> KeyFromSdl(std::int32_t keycode) noexcept {
  if (keycode >= SDLK_a && keycode <= SDLK_z)
    return static_cast<Key>(static_cast<int>(Key::A) + (keycode - SDLK_a));
  if (keycode >= SDLK_0 && keycode <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::Num0) + (keycode - SDLK_0));
  if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (keycode - SDLK_F1));
  switch (keycode) {
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_AC_BACK:
      return Key::Back;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return Key::Shift;
    default:
      return std::nullopt;
  }
}

namespace {
// A controller button as the key it plays, and whether it holds shift with it.
struct PadKey {
  Key key;
  bool shifted = false;
};

std::optional<PadKey> KeyFromControllerButton(std::uint8_t button) noexcept {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadKey{Key::Up};
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadKey{Key::Down};
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadKey{Key::Left};
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadKey{Key::Right};
    case SDL_CONTROLLER_BUTTON_A:
      return PadKey{Key::Space};
    case SDL_CONTROLLER_BUTTON_B:
      return PadKey{Key::Back};
    // The shoulders move the menus' focus, as Tab and Shift+Tab do.
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadKey{Key::Tab};
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadKey{Key::Tab, true};
    default:
      return std::nullopt;
  }
}
}  // namespace

SdlInput::~SdlInput() { CloseControllers(); }

// Emptying the list lets this run twice: Window's destructor calls it before SDL shuts down, and
// ~SdlInput then finds nothing left to close.
void SdlInput::CloseControllers() noexcept {
  for (void* c : controllers) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  controllers.clear();
}

// Sizes are kept at 1 or more because FromPoints divides by the window's size.
void SdlInput::SetSizes(int windowW, int windowH, int drawableW, int drawableH) noexcept {
  windowWidth = std::max(windowW, 1);
  windowHeight = std::max(windowH, 1);
  drawableWidth = std::max(drawableW, 1);
  drawableHeight = std::max(drawableH, 1);
}

// With a 540x960 window on a 1080x1920 drawable both scales are 2, so point (10, 20) gives x =
// 10.5 * 2 = 21 and y = 1920 - 20.5 * 2 = 1879.
Vec2 SdlInput::FromPoints(int x, int y) const noexcept {
  // Points to pixels, then y from the bottom; +0.5 puts the position in the pixel's centre.
  const float sx = static_cast<float>(drawableWidth) / static_cast<float>(windowWidth);
  const float sy = static_cast<float>(drawableHeight) / static_cast<float>(windowHeight);
  return {(static_cast<float>(x) + 0.5f) * sx,
          static_cast<float>(drawableHeight) - (static_cast<float>(y) + 0.5f) * sy};
}

// SDL gives fingers as fractions from the top-left corner, so no window size is needed: on a
// 1080x1920 drawable (0.25, 0.25) becomes (270, 1440).
Vec2 SdlInput::FromNormalised(float x, float y) const noexcept {
  return {x * static_cast<float>(drawableWidth), (1.0f - y) * static_cast<float>(drawableHeight)};
}

// An id is the slot's index plus one, which leaves 0 to mean none. Known fingers are looked for
// first, so a finger keeps its id while it is down; a freed slot's id goes to the next finger that
// lands. Device and finger must both match, as two touch devices may number their fingers alike.
int SdlInput::FingerId(std::int64_t device, std::int64_t finger, bool allocate) noexcept {
  for (int i = 0; i < kMaxFingers; ++i) {
    const FingerSlot& s = fingers[static_cast<std::size_t>(i)];
    if (s.used && s.device == device && s.finger == finger) return i + 1;
  }
  if (!allocate) return 0;
  for (int i = 0; i < kMaxFingers; ++i) {
    FingerSlot& s = fingers[static_cast<std::size_t>(i)];
    if (!s.used) {
      s = {device, finger, true};
      return i + 1;
    }
  }
  return 0;  // more fingers than any game needs: the rest are ignored
}

void SdlInput::Press(Key key, Input& input) {
  bool& held = keysHeld[static_cast<std::size_t>(key)];
  if (held) return;  // a key and a controller button playing the same key, or a repeat
  held = true;
  input.KeyDown(key);
}

// An up without a recorded down is dropped: when ReleaseEverything has already let a key go, the
// real key up that follows does nothing.
void SdlInput::Release(Key key, Input& input) {
  bool& held = keysHeld[static_cast<std::size_t>(key)];
  if (!held) return;
  held = false;
  input.KeyUp(key);
}

// The flags and slots are cleared along with the calls to Input, so a finger still on the glass is
// unknown afterwards and its moves are ignored until it goes down again.
void SdlInput::ReleaseEverything(Input& input) {
  for (std::size_t k = 0; k < kKeyCount; ++k)
    if (keysHeld[k]) Release(static_cast<Key>(k), input);
  for (int i = 0; i < kMaxFingers; ++i) {
    FingerSlot& s = fingers[static_cast<std::size_t>(i)];
    if (s.used) input.TouchCancel(i + 1);
    s.used = false;
  }
  if (mouseDown) input.TouchCancel(Input::kMouseFingerId);
  mouseDown = false;
}

// Flags in `events` are set here but not cleared, so one WindowEvents can gather a whole queue;
// Window::PumpEvents starts each pump with a fresh one.
void SdlInput::Handle(const SDL_Event& event, Input& input, WindowEvents& events) {
  switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      events.quitRequested = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          events.focusLost = true;
          ReleaseEverything(input);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          events.focusGained = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          events.resized = true;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          events.quitRequested = true;
          break;
        default:
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      events.focusLost = true;
      ReleaseEverything(input);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      events.focusGained = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Repeats must leave before the F11 test, which does not look at the held flag: otherwise
      // holding F11 would ask for a toggle again and again.
      if (event.key.repeat) break;
      const std::optional<Key> key = KeyFromSdl(event.key.keysym.sym);
      if (!key) break;
      if (event.type == SDL_KEYDOWN) {
        if (*key == Key::F11) events.fullscreenToggled = true;
        Press(*key, input);
      } else {
        Release(*key, input);
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touch screens also send made-up mouse events; the finger events already count.
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_X1) {
        if (down)
          Press(Key::Back, input);
        else
          Release(Key::Back, input);
      }
      if (event.button.button != SDL_BUTTON_LEFT) break;
      const Vec2 p = FromPoints(event.button.x, event.button.y);
      if (down && !mouseDown) {
        mouseDown = true;
        input.MouseButtonDown(p);
      } else if (!down && mouseDown) {
        mouseDown = false;
        input.MouseButtonUp(p);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
      input.MouseMove(FromPoints(event.motion.x, event.motion.y));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const auto& f = event.tfinger;
      const int id = FingerId(f.touchId, f.fingerId, event.type == SDL_FINGERDOWN);
      if (id == 0) break;
      const Vec2 p = FromNormalised(f.x, f.y);
      if (event.type == SDL_FINGERDOWN) {
        input.TouchDown(id, p);
      } else if (event.type == SDL_FINGERMOTION) {
        input.TouchMove(id, p);
      } else {
        input.TouchUp(id, p);
        fingers[static_cast<std::size_t>(id - 1)].used = false;
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which)) {
        controllers.push_back(c);
        spdlog::info("Game controller connected: {}",
                     SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      // Here `which` is a joystick instance id, whereas in the added event it is a device index,
      // so the open controllers are searched by asking each for its instance id.
      const auto removed = static_cast<SDL_JoystickID>(event.cdevice.which);
      const auto it = std::find_if(controllers.begin(), controllers.end(), [removed](void* c) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(static_cast<SDL_GameController*>(c))) ==
               removed;
      });
      if (it != controllers.end()) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(*it));
        controllers.erase(it);
        // Its buttons can no longer come up: let go of what they held.
        ReleaseEverything(input);
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const std::optional<PadKey> pad = KeyFromControllerButton(event.cbutton.button)) {
        if (event.type == SDL_CONTROLLERBUTTONDOWN) {
          if (pad->shifted) Press(Key::Shift, input);  // down first, so the key sees it held
          Press(pad->key, input);
        } else {
          // The reverse of the press order, so shift is still held when the key comes up.
          Release(pad->key, input);
          if (pad->shifted) Release(Key::Shift, input);
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace engine
