/*
 * Keeps one fact, whether a run is in play, from the start, game over and go-home records, and
 * measures the other events against it. Hits, revivals and spawns that arrive while it is false
 * are reported at once, one line each. LateUpdate looks for states that outlast a run, and for
 * several screens on show whether or not a run is in play.
 */
#include "app/soak/RunLifecycleChecker.h"

#include <spdlog/spdlog.h>

#include <string>

#include "engine/runtime/GameObject.h"
#include "game/actors/PlayerSpawner.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/ui/UIManager.h"

namespace app {

void RunLifecycleChecker::OnEnable() {
  if (isAlreadyRegistered) return;
  auto* bus = game::EventManager::GetEventManager();
  auto* ui = game::UIEventManager::GetUIEventManager();
  // Both buses are needed: the UI bus moves the flag and the other brings the events judged by it.
  // With either missing nothing is registered, and a later enabling tries again.
  if (!bus || !ui) return;
  isAlreadyRegistered = true;
  ui->RegisterListener<&RunLifecycleChecker::OnRunStarts>(this);
  ui->RegisterListener<&RunLifecycleChecker::OnGameOver>(this);
  ui->RegisterListener<&RunLifecycleChecker::OnGoToHome>(this);
  bus->RegisterListener<&RunLifecycleChecker::OnEnemyHit>(this);
  bus->RegisterListener<&RunLifecycleChecker::OnContinuePlaying>(this);
  bus->RegisterListener<&RunLifecycleChecker::OnSpawnPlayer>(this);
}

// Only this record sets the flag, so a spawn fired ahead of it at the start of a run would be
// reported.
void RunLifecycleChecker::OnRunStarts(const game::StartGameOrLoadGame&) { isRunInPlay = true; }
void RunLifecycleChecker::OnGameOver(const game::GameOverUI&) { isRunInPlay = false; }
// Every GoToHome ends the run, also the one the screen stack ignores.
void RunLifecycleChecker::OnGoToHome(const game::GoToHome&) { isRunInPlay = false; }

void RunLifecycleChecker::OnEnemyHit(const game::EnemyHit&) {
  if (!isRunInPlay) AfterTheRun("an enemy hit");
}

void RunLifecycleChecker::OnContinuePlaying(const game::ContinuePlaying&) {
  if (!isRunInPlay) AfterTheRun("a revival");
}

void RunLifecycleChecker::OnSpawnPlayer(const game::SpawnPlayer&) {
  if (!isRunInPlay) AfterTheRun("a player spawn");
}

void RunLifecycleChecker::AfterTheRun(std::string_view what) const {
  spdlog::error("Invariant broken: {} with no run in play (after a game over or going home)", what);
}

void RunLifecycleChecker::LateUpdate() {
  // A missing spawner and a missing animal both end as null, which counts as nothing on the field.
  const engine::GameObject* animal = spawner ? spawner->ActivePlayer() : nullptr;
  const bool animalOnField = !isRunInPlay && animal && animal->ActiveInHierarchy();
  if (animalOnField && !isAnimalReported) AfterTheRun("an animal on the field");
  // Stored each frame, broken or not, so the report marks a beginning: broken, broken, fine,
  // broken gives two lines.
  isAnimalReported = animalOnField;

  bool specialOnShow = false;
  // The pools share one result, so a second special that appears while the first is still on show
  // adds no line. A run starting makes the result false and arms the report again.
  for (const auto* pool : specialPools)
    for (const engine::GameObject* special : *pool)
      specialOnShow = specialOnShow || (!isRunInPlay && special->ActiveInHierarchy());
  if (specialOnShow && !isSpecialReported) AfterTheRun("a special collectable on show");
  isSpecialReported = specialOnShow;

  // This check stands last because the return skips all that follows it.
  if (!screens) return;
  std::string shown;
  int count = 0;
  for (std::size_t id = 0; id < screens->allScreens.size(); ++id) {
    const engine::GameObject* screen = screens->allScreens[id];
    if (!screen || !screen->ActiveInHierarchy()) continue;
    // The increment counts the screen and also places the comma: the first id gets none, so ids 2
    // and 5 read "2,5".
    shown += (count++ ? "," : "") + std::to_string(id);
  }
  if (count > 1 && !isScreensReported) spdlog::error("Invariant broken: screens {} on show at once", shown);
  isScreensReported = count > 1;
}

}  // namespace app
