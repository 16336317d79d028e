#pragma once
// The command line of the game.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/sdl/GlApi.h"

namespace app {

struct Options {
  bool headless = false;
  std::uint64_t seed = 1;
  std::optional<double> seconds;  // simulated seconds, then exit 0
  double frameDt = 1.0 / 60.0;    // seconds per frame in headless runs
  bool frameDtGiven = false;      // --frame-dt was given: a window's frames are that long too
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> trace;
  std::filesystem::path content;       // the data/ folder with the game's content
  std::vector<std::string> overrides;  // Component.field=value
  std::string logLevel = "info";
  std::string world;  // every build is this world (empty: the game's choice)
  int width = 0;      // every build is this wide (0: the game's choice)
  bool autoplay = false;
  bool checkInvariants = false;
  bool fullscreen = false;  // the window fills the screen (--fullscreen; --windowed is the default)
  int windowWidth = 540;    // --size WxH, in window points
  int windowHeight = 960;
  engine::GlApi gl = engine::GlApi::Any;  // --gl es|desktop (default: desktop, else ES)
  bool frameStats = false;                // log where a windowed frame's time went, at exit
  // --local-time: the local date and time the game's clock starts at (date-time ticks);
  // unset: the system clock in a window, a fixed start in headless runs.
  std::optional<std::int64_t> localTime;
  std::string services;  // --services URL: a fernhollow-server (empty: the setting, else embedded)
  std::optional<std::filesystem::path> record;        // --record FILE: write a replay of the launch
  std::optional<std::filesystem::path> replay;        // --replay FILE: play one back
  std::optional<std::filesystem::path> verifyReplay;  // --verify-replay FILE: check one, print JSON
};

// What the command line asks for: options to run with, or an exit right away
// (after --help or --version: code 0; after a usage error: code 2 and a message).
struct Exit {
  int code = 0;
  std::string message;  // printed to stdout for code 0, stderr otherwise
};

[[nodiscard]] std::variant<Options, Exit> ParseOptions(int argc, const char* const* argv);

}  // namespace app
