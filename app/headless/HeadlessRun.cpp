#include "app/headless/HeadlessRun.h"

#include <spdlog/spdlog.h>

#include "app/assembly/GameScene.h"
#include "app/headless/ScriptPlayer.h"
#include "engine/render/NullRenderer.h"

namespace app {

void RunHeadless(GameScene& game, ScriptPlayer& player, double limit, float frameDt) {
  engine::Scene& scene = game.Scene();
  engine::NullRenderer renderer;
  scene.AddPhaseHook(engine::FramePhase::Render, [&] {
    renderer.Render(scene, game.Input().Screen().width, game.Input().Screen().height);
  });
  while (player.KeepsRunning(limit) && !scene.QuitRequested()) {
    game.RunFrame(frameDt);
    if (const std::string shot = player.TakeShotRequest(); !shot.empty())
      spdlog::warn("No window in a headless run: the screenshot {} is not taken", shot);
  }
}

}  // namespace app
