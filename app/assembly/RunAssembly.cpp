// The run's part of the game scene: the event buses, the run's rules and lifecycle,
// the choice of world, the sound manager, and the soak tools that watch a run.

#include "app/assembly/GameScene.h"
#include "app/soak/AutoPlayer.h"
#include "app/soak/InvariantChecker.h"
#include "app/soak/RunLifecycleChecker.h"
#include "app/soak/ScreenRulesChecker.h"
#include "game/actors/EnemySpawner.h"
#include "game/actors/PlayerSpawner.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/GridWidths.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/presentation/AudioManager.h"
#include "game/run/GameManager.h"
#include "game/run/MainObjectsStatusScript.h"
#include "game/world/WorldManager.h"

namespace app {

namespace {

// Health is drawn as a bar of maxHealth parts and kept in a save's small counter.
constexpr int kMostHealth = 99;

}  // namespace

void GameScene::AddBuses() {
  // The two buses come first, so that every later component finds them when it
  // becomes active and registers its handlers.
  scene.CreateObject("EventManager").AddComponent<game::EventManager>();
  scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
  // Right after the buses: it must hear each record before anyone answers it.
  lifecycle = config.checkInvariants
                  ? &scene.CreateObject("RunLifecycleChecker").AddComponent<RunLifecycleChecker>()
                  : nullptr;
}

void GameScene::AddStatus(const Tunables& t) {
  auto& status = scene.CreateObject("MainObjectsStatus").AddComponent<game::MainObjectsStatusScript>();
  status.isAllSccriptsAreActive = t.Bool("MainObjectsStatusScript.isAllSccriptsAreActive");
}

void GameScene::AddAudioManager() {
  // Before anything that opens the game or starts a run, so that its sounds are heard.
  scene.CreateObject("AudioManager")
      .AddComponent<game::AudioManager>(*audioDevice, game::AudioManager::SoundsFor(soundClips));
}

void GameScene::AddRun(const Tunables& t) {
  // Objects whose editor-set values must be in place before they become active
  // (activation registers handlers and may start the run) are built inactive.
  engine::GameObject& gmObject = scene.CreateObject("GameManager", nullptr, false);
  auto& gm = gmObject.AddComponent<game::GameManager>();
  gm.initialhealth = t.Int("GameManager.initialhealth", 1, kMostHealth);
  gm.maxHealth = t.Int("GameManager.maxHealth", 1, kMostHealth);
  gm.bonusForSpecial3 = t.Int("GameManager.bonusForSpecial3", 1, 600);
  gm.comboPeriod = t.Float("GameManager.comboPeriod", 0.05f, 60);
  gm.defaultGridX = t.IntOf("GameManager.defaultGridX", game::kBuiltGridWidths);
  t.RequireNotAbove("GameManager.initialhealth", gm.initialhealth, "GameManager.maxHealth", gm.maxHealth);
  gm.erasePlayLaterData = t.Bool("GameManager.erasePlayLaterData");
  gm.eraseScoreData = t.Bool("GameManager.eraseScoreData");
  gmObject.SetActive(true);
  gameManager = &gm;

  engine::GameObject& wmObject = scene.CreateObject("WorldManager", nullptr, false);
  auto& wm = wmObject.AddComponent<game::WorldManager>();
  wm.worlds = content->Worlds();
  wm.startFrom = t.Int("WorldManager.startFrom", 0, static_cast<int>(wm.worlds.size()) - 1);
  wm.buildNewWorldAfterSecs = t.Float("WorldManager.buildNewWorldAfterSecs", 0, 60);
  wm.isPreviewMode = t.Bool("WorldManager.isPreviewMode");
  wm.noPlayLaterDataFound = t.Bool("WorldManager.noPlayLaterDataFound");
  wm.forcedWorldID = config.forcedWorldID;
  wm.forcedGridX = config.forcedGridX;
  wmObject.SetActive(true);
}

void GameScene::AddSoakTools() {
  if (config.checkInvariants) {
    auto& checker = scene.CreateObject("InvariantChecker")
                        .AddComponent<InvariantChecker>(*gameManager, *enemySpawner, *generator);
    checker.playerSpawner = playerSpawner;
    checker.specialPools.assign(collectablePools.begin() + 1, collectablePools.end());
  }
  if (config.autoplay) {
    scene.CreateObject("AutoPlayer")
        .AddComponent<AutoPlayer>(
            input, AutoPlayer::Sources{playerSpawner, collectablePools, &enemySpawner->spawnedEnemies,
                                       &game::UiUpdatedStaticValues::currentHealth, generator});
  }
}

void GameScene::AddScreenRules() {
  if (!config.checkInvariants || !uiManager) return;
  const game::PlayerSpawner* spawner = playerSpawner;
  scene.CreateObject("ScreenRulesChecker")
      .AddComponent<ScreenRulesChecker>(
          *uiManager, dialogScreen, *enemySpawner,
          [spawner]() -> const engine::GameObject* { return spawner ? spawner->ActivePlayer() : nullptr; },
          config.dataFolder);
}

}  // namespace app
