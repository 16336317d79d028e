#include "GameScene.h"

#include "game/core/EventManager.h"
#include "game/core/UIEventManager.h"

namespace app {

GameScene::GameScene(const GameSceneConfig& config, const Tunables& tunables)
    : settings(std::make_unique<engine::Settings>(config.dataFolder / "settings.toml")), scene(config.seed) {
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

void GameScene::Assemble(const Tunables&) {
  // The two buses come first, so that every later component finds them when it
  // becomes active and registers its handlers.
  scene.CreateObject("EventManager").AddComponent<game::EventManager>();
  scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
}

}  // namespace app
