#pragma once
// The game in a window, in real time: events, a frame, the picture, and the
// screenshots the script asks for.

#include <filesystem>
#include <string>

namespace app {

class GameScene;
class ScriptPlayer;

// The exit code of a windowed run that could not open its window (README, Exit codes).
inline constexpr int kNoWindowExit = 3;

struct WindowSetup {
  std::string title;  // the app's
  int width = 540;    // in window points
  int height = 960;
  bool fullscreen = false;
  std::filesystem::path content;     // the data/ folder: models, pictures
  std::filesystem::path dataFolder;  // saves and settings; the UI atlas is cached there
  bool frameStats = false;           // log where a frame's time went, at the end
};

// Runs until the script or the time limit ends it, the player quits or the window
// closes. Returns the exit code.
[[nodiscard]] int RunWindowed(GameScene& game, const WindowSetup& options, ScriptPlayer& player,
                              double limit);

}  // namespace app
