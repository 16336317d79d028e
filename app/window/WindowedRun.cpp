#include "app/window/WindowedRun.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <iostream>
#include <memory>

#include "app/assembly/GameScene.h"
#include "app/headless/RendererCapture.h"
#include "app/headless/ScriptPlayer.h"
#include "app/window/FramePacer.h"
#include "app/window/FrameStats.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/ImageFile.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/VoxelModel.h"
#include "engine/sdl/Window.h"
#include "engine/ui_gl/GlUiRenderer.h"

namespace app {

namespace {

// Registers every voxel model of data/models as the mesh of its name.
void LoadMeshes(const std::filesystem::path& folder, engine::MeshLibrary& meshes) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    const std::string_view ext = engine::VoxelModel::kFileExtension;
    if (file.size() <= ext.size() || !file.ends_with(ext)) continue;
    std::string error;
    if (auto model = engine::VoxelModel::LoadFile(entry.path(), error)) {
      meshes.Add(file.substr(0, file.size() - ext.size()), model->BuildMesh());
    } else {
      spdlog::error("{}", error);
    }
  }
}

// The worlds screen's pictures, data/ui/worlds/<id>.png, made by tools/world-pictures.
// A missing or broken one is logged and leaves its world without a picture.
std::vector<std::unique_ptr<engine::RenderTexture>> LoadWorldPictures(const std::filesystem::path& folder,
                                                                      const std::vector<std::string>& ids) {
  std::vector<std::unique_ptr<engine::RenderTexture>> pictures;
  for (const std::string& id : ids) {
    std::string problem;
    const engine::Bitmap picture = engine::LoadPng(folder / (id + ".png"), problem);
    auto texture = std::make_unique<engine::RenderTexture>(1, 1);
    if (picture.Empty() || !texture->Upload(picture)) {
      spdlog::warn("No picture for the world {}: {}", id,
                   problem.empty() ? "it could not be uploaded" : problem);
      texture.reset();
    }
    pictures.push_back(std::move(texture));
  }
  return pictures;
}

}  // namespace

int RunWindowed(GameScene& game, const WindowSetup& options, ScriptPlayer& player, double limit) {
  std::unique_ptr<engine::Window> window;
  try {
    window = std::make_unique<engine::Window>(engine::WindowOptions{.title = options.title,
                                                                    .width = options.width,
                                                                    .height = options.height,
                                                                    .fullscreen = options.fullscreen});
  } catch (const std::exception& e) {
    std::cerr << "fernhollow: cannot open a window: " << e.what()
              << "; run with --headless to play without one\n";
    return kNoWindowExit;
  }
  engine::MeshLibrary meshes;
  LoadMeshes(options.content / "models", meshes);
  engine::GlRenderer renderer(meshes);
  engine::Scene& scene = game.Scene();
  // The radar's picture lives as long as the context; the radar camera draws into it.
  engine::RenderTexture radarPicture(256, 540);
  game.SetRadarPicture(&radarPicture);
  const auto worldPictures = LoadWorldPictures(options.content / "ui" / "worlds", game.WorldPictureIds());
  std::vector<engine::RenderTexture*> worldPicturePointers;
  for (const auto& picture : worldPictures) worldPicturePointers.push_back(picture.get());
  game.SetWorldPictures(worldPicturePointers);
  engine::RenderTexture dialogPreview(1, 1);
  game.SetDialogPreviewTexture(&dialogPreview);
  FrameStats stats;
  engine::GlUiRenderer ui(options.content / "ui" / "pictures.toml", engine::UiFonts::kDefaultFolder,
                          options.dataFolder / "atlas.cache");
  // The world at the resolution the quality setting chose, stretched over the window.
  engine::Display& display = game.Display();
  engine::RenderTexture worldPicture(1, 1);
  scene.AddPhaseHook(engine::FramePhase::Render, [&] {
    const auto start = FrameStats::ThreadCpu();
    const engine::PixelSize drawable{window->DrawableWidth(), window->DrawableHeight()};
    const engine::PixelSize size = display.RenderSize(drawable);
    if (size == drawable) {
      renderer.SetScreenTarget(nullptr);
    } else {
      worldPicture.SetSize(size.width, size.height);
      renderer.SetScreenTarget(&worldPicture);
    }
    renderer.Render(scene, window->DrawableWidth(), window->DrawableHeight());
    ui.Render(scene, window->DrawableWidth(), window->DrawableHeight());
    stats.render += FrameStats::ThreadCpu() - start;
  });
  RendererCapture capture(renderer, {});
  game.SetScreenCapture(&capture);
  FramePacer pacer;
  auto last = std::chrono::steady_clock::now();
  const auto first = last;
  int swapInterval = -1;  // as the window was made, until the game asks
  while (player.KeepsRunning(limit) && !scene.QuitRequested()) {
    const engine::WindowEvents events = window->PumpEvents(game.Input());
    if (events.quitRequested) break;
    if (events.focusLost) game.PauseForFocusLoss();
    const auto now = std::chrono::steady_clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    const auto renderBefore = stats.render;
    const auto cpuBefore = FrameStats::ThreadCpu();
    game.RunFrame(dt);
    stats.logic += (FrameStats::ThreadCpu() - cpuBefore) - (stats.render - renderBefore);
    const bool worldOnly = player.ShotIsWorldOnly();
    if (const std::string shot = player.TakeShotRequest(); !shot.empty()) {
      // The world alone: the frame drawn again without the screens over it.
      if (worldOnly) renderer.Render(scene, window->DrawableWidth(), window->DrawableHeight());
      if (engine::SavePng(renderer.CaptureToImage(), shot)) {
        spdlog::info("Screenshot saved to {}", shot);
      } else {
        spdlog::error("Could not save the screenshot {}", shot);
      }
    }
    if (display.vSyncCount != swapInterval) {
      swapInterval = display.vSyncCount;
      window->SetSwapInterval(swapInterval);
    }
    const auto presentStart = std::chrono::steady_clock::now();
    window->Present();
    stats.present += std::chrono::steady_clock::now() - presentStart;
    // Without vertical sync the frame rate is kept by waiting out each frame's share.
    if (display.vSyncCount == 0) pacer.WaitForNextFrame(display.targetFrameRate);
    ++stats.frames;
  }
  stats.wall = std::chrono::steady_clock::now() - first;
  if (options.frameStats) stats.Log(renderer.Stats());
  game.SetRadarPicture(nullptr);
  game.SetWorldPictures({});
  game.SetDialogPreviewTexture(nullptr);
  game.SetScreenCapture(nullptr);
  renderer.SetScreenTarget(nullptr);
  // The scene's GL objects go while the context lives.
  return 0;
}

}  // namespace app
