#include "AutoPlayer.h"

#include <cmath>
#include <limits>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButtons.h"
#include "game/actors/PlayerMovement.h"
#include "game/actors/PlayerSpawner.h"
#include "game/core/Directions.h"
#include "game/core/EventManager.h"
#include "game/core/UIEventManager.h"

namespace app {

namespace {

// How the bot behaves; not tuned per world.
constexpr double kDecisionEvery = 0.2;      // seconds of game time between decisions
constexpr double kStartDelay = 1.0;         // after a world is on show, as a player would look first
constexpr double kRestartDelay = 2.0;       // after game over
constexpr double kStuckAfter = 1.0;         // seconds without moving before trying another way
constexpr float kDangerAhead = 4.0f;        // units along the way of travel
constexpr float kDangerAside = 1.4f;        // units to the side of it
// The share of decisions in which the bot looks out for enemies. A bot that always
// did would almost never lose a run (heals make up for the rare hit); soak tests
// and benchmarks need hits, revivals and game overs too.
constexpr float kLookOutChance = 0.15f;

engine::Key KeyFor(int direction) {
  switch (direction) {
    case game::Directions::FORWARD: return engine::Key::Up;
    case game::Directions::RIGHT: return engine::Key::Right;
    case game::Directions::BACKWARD: return engine::Key::Down;
    default: return engine::Key::Left;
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

void AutoPlayer::OnStarted(const game::StartOrLoadGameFromGameManager&) { inRun = true; }

void AutoPlayer::OnGameOver(const game::GameOverUI&) {
  inRun = false;
  afterGameOver = true;
  nextStartAt = GetScene().GetTime().Now() + kRestartDelay;
}

void AutoPlayer::Press(engine::Key key) {
  input.KeyDown(key);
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
    input.KeyUp(pressed);
    releasePending = false;
  }
  if (!inRun) {
    if (worldOnShow && now >= nextStartAt) {
      nextStartAt = now + kRestartDelay;  // ask again if nothing answers
      StartRun();
    }
    return;
  }
  if (now < nextDecisionAt) return;
  nextDecisionAt = now + kDecisionEvery;
  engine::GameObject* player = sources.player ? sources.player->ActivePlayer() : nullptr;
  if (player && player->ActiveInHierarchy()) Steer(*player);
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

void AutoPlayer::Steer(engine::GameObject& player) {
  auto* movement = player.GetComponent<game::PlayerMovement>();
  if (!movement) return;
  const double now = GetScene().GetTime().Now();
  const engine::Vec3 p = player.GetTransform().Position();
  if (engine::Distance(p, lastPosition) > 0.01f) {
    lastPosition = p;
    lastMoveAt = now;
  }

  // The nearest collectable on the field.
  const engine::GameObject* target = nullptr;
  float best = std::numeric_limits<float>::max();
  // Hearts only when the animal is down to its last hit: the bot plays for score.
  const bool wantsHearts = sources.health && *sources.health <= 1;
  for (const auto* pool : sources.collectables)
    for (const engine::GameObject* c : *pool) {
      if (!c->ActiveInHierarchy()) continue;
      if (!wantsHearts && c->CompareTag("Collectable5")) continue;
      const float d = engine::Distance(p, c->GetTransform().Position());
      if (d < best) best = d, target = c;
    }

  // Ways to try, best first: along the longer axis to the target, then the
  // shorter, then the rest.
  int ways[4] = {game::Directions::FORWARD, game::Directions::RIGHT, game::Directions::BACKWARD,
                 game::Directions::LEFT};
  if (target) {
    const engine::Vec3 d = target->GetTransform().Position() - p;
    const int alongX = d.x >= 0 ? game::Directions::RIGHT : game::Directions::LEFT;
    const int alongZ = d.z >= 0 ? game::Directions::FORWARD : game::Directions::BACKWARD;
    const bool xFirst = std::abs(d.x) > std::abs(d.z);
    ways[0] = xFirst ? alongX : alongZ;
    ways[1] = xFirst ? alongZ : alongX;
    ways[2] = (ways[1] + 180) % 360;
    ways[3] = (ways[0] + 180) % 360;
  }
  const bool stuck = now - lastMoveAt > kStuckAfter;
  const bool careless = GetScene().GetRandom().Value() >= kLookOutChance;
  // A stuck animal tries the ways in a fresh order, so it does not hit the same wall.
  const int offset = stuck ? GetScene().GetRandom().Range(0, 4) : 0;
  for (int i = 0; i < 4; ++i) {
    const int way = ways[(i + offset) % 4];
    if (!movement->IsOpen(way) || (!careless && Dangerous(p, way))) continue;
    if (way != movement->CurrentDirection() || stuck) Press(KeyFor(way));
    if (stuck) lastMoveAt = now;
    return;
  }
}

}  // namespace app
