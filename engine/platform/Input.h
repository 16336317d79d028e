#pragma once
// The player's input as game code sees it for one frame: touches, keys and the screen they
// are measured on. The engine owns one; a backend (SDL, or the headless script) feeds events
// as they arrive, the engine calls BeginFrame() once at the start of each frame, and game
// code reads the frame's state. Events fed during a frame show from the next one on.
//
// Every phase a finger goes through is seen for at least one frame, even when the events
// come faster than frames: a tap whose down and up arrive between two frames reads Began in
// one frame and Ended in the next. Each finger and key takes at most one step per frame and
// the rest of its events wait for later frames; moves that follow one another merge into
// one step, so a fast drag is never replayed late.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/runtime/Math.h"

namespace engine {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

// Positions are screen pixels with the origin at the bottom-left corner, y up (a backend
// whose events count from the top flips them). deltaPosition is the move since last frame.
struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// Back is the phone's back button; desktop backends may send it for a mouse back button.
// Shift is either shift key (held with Tab it turns the focus backwards). New keys go at
// the end, so that a key keeps its number.
// clang-format off
enum class Key : std::uint8_t {
  Up, Down, Left, Right, Space, Escape, Back, Enter, Tab, Backspace,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Shift,
  Count  // not a key: the number of keys
};
// clang-format on
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// A key by the name scripts and key bindings use: "UP", "SPACE", "ESCAPE" (or "ESC"),
// "ENTER" (or "RETURN"), "TAB", "SHIFT", "A", "7", "F11"... Case does not matter; nullopt if unknown.
[[nodiscard]] std::optional<Key> ParseKey(std::string_view name) noexcept;
// The canonical upper-case name, as ParseKey reads it.
[[nodiscard]] std::string_view KeyName(Key key) noexcept;

// The screen's size in pixels and its density. The headless default is a phone held
// upright (1080x1920 at 400 dpi), so a scripted swipe of so many pixels means the same
// distance as on a phone, and code that scales by dpi sees a phone's numbers.
struct ScreenInfo {
  int width = 1080;
  int height = 1920;
  float dpi = 400;
};

// One event as a backend fed it, for a replay's recorder and player.
enum class InputEventType : std::uint8_t { TouchDown, TouchMove, TouchUp, TouchCancel, KeyDown, KeyUp };
struct InputEvent {
  InputEventType type = InputEventType::TouchDown;
  int id = 0;  // finger id, or the key
  Vec2 position;
};

class Input {
 public:
  // The mouse plays one finger, as a phone game tested on a desktop expects: id 0, as the
  // first finger of a touch screen would be. A backend that also has a touch screen numbers
  // real fingers from 1.
  static constexpr int kMouseFingerId = 0;

  Input();

  // Makes the events fed since the last call this frame's state. Once per frame, first.
  void BeginFrame();

  // Touches down this frame, including those that ended or were cancelled this frame (they
  // are gone the next). In the order the fingers went down.
  [[nodiscard]] std::span<const Touch> Touches() const noexcept { return touches; }
  [[nodiscard]] int TouchCount() const noexcept { return static_cast<int>(touches.size()); }
  [[nodiscard]] const Touch& GetTouch(int index) const { return touches.at(static_cast<std::size_t>(index)); }

  // Held this frame / went down this frame / went up this frame.
  [[nodiscard]] bool GetKey(Key key) const noexcept { return KeyFlags(key).held; }
  [[nodiscard]] bool GetKeyDown(Key key) const noexcept { return KeyFlags(key).pressed; }
  [[nodiscard]] bool GetKeyUp(Key key) const noexcept { return KeyFlags(key).released; }

  [[nodiscard]] const ScreenInfo& Screen() const noexcept { return screen; }

  // Feeding, for backends. A down for a finger already down counts as a move; moves, ups
  // and cancels of fingers that are not down are ignored, as are repeats of a held key.
  void TouchDown(int fingerId, Vec2 position) { Queue({EventType::TouchDown, fingerId, position}); }
  void TouchMove(int fingerId, Vec2 position);
  void TouchUp(int fingerId, Vec2 position) { Queue({EventType::TouchUp, fingerId, position}); }
  void TouchCancel(int fingerId) { Queue({EventType::TouchCancel, fingerId, {}}); }
  void KeyDown(Key key) { Queue({EventType::KeyDown, static_cast<int>(key), {}}); }
  void KeyUp(Key key) { Queue({EventType::KeyUp, static_cast<int>(key), {}}); }
  // The (left) mouse button as finger kMouseFingerId; moves count only while it is held.
  void MouseButtonDown(Vec2 position) { TouchDown(kMouseFingerId, position); }
  void MouseMove(Vec2 position) { TouchMove(kMouseFingerId, position); }
  void MouseButtonUp(Vec2 position) { TouchUp(kMouseFingerId, position); }
  // Takes effect at once: the size is not part of a frame's events.
  void SetScreen(const ScreenInfo& info) {
    if (screenObserver &&
        (info.width != screen.width || info.height != screen.height || info.dpi != screen.dpi))
      screenObserver(info);
    screen = info;
  }
  // An event as a recorder saw it, fed again (a key outside the keys is ignored).
  void Feed(const InputEvent& event);

  // A replay's recorder sees every event as it is fed (before it is merged or held back)
  // and every change of the screen. Empty functions stop the watching.
  //
  // Events fed while an Unwatched lives are not shown: a bot's, which it makes again from
  // the same state when the replay plays.
  class Unwatched {
   public:
    explicit Unwatched(Input& input) noexcept : input(input), was(std::exchange(input.watching, false)) {}
    ~Unwatched() { input.watching = was; }
    Unwatched(const Unwatched&) = delete;
    Unwatched& operator=(const Unwatched&) = delete;

   private:
    Input& input;
    bool was;
  };
  void SetObservers(std::function<void(const InputEvent&)> events,
                    std::function<void(const ScreenInfo&)> screens) {
    eventObserver = std::move(events);
    screenObserver = std::move(screens);
  }

 private:
  using EventType = InputEventType;
  using Event = InputEvent;
  // What a finger has done this frame, which decides whether its next event fits.
  enum class Step : std::uint8_t { None, Began, Moved, Ended };
  struct FingerFrame {
    Step step = Step::None;
    bool waiting = false;  // an earlier event was held back, so later ones must wait too
  };
  struct KeyState {
    bool held = false, pressed = false, released = false;
    bool stepped = false;  // changed this frame; its next change waits a frame
    bool waiting = false;
  };

  [[nodiscard]] static constexpr bool IsTouch(EventType type) noexcept {
    return type != EventType::KeyDown && type != EventType::KeyUp;
  }
  void Queue(const Event& event) {
    if (eventObserver && watching) eventObserver(event);
    pending.push_back(event);
  }
  // Applies the event to this frame's state, or returns false if it must wait for the next.
  bool ApplyTouch(const Event& event);
  bool ApplyKey(const Event& event);
  [[nodiscard]] int FindTouch(int fingerId) const noexcept;
  [[nodiscard]] const KeyState& KeyFlags(Key key) const noexcept {
    static constexpr KeyState kNoKey{};
    const auto index = static_cast<std::size_t>(key);
    return index < kKeyCount ? keys[index] : kNoKey;
  }

  // Capacities reserved up front so that a steady frame does not allocate; beyond them the
  // vectors grow once and keep the room.
  static constexpr std::size_t kReservedTouches = 16;
  static constexpr std::size_t kReservedEvents = 128;

  std::vector<Touch> touches;
  std::vector<FingerFrame> fingerFrames;  // one per entry of touches
  std::vector<Event> pending;             // fed and not yet applied, oldest first
  std::array<KeyState, kKeyCount> keys{};
  ScreenInfo screen;
  std::function<void(const InputEvent&)> eventObserver;
  std::function<void(const ScreenInfo&)> screenObserver;
  bool watching = true;
};

}  // namespace engine
