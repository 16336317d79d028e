/*
 * Runs the game frame by frame without a window: a hook on the render phase draws through a null
 * renderer, and the loop stops when the script player is done, a quit is requested or the step
 * source runs dry.
 */
#include "app/headless/HeadlessRun.h"

#include <spdlog/spdlog.h>

#include "app/assembly/GameScene.h"
#include "app/headless/RendererCapture.h"
#include "app/headless/ScriptPlayer.h"
#include "engine/render/NullRenderer.h"

namespace app {

void RunHeadless(GameScene& game, ScriptPlayer& player, double limit, float frameDt,
                 const std::function<std::optional<float>()>& nextDt) {
  engine::Scene& scene = game.Scene();
  engine::NullRenderer renderer;
  scene.AddPhaseHook(engine::FramePhase::Render, [&] {
    renderer.Render(scene, game.Input().Screen().width, game.Input().Screen().height);
  });
  // The game's own screenshots are plain pictures here, so their flow plays as in a window.
  RendererCapture capture(renderer, [&game] {
    return std::pair{game.Input().Screen().width, game.Input().Screen().height};
  });
  game.SetScreenCapture(&capture);
  while (player.KeepsRunning(limit) && !scene.QuitRequested()) {
    float dt = frameDt;
    if (nextDt) {
      // An empty step ends the run before the frame is played.
      const std::optional<float> step = nextDt();
      if (!step) break;
      dt = *step;
    }
    game.RunFrame(dt);
    if (const std::string shot = player.TakeShotRequest(); !shot.empty())
      spdlog::warn("No window in a headless run: the screenshot {} is not taken", shot);
  }
  // The capture is local, so the game must drop its address before it goes away.
  game.SetScreenCapture(nullptr);
}

}  // namespace app
