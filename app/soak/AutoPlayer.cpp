#include "app/soak/AutoPlayer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButtons.h"
#include "game/actors/GridProbes.h"
#include "game/actors/PlayerMovement.h"
#include "game/actors/PlayerSpawner.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/constants/Directions.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/world/WorldGeneratorScript.h"

namespace app {

namespace {

// How the bot behaves; not tuned per world.
constexpr double kDecisionEvery = 0.2;  // seconds of game time between decisions
constexpr double kStartDelay = 1.0;     // after a world is on show, as a player would look first
constexpr double kRestartDelay = 2.0;   // after game over
constexpr double kStuckAfter = 1.0;     // seconds without moving before trying another way
constexpr float kDangerAhead = 4.0f;    // units along the way of travel
constexpr float kDangerAside = 1.4f;    // units to the side of it
// The share of decisions in which the bot looks out for enemies. A bot that always
// did would almost never lose a run (heals make up for the rare hit); soak tests
// and benchmarks need hits, revivals and game overs too.
constexpr float kLookOutChance = 0.15f;
constexpr double kPressGap = 0.1;     // seconds between two presses of the bot
constexpr float kOnTarget = 0.3f;     // units: close enough to a collectable in its cell
constexpr float kTurnBefore = 0.15f;  // units short of a cell's middle at which a turn is pressed

// The wanderings through the menus between runs.
using Screens = game::Constants::ScreenIDs;
constexpr float kWanderChance = 0.6f;      // a stop after one with a tour has one too
constexpr float kSecondTourChance = 0.5f;  // a stop with a tour has a second one
constexpr float kShotChance = 0.4f;        // the share of runs in which a screenshot is taken
constexpr double kStepPatience = 15.0;     // game seconds a step waits (past a loading dialog's way out)
constexpr double kBarPatience = 2.5;       // the screenshot bar grows in a second after a screen shows
constexpr double kLook = 2.5;              // game seconds to look at a screen once it is opened
constexpr double kWayBackGap = 1.0;
// A screen is looked at this long before the bot acts on it: the entries grow the
// buttons in, and home ignores its menu for two seconds after it comes back. The
// achievements' buttons answer only once its four-second entry is over.
double SettleTime(int screen) { return screen == Screens::ACHIEVEMENTS ? 4.5 : 2.5; }
constexpr int kSwipeFinger = 90;  // clear of the fingers a script uses
// The tours; those before kAchievementsTour start at home (from game over the bot goes
// home first), the last one at game over.
enum Tour : int { kWorldsTour, kQualityTour, kAboutTour, kPlusTour, kAchievementsTour, kShareTour, kTours };

engine::Key KeyFor(int direction) {
  switch (direction) {
    case game::Directions::FORWARD:
      return engine::Key::Up;
    case game::Directions::RIGHT:
      return engine::Key::Right;
    case game::Directions::BACKWARD:
      return engine::Key::Down;
    default:
      return engine::Key::Left;
  }
}

}  // namespace

void AutoPlayer::OnEnable() {
  if (isAlreadyRegistered) return;
  auto* bus = game::EventManager::GetEventManager();
  auto* ui = game::UIEventManager::GetUIEventManager();
  if (!bus || !ui) return;
  isAlreadyRegistered = true;
  bus->RegisterListener<&AutoPlayer::OnPlatFormType>(this);
  bus->RegisterListener<&AutoPlayer::OnStarted>(this);
  ui->RegisterListener<&AutoPlayer::OnGameOver>(this);
}

void AutoPlayer::OnPlatFormType(const game::PlatFormType&) {
  if (worldOnShow) return;
  worldOnShow = true;
  nextStartAt = GetScene().GetTime().Now() + kStartDelay;
}

void AutoPlayer::OnStarted(const game::StartOrLoadGameFromGameManager&) {
  inRun = true;
  tour.clear();
  stopPlanned = false;
  shotAt = shotDelay >= 0 ? GetScene().GetTime().Now() + shotDelay : -1;
  shotDelay = -1;
}

void AutoPlayer::OnGameOver(const game::GameOverUI&) {
  inRun = false;
  afterFirstRun = true;
  stopPlanned = false;
  shotAt = -1;
  afterGameOver = true;
  nextStartAt = GetScene().GetTime().Now() + kRestartDelay;
}

void AutoPlayer::Press(engine::Key key) {
  {
    const engine::Input::Unwatched bot(input);
    input.KeyDown(key);
  }
  pressed = key;
  releasePending = true;
}

void AutoPlayer::StartRun() {
  // As a player would: the home screen's start button, or the game over screen's new
  // game once it has grown in. A scene without screens is asked directly.
  for (const char* handler : {"BtnStartGameClicked", "btnNewGameClicked"}) {
    if (engine::Button* button = engine::FindClickableButton(GetScene(), handler)) {
      button->Click();
      return;
    }
  }
  if (GetScene().FindObjectOfType<engine::Canvas>(true)) return;
  if (auto* ui = game::UIEventManager::GetUIEventManager())
    ui->FireEvent(game::StartGameOrLoadGame{.isLoadGame = false, .isGameOver = afterGameOver});
}

void AutoPlayer::Update() {
  const double now = GetScene().GetTime().Now();
  if (releasePending) {
    {
      const engine::Input::Unwatched bot(input);
      input.KeyUp(pressed);
    }
    releasePending = false;
  }
  if (touchPending) {
    {
      const engine::Input::Unwatched bot(input);
      input.TouchUp(kSwipeFinger, touchEnd);
    }
    touchPending = false;
  }
  if (const int screen = game::UiUpdatedStaticValues::currentScreenID; screen != lastScreen) {
    lastScreen = screen;
    screenSince = now;
  }
  if (!inRun) {
    if (!worldOnShow || now < nextStartAt) return;
    if (!stopPlanned) {
      stopPlanned = true;
      PlanStop();
      stepAt = now;
    }
    if (!tour.empty()) {
      Wander(now);
      return;
    }
    const int screen = game::UiUpdatedStaticValues::currentScreenID;
    if (screen != Screens::HOME && screen != Screens::GAMEOVER && screen != Screens::GAME) {
      FindWayBack(now);
      return;
    }
    if (now < stepAt) return;
    nextStartAt = now + kRestartDelay;  // ask again if nothing answers
    StartRun();
    return;
  }
  TakeScreenshotInPlay(now);
  // The way is looked at every frame, so that the animal turns in the cell the walk
  // turns in; the wider choices (whether to look out for enemies) come less often.
  const bool decide = now >= nextDecisionAt;
  if (decide) nextDecisionAt = now + kDecisionEvery;
  engine::GameObject* player = sources.player ? sources.player->ActivePlayer() : nullptr;
  if (player && player->ActiveInHierarchy()) Steer(*player, decide);
}

bool AutoPlayer::Dangerous(engine::Vec3 from, int direction) const {
  if (!sources.enemies) return false;
  const engine::Vec3 way = game::Directions::Heading(direction);
  for (const engine::GameObject* enemy : *sources.enemies) {
    if (!enemy->ActiveInHierarchy()) continue;
    const engine::Vec3 d = enemy->GetTransform().Position() - from;
    const float ahead = d.x * way.x + d.z * way.z;
    const float aside = std::abs(d.x * way.z - d.z * way.x);
    if (ahead > -0.5f && ahead < kDangerAhead && aside < kDangerAside) return true;
  }
  return false;
}

AutoPlayer::Cell AutoPlayer::CellAt(engine::Vec3 position) const {
  const game::WorldGeneratorScript& g = *sources.grid;
  if (!(g.GridSpacingOffsetX() > 0) || !(g.GridSpacingOffsetZ() > 0)) return {};
  return {static_cast<int>(std::lround((position.x - g.gridOrigin.x) / g.GridSpacingOffsetX())),
          static_cast<int>(std::lround((position.z - g.gridOrigin.z) / g.GridSpacingOffsetZ()))};
}

bool AutoPlayer::Free(Cell c) const {
  const int columns = sources.grid->gridX;
  constexpr int rows = game::WorldGeneratorScript::gridZ;
  return c.column >= 0 && c.column < columns && c.row >= 0 && c.row < rows &&
         !blocked[static_cast<std::size_t>(c.column * rows + c.row)];
}

int AutoPlayer::WayToNearestCollectable(engine::Vec3 from) {
  const game::WorldGeneratorScript& g = *sources.grid;
  constexpr int rows = game::WorldGeneratorScript::gridZ;
  const std::size_t cells = static_cast<std::size_t>(std::max(0, g.gridX) * rows);
  blocked.assign(cells, 0);
  for (const engine::Vec3 tower : g.TowerCells())
    if (const Cell c = CellAt(tower); Free(c)) blocked[static_cast<std::size_t>(c.column * rows + c.row)] = 1;
  const Cell start = CellAt(from);
  if (!Free(start)) return -1;
  // The walk goes round the cells enemies stand on, as a player keeps out of their way;
  // they move on, so they still catch the bot now and then.
  if (sources.enemies)
    for (const engine::GameObject* enemy : *sources.enemies)
      if (enemy->ActiveInHierarchy())
        if (const Cell c = CellAt(enemy->GetTransform().Position());
            Free(c) && (c.column != start.column || c.row != start.row))
          blocked[static_cast<std::size_t>(c.column * rows + c.row)] = 1;

  // Breadth first from the animal's cell; every cell remembers the first way of a
  // shortest walk to it.
  distance.assign(cells, -1);
  firstWay.assign(cells, -1);
  frontier.clear();
  const int startIndex = start.column * rows + start.row;
  distance[static_cast<std::size_t>(startIndex)] = 0;
  frontier.push_back(startIndex);
  for (std::size_t next = 0; next < frontier.size(); ++next) {
    const int at = frontier[next];
    const Cell c{at / rows, at % rows};
    for (const int way : game::kProbeOrder) {
      const engine::Vec3 h = game::Directions::Heading(way);
      const Cell n{c.column + static_cast<int>(h.x), c.row + static_cast<int>(h.z)};
      if (!Free(n)) continue;
      const auto ni = static_cast<std::size_t>(n.column * rows + n.row);
      if (distance[ni] >= 0) continue;
      distance[ni] = distance[static_cast<std::size_t>(at)] + 1;
      firstWay[ni] = at == startIndex ? way : firstWay[static_cast<std::size_t>(at)];
      frontier.push_back(static_cast<int>(ni));
    }
  }

  // The nearest collectable by walk, then by straight distance.
  // Hearts only when the animal is down to its last hit: the bot plays for score.
  const bool wantsHearts = sources.health && *sources.health <= 1;
  const engine::GameObject* target = nullptr;
  int bestSteps = std::numeric_limits<int>::max();
  float bestDistance = std::numeric_limits<float>::max();
  int bestWay = -1;
  for (const auto* pool : sources.collectables)
    for (const engine::GameObject* c : *pool) {
      if (!c->ActiveInHierarchy()) continue;
      if (!wantsHearts && c->CompareTag("Collectable5")) continue;
      const Cell cell = CellAt(c->GetTransform().Position());
      if (!Free(cell)) continue;
      const auto index = static_cast<std::size_t>(cell.column * rows + cell.row);
      const int steps = distance[index];
      const float straight = engine::Distance(from, c->GetTransform().Position());
      if (steps < 0 || steps > bestSteps || (steps == bestSteps && straight >= bestDistance)) continue;
      bestSteps = steps, bestDistance = straight, target = c, bestWay = firstWay[index];
    }
  if (!target) return -1;
  if (bestSteps > 0) return bestWay;
  // In the target's cell: straight at it along the longer axis, unless already on it.
  const engine::Vec3 d = target->GetTransform().Position() - from;
  if (std::max(std::abs(d.x), std::abs(d.z)) < kOnTarget) return -1;
  if (std::abs(d.x) > std::abs(d.z)) return d.x >= 0 ? game::Directions::RIGHT : game::Directions::LEFT;
  return d.z >= 0 ? game::Directions::FORWARD : game::Directions::BACKWARD;
}

void AutoPlayer::Turn(const game::PlayerMovement& movement, int way) {
  const int current = movement.CurrentDirection();
  if (way == current && !movement.isFreeze) return;
  // A turn across the way of travel waits for the middle of the cell, so the animal
  // runs down the middle of rows and columns, clear of towers and enemies beside it.
  if (!movement.isFreeze && (way - current + 360) % 180 == 90) {
    const game::WorldGeneratorScript& g = *sources.grid;
    const Cell c = CellAt(movement.GetTransform().Position());
    const engine::Vec3 centre =
        g.gridOrigin + engine::Vec3{static_cast<float>(c.column) * g.GridSpacingOffsetX(), 0,
                                    static_cast<float>(c.row) * g.GridSpacingOffsetZ()};
    const engine::Vec3 off = movement.GetTransform().Position() - centre;
    const engine::Vec3 h = game::Directions::Heading(current);
    if (off.x * h.x + off.z * h.z < -kTurnBefore) return;
  }
  // The animal takes a key on its next frame: one press, not one every frame.
  const double now = GetScene().GetTime().Now();
  if (now - lastPressAt < kPressGap) return;
  lastPressAt = now;
  Press(KeyFor(way));
}

void AutoPlayer::Steer(engine::GameObject& player, bool decide) {
  auto* movement = player.GetComponent<game::PlayerMovement>();
  if (!movement || !sources.grid) return;
  const double now = GetScene().GetTime().Now();
  const engine::Vec3 p = player.GetTransform().Position();
  if (engine::Distance(p, lastPosition) > 0.01f) {
    lastPosition = p;
    lastMoveAt = now;
  }
  if (decide) careless = GetScene().GetRandom().Value() >= kLookOutChance;

  const int way = WayToNearestCollectable(p);
  const Cell here = CellAt(p);
  auto leadsToFree = [&](int w) {
    const engine::Vec3 h = game::Directions::Heading(w);
    return Free({here.column + static_cast<int>(h.x), here.row + static_cast<int>(h.z)});
  };
  if (now - lastMoveAt > kStuckAfter) {
    // Stuck (an enemy's way, a missed turn): a free neighbouring cell in a fresh order.
    lastMoveAt = now;
    const int offset = GetScene().GetRandom().Range(0, 4);
    for (int i = 0; i < 4; ++i) {
      const int w = game::kProbeOrder[static_cast<std::size_t>((i + offset) % 4)];
      if (w == way || !leadsToFree(w)) continue;
      lastPressAt = -1;
      Turn(*movement, w);
      return;
    }
  }
  if (way < 0) return;
  if (!careless && Dangerous(p, way)) {
    // Sideways first, back only when both sides are closed or watched.
    for (const int turn : {90, 270, 180}) {
      const int w = (way + turn) % 360;
      if (leadsToFree(w) && !Dangerous(p, w)) {
        Turn(*movement, w);
        return;
      }
    }
  }
  Turn(*movement, way);
}

void AutoPlayer::TakeScreenshotInPlay(double now) {
  if (shotAt < 0 || now < shotAt) return;
  if (engine::Button* button = engine::FindClickableButton(GetScene(), "btnTakeScreenShotClicked")) {
    button->Click();
    shotAt = -1;
    shotPending = true;
  }
}

void AutoPlayer::PlanStop() {
  tour.clear();
  // The first run is played as the game opens, straight away, so that a seed's first
  // run (what benchmarks, screenshots and short tests watch) is plain play.
  if (!afterFirstRun) return;
  engine::Random& random = GetScene().GetRandom();
  shotDelay = random.Value() < kShotChance ? random.Range(3.0f, 12.0f) : -1;
  const int screen = game::UiUpdatedStaticValues::currentScreenID;
  // A screenshot from play is offered on the bar: shared or deleted from there.
  if (shotPending) {
    shotPending = false;
    tour.push_back({.handler = random.Value() < 0.5f ? "ShareSSClicked" : "DeleteSSClicked",
                    .pause = 1.0,
                    .optional = true});
  }
  // Never two stops in a row without a tour, so that every tour comes round soon.
  const bool wander = bareStops > 0 || random.Value() < kWanderChance;
  if (!wander) {
    ++bareStops;
    return;
  }
  bareStops = 0;
  // One tour, sometimes a second from where the first ends (every tour ends at home).
  int at = screen;
  for (int tours = random.Value() < kSecondTourChance ? 2 : 1; tours > 0; --tours) {
    // The tours are dealt from a shuffled deck, so that every one comes round soon.
    if (deck.empty()) {
      for (int kind = 0; kind < kTours; ++kind) deck.push_back(kind);
      for (int i = kTours - 1; i > 0; --i)
        std::swap(deck[static_cast<std::size_t>(i)], deck[static_cast<std::size_t>(random.Range(0, i + 1))]);
    }
    // Away from game over, the game over tour waits in the deck for a stop there.
    auto pick = deck.end() - 1;
    if (at != Screens::GAMEOVER) {
      while (pick != deck.begin() && *pick == kShareTour) --pick;
      if (*pick == kShareTour) return;
    }
    const int kind = *pick;
    deck.erase(pick);
    if (at == Screens::GAMEOVER && kind < kAchievementsTour)
      tour.push_back({.handler = "btnHomeClicked", .screen = Screens::GAMEOVER, .pause = kLook});
    PlanTour(kind, at);
    at = Screens::HOME;
  }
}

void AutoPlayer::PlanTour(int kind, int from) {
  engine::Random& random = GetScene().GetRandom();
  auto press = [&](const char* handler, int screen, double pause = 1.0) {
    tour.push_back({.handler = handler, .screen = screen, .pause = pause});
  };
  // The dialog's screenshot: shared and then closed, or deleted; either way home.
  auto answerScreenshot = [&] {
    if (random.Value() < 0.5f) {
      press("BtnYesClicked", Screens::DIALOG, 1.5);
      press("BtnBackClicked", Screens::DIALOG, kLook);
    } else {
      press("BtnNoClicked", Screens::DIALOG, kLook);
    }
  };
  switch (kind) {
    case kWorldsTour:
      press("BtnWorldsClicked", Screens::HOME, kLook);
      for (int i = random.Range(1, 4); i > 0; --i)
        tour.push_back({.act = random.Value() < 0.7f ? Act::SwipeLeft : Act::SwipeRight,
                        .screen = Screens::WORLDS,
                        .pause = 1.5});
      press("BtnBackClicked", Screens::WORLDS, kLook);
      break;
    case kQualityTour: {
      press("BtnQualityClicked", Screens::HOME, kLook);
      const std::string option = "BtnRes" + std::to_string(random.Range(1, 5)) + "Clicked";
      tour.push_back({.handler = option, .screen = Screens::QUALITY, .pause = 1.0, .optional = true});
      // Applied, or left, which forgets the choice.
      if (random.Value() < 0.5f) press("ApplyAndRestartClicked", Screens::QUALITY);
      press("BtnBackClicked", Screens::QUALITY, kLook);
      break;
    }
    case kAboutTour:
      press("BtnAboutClicked", Screens::HOME, 4.0);
      press("BtnBackClicked", Screens::ABOUT, kLook);
      break;
    case kPlusTour:
      press("BtnPlusClicked", Screens::HOME, 4.0);
      press("BtnBackClicked", Screens::PLUS, kLook);
      break;
    case kAchievementsTour: {
      press("BtnAchievementsClicked", from, kLook);
      // An upload covers the screen with the loading dialog until the answer comes.
      if (random.Value() < 0.5f) press("BtnUploadClicked", Screens::ACHIEVEMENTS, kLook);
      press("BtnLeaderBoardClicked", Screens::ACHIEVEMENTS, kLook);
      for (int i = random.Range(1, 4); i > 0; --i)
        tour.push_back({.act = random.Value() < 0.7f ? Act::KeyUp : Act::KeyDown,
                        .screen = Screens::LEADERBOARD,
                        .pause = 2.0});
      press("BtnBackClicked", Screens::LEADERBOARD, kLook);
      // Home, or a screenshot of the achievements, answered in the dialog.
      if (random.Value() < 0.3f) {
        press("BtnShareClicked", Screens::ACHIEVEMENTS, kLook);
        answerScreenshot();
      } else {
        press("BtnBackClicked", Screens::ACHIEVEMENTS, kLook);
      }
      break;
    }
    case kShareTour:
      press("BtnShareClicked", Screens::GAMEOVER, kLook);
      answerScreenshot();
      break;
    default:
      break;
  }
}

void AutoPlayer::Wander(double now) {
  if (now < stepAt) return;
  const Step step = tour.front();
  if (stepSince < 0) stepSince = now;
  bool done = false;
  if ((step.screen < 0 || game::UiUpdatedStaticValues::currentScreenID == step.screen) &&
      now - screenSince >= SettleTime(game::UiUpdatedStaticValues::currentScreenID)) {
    const engine::ScreenInfo& screen = input.Screen();
    const engine::Vec2 middle{static_cast<float>(screen.width) / 2, static_cast<float>(screen.height) / 2};
    const engine::Vec2 across{static_cast<float>(screen.width) / 3, 0};
    switch (step.act) {
      case Act::Press:
        if (engine::Button* button = engine::FindClickableButton(GetScene(), step.handler)) {
          button->Click();
          done = true;
        }
        break;
      case Act::SwipeLeft:
      case Act::SwipeRight: {
        const engine::Vec2 way = step.act == Act::SwipeLeft ? across : engine::Vec2{-across.x, 0};
        {
          const engine::Input::Unwatched bot(input);
          input.TouchDown(kSwipeFinger, middle + way);
        }
        touchEnd = middle - way;
        touchPending = true;
        done = true;
        break;
      }
      case Act::KeyUp:
      case Act::KeyDown:
        Press(step.act == Act::KeyUp ? engine::Key::Up : engine::Key::Down);
        done = true;
        break;
    }
  }
  const double patience = step.optional ? kBarPatience : kStepPatience;
  if (!done && now - stepSince < patience) return;
  if (!done && !step.optional) {
    // A menu that offers no way on is a fault of the game the soak should see.
    spdlog::warn("Autoplay: gave up waiting for {} on screen {} (screen {} on show)",
                 step.act == Act::Press ? step.handler : "a swipe or key", step.screen,
                 game::UiUpdatedStaticValues::currentScreenID);
    tour.clear();
  } else {
    tour.pop_front();
  }
  stepSince = -1;
  stepAt = now + (done ? step.pause : 0);
}

void AutoPlayer::FindWayBack(double now) {
  if (now < nextWayBackAt) return;
  nextWayBackAt = now + kWayBackGap;
  for (const char* handler : {"BtnBackClicked", "btnHomeClicked", "BtnNoClicked"})
    if (engine::Button* button = engine::FindClickableButton(GetScene(), handler)) {
      button->Click();
      return;
    }
}

}  // namespace app
