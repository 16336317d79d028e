#pragma once
// The game in a window, in real time: events, a frame, the picture, and the
// screenshots the script asks for.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace app {

class GameScene;
class ScriptPlayer;
class WindowContent;

// The exit code of a windowed run that could not open its window (README, Exit codes).
inline constexpr int kNoWindowExit = 3;

// How the run goes; the window itself is WindowContent's, opened as the app starts.
struct WindowSetup {
  // Seconds of game time per frame whatever the clock says (0: the clock's): with a
  // seed and a script, the same frames every run, on any machine and either GL. Losing
  // the focus does not pause such a run.
  float fixedFrameDt = 0;
  std::filesystem::path content;     // the data/ folder: models, pictures
  std::filesystem::path dataFolder;  // saves and settings; the UI atlas is cached there
  bool frameStats = false;           // log where a frame's time went, at the end
  // When main() began, for the log line that says when the first frame was shown.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // Turns the wall-clock time since the last frame into the frame's time step; nothing
  // ends the run (a replay that is over). Empty: the wall-clock time as it is.
  std::function<std::optional<float>(float wallSeconds)> frameTime;
  // The window's input goes to the game (false while a replay plays its own input: then
  // the window only answers a close and focus changes do nothing).
  bool windowInput = true;
};

// Runs until the script or the time limit ends it, the player quits or the window
// closes. Returns the exit code. The window stays hidden until its first frame is drawn,
// and that frame carries one physics step, so the world of the home screen is built
// before anything is shown: the first picture on screen is the game, never an empty
// window or a bare background.
[[nodiscard]] int RunWindowed(GameScene& game, const WindowSetup& options, ScriptPlayer& player, double limit,
                              WindowContent& content);

}  // namespace app
