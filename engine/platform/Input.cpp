#include "engine/platform/Input.h"

#include <algorithm>

namespace engine {
namespace {

// Canonical names, in the order of Key.
constexpr std::string_view kKeyNames[] = {
    "UP", "DOWN", "LEFT", "RIGHT", "SPACE", "ESCAPE", "BACK", "ENTER", "TAB", "BACKSPACE", "A",    "B",
    "C",  "D",    "E",    "F",     "G",     "H",      "I",    "J",     "K",   "L",         "M",    "N",
    "O",  "P",    "Q",    "R",     "S",     "T",      "U",    "V",     "W",   "X",         "Y",    "Z",
    "0",  "1",    "2",    "3",     "4",     "5",      "6",    "7",     "8",   "9",         "F1",   "F2",
    "F3", "F4",   "F5",   "F6",    "F7",    "F8",     "F9",   "F10",   "F11", "F12",       "SHIFT"};
static_assert(std::size(kKeyNames) == kKeyCount, "every key needs a name");

struct KeyAlias {
  std::string_view name;
  Key key;
};
constexpr KeyAlias kKeyAliases[] = {{"ESC", Key::Escape}, {"RETURN", Key::Enter}};

bool SameLetters(std::string_view a, std::string_view upper) noexcept {
  return a.size() == upper.size() && std::equal(a.begin(), a.end(), upper.begin(), [](char x, char y) {
           return (x >= 'a' && x <= 'z' ? static_cast<char>(x - 'a' + 'A') : x) == y;
         });
}

}  // namespace

std::optional<Key> ParseKey(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kKeyCount; ++i)
    if (SameLetters(name, kKeyNames[i])) return static_cast<Key>(i);
  for (const KeyAlias& alias : kKeyAliases)
    if (SameLetters(name, alias.name)) return alias.key;
  return std::nullopt;
}

std::string_view KeyName(Key key) noexcept {
  const auto index = static_cast<std::size_t>(key);
  return index < kKeyCount ? kKeyNames[index] : std::string_view("?");
}

Input::Input() {
  touches.reserve(kReservedTouches);
  fingerFrames.reserve(kReservedTouches);
  pending.reserve(kReservedEvents);
}

void Input::TouchMove(int fingerId, Vec2 position) {
  // A move straight after another move of the same finger replaces it: applying both in one
  // frame or one after the other gives the same position and delta, and a backend that
  // reports every mouse motion cannot flood the queue between two frames.
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
    if (!IsTouch(it->type) || it->id != fingerId) continue;
    if (it->type == EventType::TouchMove) {
      if (eventObserver && watching) eventObserver({EventType::TouchMove, fingerId, position});
      it->position = position;
      return;
    }
    break;
  }
  Queue({EventType::TouchMove, fingerId, position});
}

void Input::Feed(const InputEvent& event) {
  switch (event.type) {
    case EventType::TouchMove:
      TouchMove(event.id, event.position);
      return;
    case EventType::KeyDown:
    case EventType::KeyUp:
      if (event.id < 0 || static_cast<std::size_t>(event.id) >= kKeyCount) return;
      break;
    default:
      break;
  }
  Queue(event);
}

void Input::BeginFrame() {
  // Fingers seen ending last frame are gone now; the others stand still until an event says
  // otherwise.
  for (std::size_t i = touches.size(); i-- > 0;) {
    if (touches[i].phase == TouchPhase::Ended || touches[i].phase == TouchPhase::Canceled) {
      touches.erase(touches.begin() + static_cast<std::ptrdiff_t>(i));
      fingerFrames.erase(fingerFrames.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (Touch& touch : touches) {
    touch.phase = TouchPhase::Stationary;
    touch.deltaPosition = {};
  }
  std::fill(fingerFrames.begin(), fingerFrames.end(), FingerFrame{});
  for (KeyState& key : keys) key = {.held = key.held};

  // Events that do not fit this frame stay queued, in order, ahead of those fed later.
  std::size_t kept = 0;
  for (const Event& event : pending) {
    const bool applied = IsTouch(event.type) ? ApplyTouch(event) : ApplyKey(event);
    if (!applied) pending[kept++] = event;
  }
  pending.resize(kept);
}

bool Input::ApplyTouch(const Event& event) {
  const int index = FindTouch(event.id);
  if (index < 0) {
    if (event.type == EventType::TouchDown) {
      touches.push_back({.fingerId = event.id,
                         .position = event.position,
                         .deltaPosition = {},
                         .phase = TouchPhase::Began});
      fingerFrames.push_back({.step = Step::Began, .waiting = false});
    }
    return true;  // anything else for a finger that is not down has nothing to act on
  }

  Touch& touch = touches[static_cast<std::size_t>(index)];
  FingerFrame& frame = fingerFrames[static_cast<std::size_t>(index)];
  if (frame.waiting) return false;
  auto waitForNextFrame = [&frame] {
    frame.waiting = true;
    return false;
  };

  switch (event.type) {
    case EventType::TouchDown:  // a down without an up in between: the backend lost the up
    case EventType::TouchMove:
      if (frame.step == Step::Began || frame.step == Step::Ended) return waitForNextFrame();
      if (event.position == touch.position) return true;
      touch.deltaPosition = touch.deltaPosition + (event.position - touch.position);
      touch.position = event.position;
      touch.phase = TouchPhase::Moved;
      frame.step = Step::Moved;
      return true;
    case EventType::TouchUp:
    case EventType::TouchCancel:
      if (frame.step != Step::None) return waitForNextFrame();
      if (event.type == EventType::TouchUp) {
        touch.deltaPosition = event.position - touch.position;
        touch.position = event.position;
        touch.phase = TouchPhase::Ended;
      } else {
        touch.phase = TouchPhase::Canceled;
      }
      frame.step = Step::Ended;
      return true;
    default:
      return true;
  }
}

bool Input::ApplyKey(const Event& event) {
  if (static_cast<std::size_t>(event.id) >= kKeyCount) return true;  // Key::Count is no key
  KeyState& key = keys[static_cast<std::size_t>(event.id)];
  if (key.waiting) return false;
  const bool down = event.type == EventType::KeyDown;
  if (key.held == down) return true;  // a repeat, or an up for a key that is not held
  if (key.stepped) {
    key.waiting = true;
    return false;
  }
  key.held = down;
  key.pressed = down;
  key.released = !down;
  key.stepped = true;
  return true;
}

int Input::FindTouch(int fingerId) const noexcept {
  for (std::size_t i = 0; i < touches.size(); ++i)
    if (touches[i].fingerId == fingerId) return static_cast<int>(i);
  return -1;
}

}  // namespace engine
