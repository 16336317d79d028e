/*
 * Carries out script actions against the running game and logs what they find. Fired records are
 * checked twice: CheckFireActions builds them without a scene to catch mistakes early, and
 * FireFromScript builds them again with real lookups before sending them on their bus. The label
 * and rectangle queries share one search over visible objects. Service requests start an
 * asynchronous call and then block until it is answered or a timeout passes. These functions index
 * the argument words without checking counts in most places, so the actions must have come through
 * ParseScript.
 */
#include "app/headless/ScriptActions.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "app/assembly/GameScene.h"
#include "app/headless/RecordText.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/ParseNumber.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiButtons.h"
#include "engine/ui/UiGeometry.h"
#include "game/actors/PlayerMovement.h"
#include "game/actors/PlayerSpawner.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/RecordRegistry.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/run/GameManager.h"
#include "game/services/GamesServiceClient.h"
#include "game/ui/UIManager.h"

namespace app {

// A dry run: each record is built with empty resolvers, which accept names without looking them
// up, and is then thrown away. The first problem is returned with its script line.
std::optional<std::string> CheckFireActions(const Script& script) {
  for (const ScriptAction& a : script.actions) {
    if (a.action != "fire") continue;
    const std::string where = "line " + std::to_string(a.line) + ": ";
    const game::RecordInfo* info = game::RecordRegistry::Find(a.args[1]);
    if (!info) return where + "no event record named '" + a.args[1] + "'";
    const bool wantsGame = a.args[0] == "game";
    // Both sides are yes-or-no answers to "is it the game bus", so they differ exactly when the
    // script chose the wrong one. "fire ui" with a game record reports that it travels on the game
    // bus.
    if (wantsGame != (info->bus == game::BusKind::Game))
      return where + std::string(info->name) + " travels on the " + (wantsGame ? "ui" : "game") + " bus";
    ScriptRecord record;
    if (auto problem = record.Build(*info, {a.args.begin() + 2, a.args.end()}, {})) return where + *problem;
  }
  return std::nullopt;
}

std::optional<std::string> FireFromScript(GameScene& game, const ScriptAction& a) {
  engine::Scene& scene = game.Scene();
  const game::RecordInfo* info = game::RecordRegistry::Find(a.args[1]);
  if (!info) return "no event record named '" + a.args[1] + "'";
  NameResolvers resolvers{
      [&scene](std::string_view name) { return scene.FindObject(name); },
      [&game](std::string_view id) { return game.FindWorld(id); },
  };
  // The record owns the lists its fields point to, so it has to stay in scope until FireOn
  // returns.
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

// A missing button is only logged, so the script carries on after it.
void PressFromScript(engine::Scene& scene, const std::string& handler) {
  if (engine::Button* button = engine::FindClickableButton(scene, handler)) {
    // The click still goes to the handler, which is what ignores it.
    if (button->IsHeld())
      spdlog::info("press {}: ignored, the screen's entry still holds its buttons", handler);
    button->Click();
  } else {
    spdlog::info("press {}: no clickable button with that handler on screen", handler);
  }
}

// Builds one log line from whatever exists at the moment. Without an active player it says
// player=none, without a GameManager the run's fields are left out, and direction is -1 when the
// player has no PlayerMovement.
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
    // The id is the position in allScreens, so empty entries are skipped but still counted. With
    // entries 0 and 3 active the line ends in shown=0,3.
    for (std::size_t id = 0; id < screens->allScreens.size(); ++id) {
      const engine::GameObject* screen = screens->allScreens[id];
      if (screen && screen->ActiveInHierarchy()) shown += (shown.empty() ? "" : ",") + std::to_string(id);
    }
  }
  line += " shown=" + (shown.empty() ? std::string("none") : shown);
  spdlog::info("{}", line);
}

namespace {
// Calls `visit` with each object shown on the screen that a script's NAME names, in the
// scene's order, until it returns true. "Screen/child" is the child of that name under
// an object named Screen (names repeat across screens).
void VisitShown(GameScene& game, const std::string& name,
                const std::function<bool(engine::GameObject&)>& visit) {
  // Only the first slash divides the name: "Panel/Score" looks for objects named Panel and asks
  // each for its child Score. Without a slash, substr up to npos gives the whole name.
  const std::size_t slash = name.find('/');
  const std::string head = name.substr(0, slash);
  bool done = false;
  game.Scene().ForEachObject([&](engine::GameObject& object) {
    // Returning from here does not stop ForEachObject, so the flag makes the remaining objects
    // pass without effect.
    if (done || object.Name() != head || !object.ActiveInHierarchy()) return;
    engine::GameObject* target =
        slash == std::string::npos ? &object : object.FindChild(name.substr(slash + 1));
    // A missing or hidden child does not end the search; another object with the same parent name
    // may still have a visible one.
    if (target && target->ActiveInHierarchy()) done = visit(*target);
  });
}
}  // namespace

void LogLabel(GameScene& game, const std::string& name) {
  const engine::Label* found = nullptr;
  const engine::Image* fill = nullptr;
  VisitShown(game, name, [&](engine::GameObject& target) {
    found = target.GetComponent<engine::Label>();
    // The first image is kept while the search goes on, so a label on a later object of the same
    // name still wins over it.
    if (!fill) fill = target.GetComponent<engine::Image>();
    return found != nullptr;
  });
  if (found) {
    spdlog::info("read {}: {}", name, found->text);
  } else if (fill) {
    // A bar: its fill amount, as the picture shows it.
    spdlog::info("read {}: fill={:.2f}", name, fill->fillAmount);
  } else {
    spdlog::info("read {}: no label of that name on screen", name);
  }
}

// Takes the first visible match that has a RectTransform, then walks its canvas to learn where it
// is placed. An object the walk does not reach is reported as not on screen.
void LogRect(GameScene& game, const std::string& name) {
  engine::GameObject* found = nullptr;
  VisitShown(game, name, [&](engine::GameObject& target) {
    if (target.GetComponent<engine::RectTransform>()) found = &target;
    return found != nullptr;
  });
  const engine::Canvas* canvas = found ? engine::FindCanvas(*found) : nullptr;
  bool shown = false;
  engine::Vec2 low, high;
  if (canvas) {
    engine::WalkCanvas(*canvas, [&](engine::GameObject& object, const engine::UiPlacement& at) {
      if (&object != found) return;
      const engine::UiRect& r = at.rect;
      // All four corners are mapped because a rotation can move the lowest corner elsewhere. A 4
      // by 2 rectangle at the origin, turned a quarter counterclockwise, spans (-2,0) to (0,4),
      // which two opposite corners taken as low and high would get wrong.
      low = high = at.toCanvas.Apply({r.x, r.y});
      for (const engine::Vec2 corner : {engine::Vec2{r.x + r.width, r.y}, engine::Vec2{r.x, r.y + r.height},
                                        engine::Vec2{r.x + r.width, r.y + r.height}}) {
        const engine::Vec2 p = at.toCanvas.Apply(corner);
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
      }
      shown = true;
    });
  }
  // shown can be true only when a canvas was found, so this return also guards the canvas uses
  // below.
  if (!shown) return spdlog::info("rect {}: not on screen", name);
  low = canvas->CanvasToScreen(low);
  high = canvas->CanvasToScreen(high);
  spdlog::info("rect {}: {:.1f} {:.1f} {:.1f} {:.1f}", name, low.x, low.y, high.x, high.y);
}

}  // namespace app

namespace app {

void ServiceFromScript(GameScene& game, const std::vector<std::string>& args) {
  game::GamesServiceClient* games = game.Services().games;
  if (!games || args.empty()) return;
  const std::string& what = args[0];
  if (what == "wait") {
    // What the game itself sent: a flow's answers land at the next frame.
    double seconds = 15;
    if (args.size() == 2 && !engine::ParseNumber(args[1], seconds)) return;
    // The clamp comes before the cast, keeping the wait between 0 and 60 s; 2.5 becomes 2500 ms.
    const auto limit = std::chrono::milliseconds(static_cast<long>(std::clamp(seconds, 0.0, 60.0) * 1000));
    if (game.ServiceHost().WaitUntilAnswered(limit))
      spdlog::info("service wait: answered");
    else
      spdlog::info("service wait: still unanswered after {} s", seconds);
    return;
  }
  // The word is captured by copy, since the answer can arrive after this function has returned.
  auto outcome = [what](bool ok) { spdlog::info("service {}: {}", what, ok ? "ok" : "failed"); };
  if (what == "signin") {
    // The flag is true for a plain "signin" and false for "signin silent".
    games->SignIn(args.size() == 1, [games, outcome](bool ok) {
      outcome(ok);
      if (ok) spdlog::info("service player: {}", games->DisplayName());
    });
  } else if (what == "report") {
    double value = 0;
    if (!engine::ParseNumber(args[2], value)) return;  // checked when the script was parsed
    // The cast drops any fraction, so 12.7 is reported as 12.
    games->ReportScore(static_cast<std::int64_t>(value), args[1], outcome);
  } else if (what == "scores") {
    double rows = 0;
    if (!engine::ParseNumber(args[3], rows)) return;
    const auto start =
        args[2] == "top" ? game::LeaderboardStart::TopScores : game::LeaderboardStart::PlayerCentered;
    // The board name is copied into the callback for the same reason as the word in outcome.
    games->LoadScores(args[1], start, static_cast<int>(rows),
                      [board = args[1]](game::LeaderboardScores page) {
                        if (!page.valid) return spdlog::info("service scores {}: failed", board);
                        std::string rows;
                        for (const game::LeaderboardScore& s : page.entries)
                          rows += fmt::format(" {}:{}={}", s.rank, s.userId, s.value);
                        spdlog::info("service scores {}: total={}{}", board, page.total, rows);
                      });
  } else if (what == "name") {
    games->SetDisplayName(args[1], outcome);
  }
  // A script runs faster than real time: its request is answered before the game goes
  // on, so the answer lands at the next frame, as it would within a moment for a player.
  if (!game.ServiceHost().WaitUntilAnswered(std::chrono::seconds(15)))
    spdlog::warn("service {}: no answer within 15 s", what);
}

}  // namespace app
