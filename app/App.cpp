#include "app/App.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>

#include "app/AppIdentity.h"
#include "app/Options.h"
#include "app/assembly/GameScene.h"
#include "app/content/Tunables.h"
#include "app/headless/HeadlessRun.h"
#include "app/headless/Script.h"
#include "app/headless/ScriptActions.h"
#include "app/headless/ScriptPlayer.h"
#include "app/headless/Trace.h"
#include "app/replay/Replay.h"
#include "app/replay/ReplaySession.h"
#include "app/replay/ReplayVerifier.h"
#include "app/services/ServiceGamesClient.h"
#include "app/window/WindowContent.h"
#include "app/window/WindowedRun.h"
#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "engine/platform/Log.h"
#include "engine/sdl/DataFolder.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/ui/UiAtlas.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/persistence/DataManager.h"

namespace app {

namespace {

// Messages may quote a script's line or a file's name: their control characters are
// written out so they cannot drive the terminal.
int Fail(const std::string& message, int code = 2) {
  std::cerr << "fernhollow: " << engine::EscapeControlCharacters(message) << "\n";
  return code;
}

// A file the run was asked to write (--trace) could not be written whole.
constexpr int kExitOutputLost = 4;
// A replay given to --replay is of another build or content, or damaged.
constexpr int kExitReplayRefused = 5;
// The largest replay read: hours of play are a few megabytes.
constexpr std::size_t kMaxReplayBytes = 64u << 20;

// --verify-replay: no data folder, no log, no window, no sound; one JSON line.
int VerifyReplayFile(const Options& options) {
  spdlog::set_level(spdlog::level::off);
  const engine::FileBytes file = engine::ReadWholeFile(*options.verifyReplay, kMaxReplayBytes);
  replay::Verdict verdict;
  if (!file.bytes) {
    verdict.error = "the replay cannot be read (" + file.problem + ")";
  } else {
    verdict = replay::VerifyReplay(*file.bytes, options.content);
  }
  std::cout << replay::VerdictJson(verdict) << "\n" << std::flush;
  return verdict.ok ? 0 : 1;
}

// A replay plays with the options it was recorded with, on a scratch data folder laid
// out from the files it began with: nothing of the player's own files is trusted. Reads
// the replay into `played`, makes `scratch` and points the options at both; the exit code
// when the replay cannot be played.
std::optional<int> PrepareReplay(Options& options, std::optional<replay::Replay>& played,
                                 std::optional<replay::ScratchFolder>& scratch) {
  const engine::FileBytes file = engine::ReadWholeFile(*options.replay, kMaxReplayBytes);
  if (!file.bytes)
    return Fail(options.replay->string() + ": cannot be read (" + file.problem + ")", kExitReplayRefused);
  // What a crash of the recording left plays too, up to where the file was cut.
  auto decoded = replay::Decode(*file.bytes, replay::Tail::Keep);
  if (auto* refusal = std::get_if<replay::Refusal>(&decoded))
    return Fail(options.replay->string() + ": " + refusal->message, kExitReplayRefused);
  played = std::get<replay::Replay>(std::move(decoded));
  if (played->cutShort)
    std::cerr << "fernhollow: " << engine::EscapeControlCharacters(options.replay->string())
              << ": the replay is cut short (its recording stopped mid-write); it plays up to the cut\n";
  if (auto refusal = replay::CheckMatches(played->header, replay::ContentHash(options.content)))
    return Fail(options.replay->string() + ": " + refusal->message, kExitReplayRefused);
  const replay::Header& h = played->header;
  options.seed = h.seed;
  options.world = h.world;
  options.width = h.width;
  options.autoplay = h.autoplay;
  options.overrides = h.overrides;
  options.localTime = h.localTime;
  scratch.emplace("fernhollow-replay-");
  if (scratch->Path().empty()) return Fail("no scratch folder for the replay's saves");
  options.dataDir = scratch->Path();
  // Removed at the end, the scratch folder's saves need not wait for the disk.
  engine::SetWritesDurable(false);
  if (!replay::WriteStartingFiles(scratch->Path(), h.files))
    return Fail("the replay's starting files cannot be laid out");
  return std::nullopt;
}

// A window's time steps, rounded to the replay's ticks; the rounding is carried over, so
// the game's clock keeps to the wall clock within half a tick.
struct TickedFrameTime {
  double wall = 0;
  double played = 0;
  std::optional<float> operator()(float wallSeconds) {
    wall += wallSeconds;
    const long ticks = std::max(1L, std::lround((wall - played) * replay::kTicksPerSecond));
    const float dt = static_cast<float>(ticks) / static_cast<float>(replay::kTicksPerSecond);
    played += dt;
    return dt;
  }
};

}  // namespace

int Main(int argc, const char* const* argv) {
  const auto started = std::chrono::steady_clock::now();
  auto parsed = ParseOptions(argc, argv);
  if (auto* exit = std::get_if<Exit>(&parsed)) {
    (exit->code == 0 ? std::cout : std::cerr) << exit->message;
    return exit->code;
  }
  Options options = std::get<Options>(std::move(parsed));
  if (options.verifyReplay) return VerifyReplayFile(options);

  std::optional<replay::Replay> played;
  std::optional<replay::ScratchFolder> scratch;  // goes when the launch ends, whichever way
  if (options.replay) {
    if (std::optional<int> code = PrepareReplay(options, played, scratch)) return *code;
  }

  const engine::DataFolder::Result folder = engine::DataFolder::Resolve(options.dataDir, kAppName);
  if (!folder.Ok()) return Fail(folder.error);
  // A read-only data folder is no reason not to play: nothing is kept, and that is said.
  engine::InitLog(kAppName, {.folder = folder.writable ? folder.path : std::filesystem::path(),
                             .level = engine::ParseLogLevel(options.logLevel).level});
  if (!folder.warning.empty()) {
    spdlog::warn("{}", folder.warning);
  } else if (!folder.writable) {
    spdlog::warn(
        "The data folder '{}' cannot be written: the game plays, but saves, settings and the log are "
        "not kept",
        folder.path.string());
  } else {
    // What a save, a settings change or the UI atlas's cache killed mid-write left behind.
    engine::RemoveStaleTemporaries(folder.path);
    engine::UiAtlas::RemoveCacheLeftovers(folder.path / WindowContent::kAtlasCacheFile);
    game::DataManager::SetPersistentDataPath(folder.path);
    game::DataManager::RemoveLeftoversOfKilledSaves();
  }

  // A window's threads are begun before anything else: they open the window and load
  // what its first frame needs while the scene is assembled. The sound card is opened
  // first, before any other thread exists: SDL's start of a subsystem is not safe beside
  // the window's, the sound libraries would wait for the loader until the GL driver is
  // linked in, and without a sound server the sound client forks to start one, which
  // beside a thread inside the dynamic loader can leave the launch waiting for ever.
  std::unique_ptr<engine::AudioDevice> audio;
  std::optional<WindowContent> windowContent;
  if (!options.headless) {
    audio = std::make_unique<engine::SdlAudioDevice>();
    windowContent.emplace(options.content, folder.path,
                          engine::WindowOptions{.title = kAppName.title,
                                                .width = options.windowWidth,
                                                .height = options.windowHeight,
                                                .fullscreen = options.fullscreen,
                                                .hidden = true,
                                                .gl = options.gl});
  }

  auto loaded = Tunables::Load(options.content / "tunables.toml");
  if (auto* error = std::get_if<std::string>(&loaded)) return Fail(*error);
  Tunables tunables = std::get<Tunables>(std::move(loaded));
  for (const std::string& assignment : options.overrides)
    if (auto problem = tunables.Override(assignment)) return Fail("--set " + assignment + ": " + *problem);

  Script script;
  if (options.script) {
    const engine::FileBytes text = engine::ReadWholeFile(*options.script);
    if (!text.bytes) return Fail(options.script->string() + ": cannot be read (" + text.problem + ")");
    auto parsedScript = ParseScript(*text.bytes);
    if (auto* error = std::get_if<std::string>(&parsedScript))
      return Fail(options.script->string() + ": " + *error);
    script = std::get<Script>(std::move(parsedScript));
    if (auto problem = CheckFireActions(script)) return Fail(options.script->string() + ": " + *problem);
  }

  // Every launch but a replay's is recorded, so that a best run has its replay to post.
  // A recording keeps the files the launch begins with, and a clock that starts where
  // the replay says and runs with the game's time.
  const bool recording = !played;
  std::vector<replay::StartingFile> startingFiles;
  if (recording) {
    startingFiles = replay::ReadStartingFiles(folder.path);
    if (!options.localTime)
      options.localTime =
          options.headless ? GameScene::kHeadlessLocalTime : engine::LocalClock::SystemNowTicks();
    if (options.record && !options.services.empty())
      spdlog::warn("A networked service answers when it will: the replay may not play the same");
  }

  GameScene game({.app = kAppName,
                  .seed = options.seed,
                  .dataFolder = folder.path,
                  .content = options.content,
                  .forcedWorldID = options.world,
                  .forcedGridX = options.width,
                  .autoplay = options.autoplay,
                  .checkInvariants = options.checkInvariants,
                  .headless = options.headless,
                  .localTime = options.localTime,
                  .display = {options.windowWidth, options.windowHeight},
                  .servicesUrl = options.services,
                  .seededNames = options.record || options.replay,
                  .scratchData = played.has_value()});
  if (audio) game.UseAudioDevice(std::move(audio));
  engine::Scene& scene = game.Scene();
  const engine::Time& time = scene.GetTime();

  // Before the scene is assembled: what its components do as they first become active
  // (the remote configuration applied, a broken cache reported) is in the trace too.
  std::unique_ptr<Trace> trace;
  if (options.trace) {
    trace = std::make_unique<Trace>(*options.trace, time);
    if (!trace->Ok())
      return Fail("cannot write the trace file " + options.trace->string() + " (" + trace->Problem() + ")");
    trace->Attach();
    if (game::EmbeddedAnalyticsClient* analytics = game.Analytics())
      analytics->SetObserver([t = trace.get()](std::string_view name, std::string_view key,
                                               std::string_view value) { t->OnAnalytics(name, key, value); });
  }

  if (auto problem = game.Assemble(tunables)) return Fail(*problem);

  // Told once, in the game's own banner: a best score or a saved run would be lost.
  if (!game::DataManager::CanKeepProgress()) {
    spdlog::warn("The save folder '{}' cannot be written: progress will not be kept",
                 game::DataManager::scorePath());
    if (game::UIEventManager* ui = game::UIEventManager::GetUIEventManager())
      ui->FireEvent(game::ShowGameMessage{.messageToDisplay = "Progress cannot be kept on this device"});
  }

  ScriptPlayer player(
      std::move(script), game.Input(), time,
      [&game](const ScriptAction& a) { return FireFromScript(game, a); }, [&game] { LogState(game); },
      [&scene](const std::string& handler) { PressFromScript(scene, handler); },
      [&game](const std::string& name) { LogLabel(game, name); },
      [&game](const std::vector<std::string>& args) { ServiceFromScript(game, args); },
      [&game](const std::string& name) { LogRect(game, name); });
  game.AddInputFeeder([&player] { player.Feed(); });

  std::unique_ptr<replay::Recorder> recorder;
  if (recording) {
    const std::string contentHash = replay::ContentHash(options.content);
    const std::filesystem::path scores = game::DataManager::scorePath();
    game.ServiceHost().Games().SetReplaySource([scores, contentHash](std::string_view boardId) {
      return replay::KeptReplayFor(scores, boardId, contentHash);
    });
    recorder = std::make_unique<replay::Recorder>(options.record,
                                                  replay::Header{.build = replay::BuildId(),
                                                                 .content = contentHash,
                                                                 .seed = options.seed,
                                                                 .world = options.world,
                                                                 .width = options.width,
                                                                 .autoplay = options.autoplay,
                                                                 .overrides = options.overrides,
                                                                 .localTime = *options.localTime,
                                                                 .files = std::move(startingFiles)},
                                                  folder.writable ? scores : std::filesystem::path());
    if (!recorder->Problem().empty())
      return Fail("cannot write the replay " + options.record->string() + " (" + recorder->Problem() + ")");
    recorder->Attach(game);
  }
  std::optional<replay::Player> replayer;
  std::function<std::optional<float>()> nextDt;
  if (played) {
    replayer.emplace(game, *played);
    nextDt = [&replayer] { return replayer->NextDt(); };
  }

  spdlog::info("Fernhollow {} starting ({}, seed {})", FERNHOLLOW_VERSION,
               options.headless ? "headless" : "real time", options.seed);
  const double limit = options.seconds.value_or(std::numeric_limits<double>::infinity());
  const auto frameDt = static_cast<float>(options.frameDt);
  int code = 0;
  if (options.headless) {
    RunHeadless(game, player, limit, frameDt, nextDt);
  } else {
    code = RunWindowed(game,
                       {.fixedFrameDt = options.frameDtGiven ? frameDt : 0.0f,
                        .content = options.content,
                        .dataFolder = folder.path,
                        .frameStats = options.frameStats,
                        .started = started,
                        .frameTime = played ? std::function<std::optional<float>(float)>(
                                                  [&nextDt](float) { return nextDt(); })
                                            : std::function<std::optional<float>(float)>(TickedFrameTime{}),
                        .windowInput = !played},
                       player, limit, *windowContent);
  }
  const bool replayKept = !recorder || recorder->Finish();
  if (player.Error()) spdlog::error("Script {}: {}", options.script->string(), *player.Error());
  spdlog::info("Stopped after {} frames and {:.2f} s of game time", time.FrameCount(), time.Now());
  if (trace) {
    if (game::EmbeddedAnalyticsClient* analytics = game.Analytics()) analytics->SetObserver(nullptr);
    if (!trace->Finish())
      return Fail("the trace file " + options.trace->string() + " could not be written whole",
                  kExitOutputLost);
  }
  if (!replayKept)
    return Fail("the replay " + options.record->string() + " could not be written whole", kExitOutputLost);
  return player.Error() ? 2 : code;
}

}  // namespace app
