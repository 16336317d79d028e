#include "App.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <thread>

#include "GameScene.h"
#include "Options.h"
#include "RecordText.h"
#include "Script.h"
#include "ScriptPlayer.h"
#include "Trace.h"
#include "Tunables.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Log.h"
#include "game/core/EventManager.h"
#include "game/core/RecordRegistry.h"
#include "game/core/UIEventManager.h"
#include "game/actors/PlayerMovement.h"
#include "game/actors/PlayerSpawner.h"
#include "game/run/GameManager.h"

namespace app {

namespace {

int Fail(const std::string& message) {
  std::cerr << "fernhollow: " << message << "\n";
  return 2;
}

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
  spdlog::info("{}", line);
}

}  // namespace

int Main(int argc, const char* const* argv) {
  auto parsed = ParseOptions(argc, argv);
  if (auto* exit = std::get_if<Exit>(&parsed)) {
    (exit->code == 0 ? std::cout : std::cerr) << exit->message;
    return exit->code;
  }
  const Options options = std::get<Options>(std::move(parsed));

  const engine::DataFolder::Result folder = engine::DataFolder::Resolve(options.dataDir);
  if (!folder.Ok()) return Fail(folder.error);
  engine::InitLog({.folder = folder.path, .level = engine::ParseLogLevel(options.logLevel).level});

  auto loaded = Tunables::Load(options.content / "tunables.toml");
  if (auto* error = std::get_if<std::string>(&loaded)) return Fail(*error);
  Tunables tunables = std::get<Tunables>(std::move(loaded));
  for (const std::string& assignment : options.overrides)
    if (auto problem = tunables.Override(assignment)) return Fail("--set " + assignment + ": " + *problem);

  Script script;
  if (options.script) {
    std::ifstream in(*options.script, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto parsedScript = ParseScript(text.str());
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
  }

  ScriptPlayer player(std::move(script), game.Input(), time,
                      [&game](const ScriptAction& a) { return FireFromScript(game, a); },
                      [&game] { LogState(game); });
  game.AddInputFeeder([&player] { player.Feed(); });

  spdlog::info("Fernhollow {} starting ({}, seed {})", FERNHOLLOW_VERSION,
               options.headless ? "headless" : "real time", options.seed);
  const double limit = options.seconds.value_or(std::numeric_limits<double>::infinity());
  const auto frameDt = static_cast<float>(options.frameDt);
  constexpr double kEpsilon = 1e-9;
  if (options.headless) {
    while (!player.QuitRequested() && !player.Error() && time.UnscaledNow() + kEpsilon < limit)
      game.RunFrame(frameDt);
  } else {
    // FIXME: the window and renderer are not built yet; until then the game runs
    // headless at the pace of the clock, so it can be watched through its log.
    spdlog::warn("No window yet: running without one, in real time (Ctrl+C to stop)");
    auto next = std::chrono::steady_clock::now();
    const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(options.frameDt));
    while (!player.QuitRequested() && !player.Error() && time.UnscaledNow() + kEpsilon < limit) {
      game.RunFrame(frameDt);
      next += step;
      std::this_thread::sleep_until(next);
    }
  }
  if (player.Error()) spdlog::error("Script {}: {}", options.script->string(), *player.Error());
  spdlog::info("Stopped after {} frames and {:.2f} s of game time", time.FrameCount(), time.Now());
  if (trace) trace->Detach();
  return player.Error() ? 2 : 0;
}

}  // namespace app
