/*
 * Asks for a new run on a key press or a finished touch, using flags that the event handlers set
 * and the per-frame update reads. A request goes out after a PlatFormType event has arrived, while
 * no run is on and the wait after a game over has passed.
 */
#include "QuickStart.h"

#include <spdlog/spdlog.h>

#include "engine/runtime/Scene.h"
#include "game/core/EventManager.h"
#include "game/core/UIEventManager.h"

namespace app {

void QuickStart::OnEnable() {
  // The flag is set after both managers are found, so an enable that comes too early registers
  // nothing and a later one can try again.
  if (isAlreadyRegistered) return;
  auto* bus = game::EventManager::GetEventManager();
  auto* ui = game::UIEventManager::GetUIEventManager();
  if (!bus || !ui) return;
  isAlreadyRegistered = true;
  bus->RegisterListener<&QuickStart::OnPlatFormType>(this);
  bus->RegisterListener<&QuickStart::OnStarted>(this);
  ui->RegisterListener<&QuickStart::OnGameOver>(this);
}

void QuickStart::OnPlatFormType(const game::PlatFormType&) {
  if (!worldOnShow) spdlog::info("Press Space or tap to start");
  worldOnShow = true;
}

void QuickStart::OnStarted(const game::StartOrLoadGameFromGameManager&) { inRun = true; }

void QuickStart::OnGameOver(const game::GameOverUI& record) {
  inRun = false;
  afterGameOver = true;
  // A game over at time 10.0 makes Update ignore presses until 11.5.
  readyAt = GetScene().GetTime().Now() + 1.5;
  spdlog::info("Game over: {} points (best {}). Press Space or tap to play again", record.score, record.highScore);
}

void QuickStart::Update() {
  if (inRun || !worldOnShow || GetScene().GetTime().Now() < readyAt) return;
  bool pressed = input.GetKeyDown(engine::Key::Space) || input.GetKeyDown(engine::Key::Enter);
  for (const engine::Touch& t : input.Touches()) pressed |= t.phase == engine::TouchPhase::Ended;
  if (!pressed) return;
  if (auto* ui = game::UIEventManager::GetUIEventManager())
    ui->FireEvent(game::StartGameOrLoadGame{.isLoadGame = false, .isGameOver = afterGameOver});
}

}  // namespace app
