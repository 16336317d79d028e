#pragma once
// Plays an input script into the game: at the first frame whose time has reached
// an action's time, the action happens (keys and touches go to the input, records
// are fired on their bus). A key press lasts one frame; a swipe's touch begins at
// its first point and ends at its second on the next frame; a tap is a swipe that
// does not move.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/headless/Script.h"
#include "engine/platform/Input.h"
#include "engine/runtime/Time.h"

namespace app {

class ScriptPlayer {
 public:
  // Fires a record for a `fire` action; returns an error message, or nothing.
  using FireAction = std::function<std::optional<std::string>(const ScriptAction&)>;

  // Presses the button of a `press` action (by its handler name).
  using PressAction = std::function<void(const std::string& handler)>;

  // Logs the text of the label of a `read` action (by its object's name).
  using ReadAction = std::function<void(const std::string& name)>;

  // Sends the request of a `service` action (its words after "service").
  using ServiceAction = std::function<void(const std::vector<std::string>& args)>;

  // Logs where the object of a `rect` action is on the screen (by its object's name).
  using RectAction = std::function<void(const std::string& name)>;

  ScriptPlayer(Script script, engine::Input& input, const engine::Time& time, FireAction fire,
               std::function<void()> state, PressAction press = {}, ReadAction read = {},
               ServiceAction service = {}, RectAction rect = {});

  // Runs in the input step of every frame, before the input takes its events.
  void Feed();

  [[nodiscard]] bool QuitRequested() const noexcept { return quit; }
  // Whether a run goes on: no quit, no failed action, and less than `limitSeconds`
  // of unscaled time so far.
  [[nodiscard]] bool KeepsRunning(double limitSeconds) const noexcept {
    constexpr double kEpsilon = 1e-9;  // sums of frame times drift by a few ulps
    return !quit && !error && time.UnscaledNow() + kEpsilon < limitSeconds;
  }
  // A screenshot asked for this frame (taken once the frame is drawn), or empty.
  [[nodiscard]] std::string TakeShotRequest() { return std::exchange(shotRequest, {}); }
  // Whether that screenshot is of the world alone, without the screens over it.
  [[nodiscard]] bool ShotIsWorldOnly() const noexcept { return shotWorldOnly; }
  // The first error an action met ("line N: ..."), for the driver to report.
  [[nodiscard]] const std::optional<std::string>& Error() const noexcept { return error; }

 private:
  void Apply(const ScriptAction& action);

  Script script;
  engine::Input& input;
  const engine::Time& time;
  FireAction fire;
  std::function<void()> state;
  PressAction press;
  ReadAction read;
  ServiceAction service;
  RectAction rect;
  std::size_t next = 0;
  // What a previous frame's action left for this one: key releases and touch ends.
  std::vector<std::function<void()>> followUps;
  std::vector<std::function<void()>> due;
  int nextFinger = 1;
  bool quit = false;
  std::string shotRequest;
  bool shotWorldOnly = false;
  std::optional<std::string> error;
};

}  // namespace app
