/*
 * Turns the command line into a filled set of options or an exit code with a message, and leaves
 * printing and exiting to the caller. Parsing runs in three stages: options are registered against
 * fields or local strings, the option parser runs with its per-option checks, then come the checks
 * it cannot make, such as number syntax and options that exclude each other. The first check that
 * fails ends the parse with code 2. Values with a meaningful "not given" state are copied into the
 * result last.
 */
#include "app/Options.h"

#include <spdlog/fmt/fmt.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "app/services/HttpTransport.h"
#include "engine/platform/LocalClock.h"
#include "engine/sdl/Window.h"
#include "game/core/constants/GridWidths.h"

namespace app {

#ifndef FERNHOLLOW_CONTENT_DIR
// Relative, so DefaultContent looks for it beside the executable: a program in /opt/game/bin reads
// /opt/game/bin/data.
#define FERNHOLLOW_CONTENT_DIR "data"
#endif
#ifndef FERNHOLLOW_VERSION
#define FERNHOLLOW_VERSION "0.0.0"
#endif

namespace {

// The content folder the program was built to read. A build tree names its own data/
// folder; an installed program names one relative to its own folder (../share/fernhollow
// beside bin/), so the installed tree can be moved as a whole.
std::string DefaultContent() {
  // An absolute path is taken as it stands; a relative one is joined to the executable's folder,
  // so the folder the program is started from does not matter.
  const std::filesystem::path built = FERNHOLLOW_CONTENT_DIR;
  if (built.is_absolute()) return built.string();
  std::error_code ec;
  // The error-code overload keeps a system without this link from throwing; the relative path is
  // then returned unchanged and resolves against the working directory.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return built.string();
  // Normalizing works on the text alone: /opt/game/bin joined with ../share/fernhollow becomes
  // /opt/game/share/fernhollow. The folder need not exist for this.
  return (exe.parent_path() / built).lexically_normal().string();
}

}  // namespace

std::variant<Options, Exit> ParseOptions(int argc, const char* const* argv) {
  Options o;
  // Set before parsing, so it stands unless a non-empty --content replaces it at the end.
  o.content = DefaultContent();
  CLI::App cli{"Fernhollow: steer an animal across a grid of blocks, gather carrots, dodge enemies.",
               "fernhollow"};
  cli.set_version_flag("--version", std::string("fernhollow ") + FERNHOLLOW_VERSION);
  double seconds = 0;
  // Plain strings rather than the optional paths of Options: empty means not given, and the
  // optional stays unset.
  std::string dataDir, script, trace, content;
  cli.add_flag("--headless", o.headless, "Run without a window, as fast as the machine allows");
  // Read as text: the option parser would turn "-3" into a seed near 2^64.
  std::string seed;
  cli.add_option("--seed", seed, "Seed of the game's random source (default 1)");
  auto* secondsOpt = cli.add_option("--seconds", seconds, "Simulated seconds to run, then exit 0");
  // The handle is kept because the value alone cannot tell a given 1/60 from the default, and a
  // window treats the two differently.
  auto* frameDtOpt =
      cli.add_option("--frame-dt", o.frameDt,
                     "Seconds per frame (default 1/60 headless; in a window, given: every frame, else "
                     "the clock's)")
          ->check(CLI::Range(1e-4, 1.0));
  cli.add_option("--data-dir", dataDir,
                 "Folder for saves, settings and the log (default: per-user data folder)");
  cli.add_option("--script", script, "Input script to play (see docs/headless.md)")->check(CLI::ExistingFile);
  cli.add_option("--trace", trace, "Write every event and log line as JSON lines to this file");
  cli.add_option("--content", content,
                 "Folder of the game's content (default: the data/ folder it was built with)")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--set", o.overrides,
                 "Override an editor-set value: --set Component.field=value (repeatable)");
  cli.add_option("--world", o.world,
                 "Build every world as this one (x1..x14, not x4), for tests and screenshots");
  // The membership check runs only on a given value, so the default 0, which is no built width,
  // still gets through.
  cli.add_option("--width", o.width, "Build every world this wide: 6, 8, 10, 12, 16, 18 or 20")
      ->check(CLI::IsMember(std::vector<int>(game::kBuiltGridWidths.begin(), game::kBuiltGridWidths.end())));
  cli.add_flag("--autoplay", o.autoplay, "A bot plays runs by itself (soak tests, benchmarks, watching)");
  cli.add_flag("--check-invariants", o.checkInvariants,
               "Log an error whenever a rule that must always hold breaks (soak tests)");
  cli.add_flag("--frame-stats", o.frameStats,
               "In a window: log the time a frame spends in game logic, rendering and presenting, at exit");
  // Needed only to reject --windowed together with --fullscreen; a window is what the defaults
  // give anyway.
  bool windowed = false;
  std::string size;
  cli.add_flag("--windowed", windowed, "Play in a window (the default)");
  cli.add_flag("--fullscreen", o.fullscreen, "Play full screen (F11 toggles)");
  cli.add_option("--size", size, "Window size in points, WxH (default 540x960, a phone held upright)");
  std::string gl;
  cli.add_option(
      "--gl", gl,
      "OpenGL to draw with in a window: desktop (3.3 core) or es (OpenGL ES 3.0) (default: desktop, "
      "else es)");
  std::string localTime;
  cli.add_option("--local-time", localTime,
                 "Start the game's clock at this local time, YYYY-MM-DDTHH:MM:SS (default: the system clock; "
                 "headless runs 2026-01-01T12:00:00)");
  cli.add_option("--services", o.services,
                 "Online services of this fernhollow-server, http://HOST:PORT or https://... "
                 "(default: the 'services url' setting, else the local service in the data folder)");
  std::string record, replay, verifyReplay;
  cli.add_option("--record", record,
                 "Write a replay of the launch to this file as it plays (see docs/replays.md)");
  cli.add_option(
      "--replay", replay,
      "Play this replay back (in a window, or with --headless), with the options it was recorded with");
  cli.add_option(
      "--verify-replay", verifyReplay,
      "Play this replay headless as fast as it runs and print what its run reached as one JSON line "
      "(exit 0), or why it was refused (exit 1)");
  cli.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error or off (default info)")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));

  // Help and version arrive as exceptions that derive from ParseError, so their handlers must come
  // first; otherwise --help would end as a usage error with code 2.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return Exit{0, cli.help()};
  } catch (const CLI::CallForVersion&) {
    return Exit{0, std::string("fernhollow ") + FERNHOLLOW_VERSION + "\n"};
  } catch (const CLI::ParseError& e) {
    return Exit{2, std::string("fernhollow: ") + e.what() + "\nRun with --help for the options.\n"};
  }
  // The option parser's range checks let nan through (every comparison with it is false).
  if (*secondsOpt && !(seconds >= 0 && std::isfinite(seconds)))
    return Exit{2, "fernhollow: --seconds " + fmt::format("{}", seconds) +
                       ": expected a number of seconds, 0 or more\n"};
  if (!(o.frameDt >= 1e-4 && o.frameDt <= 1.0))
    return Exit{2, "fernhollow: --frame-dt " + fmt::format("{}", o.frameDt) +
                       ": expected seconds from 0.0001 to 1\n"};
  // Copied only when given, since 0 is a valid length: --seconds 0 must stay distinct from no
  // limit.
  if (*secondsOpt) o.seconds = seconds;
  o.frameDtGiven = static_cast<bool>(*frameDtOpt);
  if (!gl.empty()) {
    const auto api = engine::ParseGlApi(gl);
    if (!api) return Exit{2, "fernhollow: --gl " + gl + ": expected desktop or es\n"};
    o.gl = *api;
  }
  if (!localTime.empty()) {
    o.localTime = engine::LocalClock::Parse(localTime);
    if (!o.localTime)
      return Exit{2, "fernhollow: --local-time " + localTime +
                         ": expected a date and time YYYY-MM-DDTHH:MM:SS from year 1 to 9999\n"};
  }
  if (!seed.empty()) {
    // Accepts digits only and must consume the whole text: "12x" stops at the x, "-3" fails
    // because an unsigned target takes no sign, and 18446744073709551616 is out of range. Without
    // --seed the default 1 remains.
    const auto [end, error] = std::from_chars(seed.data(), seed.data() + seed.size(), o.seed);
    if (error != std::errc() || end != seed.data() + seed.size())
      return Exit{
          2, "fernhollow: --seed " + seed + ": expected a whole number from 0 to 18446744073709551615\n"};
  }
  if (windowed && o.fullscreen)
    return Exit{2, "fernhollow: --windowed and --fullscreen exclude each other\n"};
  // Width and height change together or not at all, so a rejected size never leaves half of one
  // behind.
  if (!size.empty()) {
    const auto parsed = engine::Window::ParseSize(size);
    if (!parsed) return Exit{2, "fernhollow: --size " + size + ": expected WxH, for example 540x960\n"};
    o.windowWidth = parsed->first;
    o.windowHeight = parsed->second;
  }
  if (!o.services.empty() && !HttpTransport::IsUsableBaseUrl(o.services))
    return Exit{2, "fernhollow: --services " + o.services +
                       ": expected an http:// or https:// address without a user, query or fragment\n"};
  // Each given option counts as 1, so --record with --replay makes 2 and is refused, while one
  // alone or none passes.
  const int replays = !record.empty() + !replay.empty() + !verifyReplay.empty();
  if (replays > 1) return Exit{2, "fernhollow: --record, --replay and --verify-replay exclude each other\n"};
  // A script still plays beside a replay (its state and shot lines show how it went);
  // the bot would play on top of the replay's own.
  if ((!replay.empty() || !verifyReplay.empty()) && o.autoplay)
    return Exit{2, "fernhollow: a replay says whether the bot plays: --autoplay cannot go with it\n"};
  if (!verifyReplay.empty() && !script.empty())
    return Exit{2, "fernhollow: --verify-replay plays the replay alone: --script cannot go with it\n"};
  // From here on nothing can be refused; empty strings leave their fields at the defaults.
  if (!record.empty()) o.record = record;
  if (!replay.empty()) o.replay = replay;
  if (!verifyReplay.empty()) o.verifyReplay = verifyReplay;
  if (!dataDir.empty()) o.dataDir = dataDir;
  if (!script.empty()) o.script = script;
  if (!trace.empty()) o.trace = trace;
  if (!content.empty()) o.content = content;
  return o;
}

}  // namespace app
