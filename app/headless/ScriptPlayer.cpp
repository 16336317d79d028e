/*
 * Walks the script's actions in order with one cursor and applies each once unscaled time reaches
 * it, either straight on the input or through the callbacks handed to the constructor. The second
 * half of a key press or touch waits in `followUps` and runs at the start of the next Feed. A
 * failed action leaves its message in `error`, where the first one stays.
 */
#include "app/headless/ScriptPlayer.h"

#include <charconv>

namespace app {

namespace {
float Number(const std::string& s) {
  float f = 0;
  std::from_chars(s.data(), s.data() + s.size(), f);  // checked when the script was parsed
  return f;
}
}  // namespace

ScriptPlayer::ScriptPlayer(Script script, engine::Input& input, const engine::Time& time, FireAction fire,
                           std::function<void()> state, PressAction press, ReadAction read,
                           ServiceAction service, RectAction rect)
    : script(std::move(script)),
      input(input),
      time(time),
      fire(std::move(fire)),
      state(std::move(state)),
      press(std::move(press)),
      read(std::move(read)),
      service(std::move(service)),
      rect(std::move(rect)) {}

void ScriptPlayer::Feed() {
  // The swap lets a step run without growing the list being walked. Releases go in before this
  // frame's actions, so a key pressed again now gets its KeyUp before the new KeyDown.
  due.swap(followUps);
  followUps.clear();
  for (auto& step : due) step();
  due.clear();
  constexpr double kEpsilon = 1e-9;
  // Several due actions can land on one frame. Only the action at the cursor is looked at, so one
  // listed behind a later time waits for it.
  while (next < script.actions.size() && script.actions[next].time <= time.UnscaledNow() + kEpsilon)
    Apply(script.actions[next++]);
}

void ScriptPlayer::Apply(const ScriptAction& a) {
  const std::string where = "line " + std::to_string(a.line) + ": ";
  if (a.action == "quit") {
    quit = true;
  } else if (a.action == "shot") {
    shotRequest = a.args[0];
    shotWorldOnly = a.args.size() == 2;
  } else if (a.action == "state") {
    if (state) state();
  } else if (a.action == "press") {
    if (press) press(a.args[0]);
  } else if (a.action == "read") {
    if (read) read(a.args[0]);
  } else if (a.action == "rect") {
    if (rect) rect(a.args[0]);
  } else if (a.action == "service") {
    if (service) service(a.args);
  } else if (a.action == "key") {
    const std::optional<std::vector<engine::Key>> keys = ParseKeyChord(a.args[0]);
    if (!keys) {
      if (!error) error = where + "unknown key '" + a.args[0] + "'";
      return;
    }
    for (const engine::Key key : *keys) {
      input.KeyDown(key);
      followUps.push_back([this, key] { input.KeyUp(key); });
    }
  } else if (a.action == "swipe" || a.action == "tap") {
    const bool swipe = a.action == "swipe";
    const engine::Vec2 from{Number(a.args[0]), Number(a.args[1])};
    const engine::Vec2 to = swipe ? engine::Vec2{Number(a.args[2]), Number(a.args[3])} : from;
    // A fresh id for each touch keeps two that start on the same frame apart.
    const int finger = nextFinger++;
    input.TouchDown(finger, from);
    followUps.push_back([this, finger, to] { input.TouchUp(finger, to); });
  } else if (a.action == "fire") {
    if (std::optional<std::string> problem = fire(a); problem && !error) error = where + *problem;
  }
}

}  // namespace app
