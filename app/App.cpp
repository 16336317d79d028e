#include "App.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <thread>

#include "AppIdentity.h"
#include "GameScene.h"
#include "Options.h"
#include "RecordText.h"
#include "Script.h"
#include "ScriptPlayer.h"
#include "Trace.h"
#include "Tunables.h"
#include "engine/sdl/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "game/core/EventManager.h"
#include "game/core/RecordRegistry.h"
#include "game/core/UIEventManager.h"
#include "engine/sdl/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Button.h"
#include "game/core/UiUpdatedStaticValues.h"
#include "game/ui/UIManager.h"
#include "engine/ui_gl/GlUiRenderer.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiButtons.h"
#include "engine/render/ImageFile.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/VoxelModel.h"
#include "game/actors/PlayerMovement.h"
#include "game/actors/PlayerSpawner.h"
#include "game/persistence/DataManager.h"
#include "game/run/GameManager.h"

namespace app {

namespace {

// The exit code of a windowed run that could not open its window (README, Exit codes).
constexpr int kNoWindowExit = 3;

// Messages may quote a script's line or a file's name: their control characters are
// written out so they cannot drive the terminal.
int Fail(const std::string& message, int code = 2) {
  std::cerr << "fernhollow: " << engine::EscapeControlCharacters(message) << "\n";
  return code;
}

// A file the run was asked to write (--trace) could not be written whole.
constexpr int kExitOutputLost = 4;

// Checks every `fire` line against the records before anything runs, so a typo
// fails at once rather than minutes into a run.
std::optional<std::string> CheckFireActions(const Script& script) {
  for (const ScriptAction& a : script.actions) {
    if (a.action != "fire") continue;
    const std::string where = "line " + std::to_string(a.line) + ": ";
    const game::RecordInfo* info = game::RecordRegistry::Find(a.args[1]);
    if (!info) return where + "no event record named '" + a.args[1] + "'";
    const bool wantsGame = a.args[0] == "game";
    if (wantsGame != (info->bus == game::BusKind::Game))
      return where + std::string(info->name) + " travels on the " + (wantsGame ? "ui" : "game") + " bus";
    ScriptRecord record;
    if (auto problem = record.Build(*info, {a.args.begin() + 2, a.args.end()}, {})) return where + *problem;
  }
  return std::nullopt;
}

// Fires a script's record on its bus, naming scene objects as the scene has them now.
std::optional<std::string> FireFromScript(GameScene& game, const ScriptAction& a) {
  engine::Scene& scene = game.Scene();
  const game::RecordInfo* info = game::RecordRegistry::Find(a.args[1]);
  if (!info) return "no event record named '" + a.args[1] + "'";
  NameResolvers resolvers{
      [&scene](std::string_view name) { return scene.FindObject(name); },
      [&game](std::string_view id) { return game.FindWorld(id); },
  };
  ScriptRecord record;
  if (auto problem = record.Build(*info, {a.args.begin() + 2, a.args.end()}, resolvers)) return problem;
  if (info->bus == game::BusKind::Game) {
    game::EventManager* bus = game::EventManager::GetEventManager();
    if (!bus) return std::string("the scene has no EventManager");
    info->FireOn(*bus, *record.GameRecord());
  } else {
    game::UIEventManager* bus = game::UIEventManager::GetUIEventManager();
    if (!bus) return std::string("the scene has no UIEventManager");
    info->FireOn(*bus, *record.UIRecord());
  }
  return std::nullopt;
}

// One log line of what a test wants to see: where the animal is and how the run stands.
void LogState(GameScene& game) {
  const game::GameManager* run = game.Scene().FindObjectOfType<game::GameManager>();
  const engine::GameObject* player = game.PlayerSpawner() ? game.PlayerSpawner()->ActivePlayer() : nullptr;
  std::string line = "state:";
  if (player) {
    const engine::Vec3 p = player->GetTransform().Position();
    const auto* movement = player->GetComponent<game::PlayerMovement>();
    line += fmt::format(" player={:.3f},{:.3f},{:.3f} active={} direction={}", p.x, p.y, p.z,
                        player->ActiveInHierarchy() ? 1 : 0, movement ? movement->CurrentDirection() : -1);
  } else {
    line += " player=none";
  }
  if (run)
    line += fmt::format(" health={} score={} area={} world={} width={}", run->Health(), run->TotalScore(),
                        run->CurrentLevel(), run->WorldID(), run->GridX());
  line += fmt::format(" screen={} timeScale={}", game::UiUpdatedStaticValues::currentScreenID,
                      game.Scene().GetTime().TimeScale());
  // The screen objects shown now, by id (none while the game goes home from game over).
  std::string shown;
  if (const game::UIManager* screens = game.Screens()) {
    for (std::size_t id = 0; id < screens->allScreens.size(); ++id) {
      const engine::GameObject* screen = screens->allScreens[id];
      if (screen && screen->ActiveInHierarchy()) shown += (shown.empty() ? "" : ",") + std::to_string(id);
    }
  }
  line += " shown=" + (shown.empty() ? std::string("none") : shown);
  spdlog::info("{}", line);
}

// For the `read` script action: the text of the first label shown on the screen whose
// object has this name, as a log line `read NAME: TEXT`. "Screen/label" looks for the
// label under the object named Screen (names repeat across screens).
void LogLabel(GameScene& game, const std::string& name) {
  const std::size_t slash = name.find('/');
  const std::string head = name.substr(0, slash);
  const engine::Label* found = nullptr;
  game.Scene().ForEachObject([&](engine::GameObject& object) {
    if (found || object.Name() != head || !object.ActiveInHierarchy()) return;
    engine::GameObject* target = slash == std::string::npos ? &object : object.FindChild(name.substr(slash + 1));
    if (target && target->ActiveInHierarchy()) found = target->GetComponent<engine::Label>();
  });
  if (found) {
    spdlog::info("read {}: {}", name, found->text);
  } else {
    spdlog::info("read {}: no label of that name on screen", name);
  }
}

// Registers every voxel model of data/models as the mesh of its name.
void LoadMeshes(const std::filesystem::path& folder, engine::MeshLibrary& meshes) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    const std::string_view ext = engine::VoxelModel::kFileExtension;
    if (file.size() <= ext.size() || !file.ends_with(ext)) continue;
    std::string error;
    if (auto model = engine::VoxelModel::LoadFile(entry.path(), error)) {
      meshes.Add(file.substr(0, file.size() - ext.size()), model->BuildMesh());
    } else {
      spdlog::error("{}", error);
    }
  }
}

// Where a windowed frame's time goes: the main thread's CPU time in the game's own work
// (everything in the frame but drawing) and in handing the picture to GL, and the wall
// time of presenting it (where a software driver finishes drawing on its own threads)
// and of whole frames. Logged at the end with --frame-stats.
struct FrameStats {
  using Duration = std::chrono::nanoseconds;
  Duration logic{};
  Duration render{};
  Duration present{};
  Duration wall{};
  std::int64_t frames = 0;

  // CPU time this thread has used: waits, and other threads' work, do not count.
  static Duration ThreadCpu() noexcept {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  }

  void Log(const engine::RenderStats& last) const {
    if (frames == 0) return;
    const auto ms = [this](Duration d) { return std::chrono::duration<double, std::milli>(d).count() / frames; };
    spdlog::info("Frame time over {} frames: game logic {:.3f} ms CPU, rendering {:.3f} ms CPU, present "
                 "{:.3f} ms; {:.1f} frames per second; last frame {} cameras, {} draw calls, {} instances",
                 frames, ms(logic), ms(render), ms(present), wall.count() > 0 ? 1000.0 / ms(wall) : 0.0,
                 last.cameras, last.drawCalls, last.instances);
  }
};

// The game in a window, in real time: events, a frame, the picture, and the
// screenshots the script asks for. Returns the exit code.
int RunWindowed(GameScene& game, const Options& options, ScriptPlayer& player, double limit) {
  std::unique_ptr<engine::Window> window;
  try {
    window = std::make_unique<engine::Window>(engine::WindowOptions{
        .title = kAppName.title, .width = options.windowWidth, .height = options.windowHeight, .fullscreen = options.fullscreen});
  } catch (const std::exception& e) {
    std::cerr << "fernhollow: cannot open a window: " << e.what()
              << "; run with --headless to play without one\n";
    return kNoWindowExit;
  }
  engine::MeshLibrary meshes;
  LoadMeshes(options.content / "models", meshes);
  engine::GlRenderer renderer(meshes);
  engine::Scene& scene = game.Scene();
  // The radar's picture lives as long as the context; the radar camera draws into it.
  engine::RenderTexture radarPicture(256, 540);
  game.SetRadarPicture(&radarPicture);
  FrameStats stats;
  engine::GlUiRenderer ui(options.content / "ui" / "pictures.toml");
  scene.AddPhaseHook(engine::FramePhase::Render, [&] {
    const auto start = FrameStats::ThreadCpu();
    renderer.Render(scene, window->DrawableWidth(), window->DrawableHeight());
    ui.Render(scene, window->DrawableWidth(), window->DrawableHeight());
    stats.render += FrameStats::ThreadCpu() - start;
  });
  auto last = std::chrono::steady_clock::now();
  const auto first = last;
  while (player.KeepsRunning(limit) && !scene.QuitRequested()) {
    const engine::WindowEvents events = window->PumpEvents(game.Input());
    if (events.quitRequested) break;
    if (events.focusLost) game.PauseForFocusLoss();
    const auto now = std::chrono::steady_clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    const auto renderBefore = stats.render;
    const auto cpuBefore = FrameStats::ThreadCpu();
    game.RunFrame(dt);
    stats.logic += (FrameStats::ThreadCpu() - cpuBefore) - (stats.render - renderBefore);
    if (const std::string shot = player.TakeShotRequest(); !shot.empty()) {
      if (engine::SavePng(renderer.CaptureToImage(), shot)) {
        spdlog::info("Screenshot saved to {}", shot);
      } else {
        spdlog::error("Could not save the screenshot {}", shot);
      }
    }
    const auto presentStart = std::chrono::steady_clock::now();
    window->Present();
    stats.present += std::chrono::steady_clock::now() - presentStart;
    ++stats.frames;
  }
  stats.wall = std::chrono::steady_clock::now() - first;
  if (options.frameStats) stats.Log(renderer.Stats());
  game.SetRadarPicture(nullptr);
  // The scene's GL objects go while the context lives.
  return 0;
}

}  // namespace

int Main(int argc, const char* const* argv) {
  auto parsed = ParseOptions(argc, argv);
  if (auto* exit = std::get_if<Exit>(&parsed)) {
    (exit->code == 0 ? std::cout : std::cerr) << exit->message;
    return exit->code;
  }
  const Options options = std::get<Options>(std::move(parsed));

  const engine::DataFolder::Result folder = engine::DataFolder::Resolve(options.dataDir, kAppName);
  if (!folder.Ok()) return Fail(folder.error);
  // A read-only data folder is no reason not to play: nothing is kept, and that is said.
  engine::InitLog(kAppName, {.folder = folder.writable ? folder.path : std::filesystem::path(),
                             .level = engine::ParseLogLevel(options.logLevel).level});
  if (!folder.writable) {
    spdlog::warn("The data folder '{}' cannot be written: the game plays, but saves, settings and the log are "
                 "not kept",
                 folder.path.string());
  } else {
    // What a save or a settings change killed mid-write left behind.
    engine::RemoveStaleTemporaries(folder.path);
    game::DataManager::SetPersistentDataPath(folder.path);
    game::DataManager::RemoveLeftoversOfKilledSaves();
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
    if (auto* error = std::get_if<std::string>(&parsedScript)) return Fail(options.script->string() + ": " + *error);
    script = std::get<Script>(std::move(parsedScript));
    if (auto problem = CheckFireActions(script)) return Fail(options.script->string() + ": " + *problem);
    for (const ScriptAction& a : script.actions)
      if (a.action == "key" && !engine::ParseKey(a.args[0]))
        return Fail(options.script->string() + ": line " + std::to_string(a.line) + ": unknown key '" +
                    a.args[0] + "'");
  }

  GameScene game({.seed = options.seed,
                  .dataFolder = folder.path,
                  .content = options.content,
                  .forcedWorldID = options.world,
                  .forcedGridX = options.width,
                  .autoplay = options.autoplay,
                  .checkInvariants = options.checkInvariants,
                  .headless = options.headless});
  if (auto problem = game.Assemble(tunables)) return Fail(*problem);
  engine::Scene& scene = game.Scene();
  const engine::Time& time = scene.GetTime();

  std::unique_ptr<Trace> trace;
  if (options.trace) {
    trace = std::make_unique<Trace>(*options.trace, time);
    if (!trace->Ok()) return Fail("cannot write the trace file " + options.trace->string());
    trace->Attach();
    if (game::EmbeddedAnalyticsClient* analytics = game.Analytics())
      analytics->SetObserver([t = trace.get()](std::string_view name, std::string_view key, std::string_view value) {
        t->OnAnalytics(name, key, value);
      });
  }

  // Told once, in the game's own banner: a best score or a saved run would be lost.
  if (!game::DataManager::CanKeepProgress()) {
    spdlog::warn("The save folder '{}' cannot be written: progress will not be kept", game::DataManager::scorePath());
    if (game::UIEventManager* ui = game::UIEventManager::GetUIEventManager())
      ui->FireEvent(game::ShowGameMessage{.messageToDisplay = "Progress cannot be kept on this device"});
  }

  ScriptPlayer player(std::move(script), game.Input(), time,
                      [&game](const ScriptAction& a) { return FireFromScript(game, a); },
                      [&game] { LogState(game); },
                      [&scene](const std::string& handler) {
                        // As a finger would: a frozen or shrunk-away button ignores it.
                        if (engine::Button* button = engine::FindClickableButton(scene, handler)) {
                          button->Click();
                        } else {
                          spdlog::info("press {}: no clickable button with that handler on screen", handler);
                        }
                      },
                      [&game](const std::string& name) { LogLabel(game, name); });
  game.AddInputFeeder([&player] { player.Feed(); });

  spdlog::info("Fernhollow {} starting ({}, seed {})", FERNHOLLOW_VERSION,
               options.headless ? "headless" : "real time", options.seed);
  const double limit = options.seconds.value_or(std::numeric_limits<double>::infinity());
  const auto frameDt = static_cast<float>(options.frameDt);
  int code = 0;
  if (options.headless) {
    engine::NullRenderer renderer;
    scene.AddPhaseHook(engine::FramePhase::Render, [&] {
      renderer.Render(scene, game.Input().Screen().width, game.Input().Screen().height);
    });
    while (player.KeepsRunning(limit) && !scene.QuitRequested()) {
      game.RunFrame(frameDt);
      if (const std::string shot = player.TakeShotRequest(); !shot.empty())
        spdlog::warn("No window in a headless run: the screenshot {} is not taken", shot);
    }
  } else {
    code = RunWindowed(game, options, player, limit);
  }
  if (player.Error()) spdlog::error("Script {}: {}", options.script->string(), *player.Error());
  spdlog::info("Stopped after {} frames and {:.2f} s of game time", time.FrameCount(), time.Now());
  if (trace) {
    if (game::EmbeddedAnalyticsClient* analytics = game.Analytics()) analytics->SetObserver(nullptr);
    if (!trace->Finish())
      return Fail("the trace file " + options.trace->string() + " could not be written whole", kExitOutputLost);
  }
  return player.Error() ? 2 : code;
}

}  // namespace app
