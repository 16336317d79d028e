#include "app/window/WindowedRun.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>

#include "app/assembly/GameScene.h"
#include "app/headless/ScriptPlayer.h"
#include "app/window/FrameStats.h"
#include "app/window/WindowContent.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/ImageFile.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/RenderTexture.h"
#include "engine/sdl/Window.h"
#include "engine/ui_gl/GlUiRenderer.h"

namespace app {

int RunWindowed(GameScene& game, const WindowSetup& options, ScriptPlayer& player, double limit,
                WindowContent& content) {
  std::unique_ptr<engine::Window> window;
  try {
    window = std::make_unique<engine::Window>(engine::WindowOptions{.title = options.title,
                                                                    .width = options.width,
                                                                    .height = options.height,
                                                                    .fullscreen = options.fullscreen,
                                                                    .hidden = true});
  } catch (const std::exception& e) {
    std::cerr << "fernhollow: cannot open a window: " << e.what()
              << "; run with --headless to play without one\n";
    return kNoWindowExit;
  }
  const auto windowOpen = std::chrono::steady_clock::now();
  engine::MeshLibrary meshes;
  content.TakeMeshes(meshes);
  engine::GlRenderer renderer(meshes);
  engine::Scene& scene = game.Scene();
  // The radar's picture lives as long as the context; the radar camera draws into it.
  engine::RenderTexture radarPicture(256, 540);
  game.SetRadarPicture(&radarPicture);
  FrameStats stats;
  engine::GlUiRenderer ui(content.TakeUi());
  scene.AddPhaseHook(engine::FramePhase::Render, [&] {
    const auto start = FrameStats::ThreadCpu();
    renderer.Render(scene, window->DrawableWidth(), window->DrawableHeight());
    ui.Render(scene, window->DrawableWidth(), window->DrawableHeight());
    stats.render += FrameStats::ThreadCpu() - start;
  });
  auto last = std::chrono::steady_clock::now();
  const auto first = last;
  auto firstDrawn = last;
  while (player.KeepsRunning(limit) && !scene.QuitRequested()) {
    const engine::WindowEvents events = window->PumpEvents(game.Input());
    if (events.quitRequested) break;
    if (events.focusLost) game.PauseForFocusLoss();
    const auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    // The home screen's world is built in the first physics step: the first frame
    // carries one, so it is never drawn without its world.
    if (stats.frames == 0) dt = std::max(dt, scene.GetTime().FixedDeltaTime());
    last = now;
    const auto renderBefore = stats.render;
    const auto cpuBefore = FrameStats::ThreadCpu();
    game.RunFrame(dt);
    stats.logic += (FrameStats::ThreadCpu() - cpuBefore) - (stats.render - renderBefore);
    if (stats.frames == 0) firstDrawn = std::chrono::steady_clock::now();
    if (const std::string shot = player.TakeShotRequest(); !shot.empty()) {
      if (engine::SavePng(renderer.CaptureToImage(), shot)) {
        spdlog::info("Screenshot saved to {}", shot);
      } else {
        spdlog::error("Could not save the screenshot {}", shot);
      }
    }
    const auto presentStart = std::chrono::steady_clock::now();
    if (stats.frames == 0) window->Show();
    window->Present();
    stats.present += std::chrono::steady_clock::now() - presentStart;
    // bench/first_frame.sh reads this line's time against the launch.
    if (stats.frames == 0 && options.frameStats) {
      const auto since = [&](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - options.started).count();
      };
      spdlog::info(
          "First frame shown {:.1f} ms after main() began (window open at {:.1f} ms, renderers ready at "
          "{:.1f} ms, frame drawn at {:.1f} ms)",
          since(std::chrono::steady_clock::now()), since(windowOpen), since(first), since(firstDrawn));
    }
    ++stats.frames;
  }
  stats.wall = std::chrono::steady_clock::now() - first;
  if (options.frameStats) stats.Log(renderer.Stats());
  game.SetRadarPicture(nullptr);
  // The scene's GL objects go while the context lives.
  return 0;
}

}  // namespace app
