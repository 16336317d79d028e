#include "GameScene.h"

#include <algorithm>

#include "game/core/EventManager.h"
#include "game/core/UIEventManager.h"
#include "game/core/WorldDetails.h"
#include "game/persistence/DataManager.h"
#include "game/run/GameManager.h"
#include "game/run/MainObjectsStatusScript.h"

namespace app {

GameScene::GameScene(const GameSceneConfig& config, const Tunables& tunables)
    : settings(std::make_unique<engine::Settings>(config.dataFolder / "settings.toml")), scene(config.seed) {
  game::DataManager::SetPersistentDataPath(config.dataFolder);
  // FIXME: the world content (templates, materials) comes with the world builder;
  // until then each catalogued world is known by its id alone.
  for (const auto& entry : game::Constants::WorldDetails::allWorldData)
    worlds.push_back(game::WorldData{.worldID = std::string(entry.worldID)});
  engine::Time& time = scene.GetTime();
  time.SetFixedDeltaTime(tunables.Float("Time.fixedDeltaTime", 0.02f));
  time.SetMaximumDeltaTime(tunables.Float("Time.maximumDeltaTime", 1.0f / 3.0f));

  scene.Provide(input);
  scene.Provide(tweens);
  scene.Provide(*settings);
  scene.AddPhaseHook(engine::FramePhase::Input, [this] {
    for (auto& feed : feeders) feed();
    input.BeginFrame();
  });
  scene.AddPhaseHook(engine::FramePhase::Tweens, [this] {
    const engine::Time& t = scene.GetTime();
    tweens.Update(t.DeltaTime(), t.UnscaledDeltaTime());
  });
  Assemble(tunables);
}

GameScene::~GameScene() = default;

const game::WorldData* GameScene::FindWorld(std::string_view worldID) const {
  for (const auto& w : worlds)
    if (w.worldID == worldID) return &w;
  return nullptr;
}

void GameScene::Assemble(const Tunables& t) {
  // The two buses come first, so that every later component finds them when it
  // becomes active and registers its handlers.
  scene.CreateObject("EventManager").AddComponent<game::EventManager>();
  scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();

  engine::GameObject& main = scene.CreateObject("MainObjectsStatus");
  main.AddComponent<game::MainObjectsStatusScript>().isAllSccriptsAreActive =
      t.Bool("MainObjectsStatusScript.isAllSccriptsAreActive", false);

  // Built inactive so that its editor-set values are in place when it becomes
  // active: activation registers its handlers and starts the first run.
  engine::GameObject& gameManagerObject = scene.CreateObject("GameManager", nullptr, false);
  auto& gm = gameManagerObject.AddComponent<game::GameManager>();
  gm.initialhealth = t.Int("GameManager.initialhealth", 3);
  gm.maxHealth = std::max(1, t.Int("GameManager.maxHealth", 5));
  gm.bonusForSpecial3 = t.Int("GameManager.bonusForSpecial3", 6);
  gm.comboPeriod = t.Float("GameManager.comboPeriod", 1.2f);
  gm.defaultGridX = t.Int("GameManager.defaultGridX", 6);
  gm.erasePlayLaterData = t.Bool("GameManager.erasePlayLaterData", false);
  gm.eraseScoreData = t.Bool("GameManager.eraseScoreData", false);
  gameManagerObject.SetActive(true);
}

}  // namespace app
