#include "app/window/WindowedRun.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/assembly/GameScene.h"
#include "app/headless/RendererCapture.h"
#include "app/headless/ScriptPlayer.h"
#include "app/window/FramePacer.h"
#include "app/window/FrameStats.h"
#include "app/window/WindowContent.h"
#include "engine/render/ImageFile.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/RenderTexture.h"
#include "engine/render_gl/GlRenderTexture.h"
#include "engine/render_gl/GlRenderer.h"
#include "engine/sdl/Window.h"
#include "engine/ui_gl/GlUiRenderer.h"

namespace app {

namespace {

// The worlds screen's pictures, data/ui/worlds/<id>.png, made by tools/world-pictures:
// decoded on a thread of their own while the window opens and the first frame is drawn,
// and uploaded once that frame is shown (nothing can open the worlds screen that early),
// so they hold back neither the first frame nor a quit right after it. A missing or
// broken one is logged and leaves its world without a picture.
class WorldPictures {
 public:
  WorldPictures(const std::filesystem::path& folder, std::vector<std::string> ids)
      : decoding(std::async(std::launch::async, [this, folder, ids = std::move(ids)] {
          std::vector<Decoded> decoded;
          for (const std::string& id : ids) {
            if (stop) break;
            Decoded d{.id = id};
            d.picture = engine::LoadPng(folder / (id + ".png"), d.problem);
            decoded.push_back(std::move(d));
          }
          return decoded;
        })) {}
  // A run that ends before the upload stops the decoding after the picture at hand.
  ~WorldPictures() {
    stop = true;
    if (decoding.valid()) decoding.wait();
  }
  WorldPictures(const WorldPictures&) = delete;
  WorldPictures& operator=(const WorldPictures&) = delete;

  // Waits for the decoding and makes a texture of each picture (in the ids' order; null
  // where there is none). Once, with the context current.
  std::vector<std::unique_ptr<engine::RenderTexture>> Upload() {
    std::vector<std::unique_ptr<engine::RenderTexture>> pictures;
    for (Decoded& d : decoding.get()) {
      auto texture =
          std::make_unique<engine::RenderTexture>(1, 1, std::make_unique<engine::GlRenderTexture>());
      if (d.picture.Empty() || !texture->Upload(d.picture)) {
        spdlog::warn("No picture for the world {}: {}", d.id,
                     d.problem.empty() ? "it could not be uploaded" : d.problem);
        texture.reset();
      }
      pictures.push_back(std::move(texture));
    }
    return pictures;
  }

 private:
  struct Decoded {
    std::string id;
    engine::Bitmap picture;
    std::string problem;
  };
  std::atomic<bool> stop = false;
  std::future<std::vector<Decoded>> decoding;
};

// The frames of a run, with every GL object they need; those go as this returns, while
// the context is still current.
void RunFrames(engine::Window& window, GameScene& game, const WindowSetup& options, ScriptPlayer& player,
               double limit, WindowContent& content, WorldPictures& worldPictureFiles) {
  const auto windowOpen = std::chrono::steady_clock::now();
  engine::MeshLibrary meshes;
  content.TakeMeshes(meshes);
  engine::GlRenderer renderer(meshes);
  engine::Scene& scene = game.Scene();
  // The radar's picture lives as long as the context; the radar camera draws into it.
  engine::RenderTexture radarPicture(256, 540);
  game.SetRadarPicture(&radarPicture);
  std::vector<std::unique_ptr<engine::RenderTexture>> worldPictures;
  // The dialog uploads the screenshot it previews itself, so the texture is GL-backed from the start.
  engine::RenderTexture dialogPreview(1, 1, std::make_unique<engine::GlRenderTexture>());
  game.SetDialogPreviewTexture(&dialogPreview);
  FrameStats stats;
  engine::GlUiRenderer ui(content.TakeUi());
  // The world at the resolution the quality setting chose, stretched over the window.
  engine::Display& display = game.Display();
  engine::RenderTexture worldPicture(1, 1);
  scene.AddPhaseHook(engine::FramePhase::Render, [&] {
    const auto start = FrameStats::ThreadCpu();
    const engine::PixelSize drawable{window.DrawableWidth(), window.DrawableHeight()};
    const engine::PixelSize size = display.RenderSize(drawable);
    if (size == drawable) {
      renderer.SetScreenTarget(nullptr);
    } else {
      worldPicture.SetSize(size.width, size.height);
      renderer.SetScreenTarget(&worldPicture);
    }
    renderer.Render(scene, window.DrawableWidth(), window.DrawableHeight());
    ui.Render(scene, window.DrawableWidth(), window.DrawableHeight());
    stats.render += FrameStats::ThreadCpu() - start;
  });
  RendererCapture capture(renderer, {});
  game.SetScreenCapture(&capture);
  FramePacer pacer;
  auto last = std::chrono::steady_clock::now();
  const auto first = last;
  int swapInterval = -1;  // as the window was made, until the game asks
  auto firstDrawn = last;
  engine::Input ignoredInput;  // a replay's window: its events are not the game's
  while (player.KeepsRunning(limit) && !scene.QuitRequested()) {
    const engine::WindowEvents events = window.PumpEvents(options.windowInput ? game.Input() : ignoredInput);
    if (events.quitRequested) break;
    // A run of fixed frame times makes the same frames every time; the desktop giving
    // focus to another window must not pause it then.
    if (events.focusLost && options.windowInput && options.fixedFrameDt <= 0) game.PauseForFocusLoss();
    const auto now = std::chrono::steady_clock::now();
    float dt =
        options.fixedFrameDt > 0 ? options.fixedFrameDt : std::chrono::duration<float>(now - last).count();
    // The home screen's world is built in the first physics step: the first frame
    // carries one, so it is never drawn without its world.
    if (stats.frames == 0) dt = std::max(dt, scene.GetTime().FixedDeltaTime());
    last = now;
    if (options.frameTime) {
      const std::optional<float> step = options.frameTime(dt);
      if (!step) break;
      dt = *step;
    }
    const auto renderBefore = stats.render;
    const auto cpuBefore = FrameStats::ThreadCpu();
    game.RunFrame(dt);
    stats.logic += (FrameStats::ThreadCpu() - cpuBefore) - (stats.render - renderBefore);
    const bool worldOnly = player.ShotIsWorldOnly();
    if (stats.frames == 0) firstDrawn = std::chrono::steady_clock::now();
    if (const std::string shot = player.TakeShotRequest(); !shot.empty()) {
      // The world alone: the frame drawn again without the screens over it.
      if (worldOnly) renderer.Render(scene, window.DrawableWidth(), window.DrawableHeight());
      if (engine::SavePng(renderer.CaptureToImage(), shot)) {
        spdlog::info("Screenshot saved to {}", shot);
      } else {
        spdlog::error("Could not save the screenshot {}", shot);
      }
    }
    if (display.vSyncCount != swapInterval) {
      swapInterval = display.vSyncCount;
      window.SetSwapInterval(swapInterval);
    }
    const auto presentStart = std::chrono::steady_clock::now();
    if (stats.frames == 0) window.Show();
    window.Present();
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
    // A run that is over ends here, without waiting out the frame or loading more.
    if (!player.KeepsRunning(limit) || scene.QuitRequested()) break;
    if (stats.frames == 1) {
      worldPictures = worldPictureFiles.Upload();
      std::vector<engine::RenderTexture*> pointers;
      for (const auto& picture : worldPictures) pointers.push_back(picture.get());
      game.SetWorldPictures(pointers);
    }
    // Without vertical sync the frame rate is kept by waiting out each frame's share.
    if (display.vSyncCount == 0) pacer.WaitForNextFrame(display.targetFrameRate);
  }
  stats.wall = std::chrono::steady_clock::now() - first;
  if (options.frameStats) stats.Log(renderer.Stats());
  game.SetRadarPicture(nullptr);
  game.SetWorldPictures({});
  game.SetDialogPreviewTexture(nullptr);
  game.SetScreenCapture(nullptr);
  renderer.SetScreenTarget(nullptr);
}

}  // namespace

int RunWindowed(GameScene& game, const WindowSetup& options, ScriptPlayer& player, double limit,
                WindowContent& content) {
  WorldPictures worldPictureFiles(options.content / "ui" / "worlds", game.WorldPictureIds());
  std::unique_ptr<engine::Window> window;
  try {
    window = content.TakeWindow();
  } catch (const std::exception& e) {
    std::cerr << "fernhollow: cannot open a window: " << e.what()
              << "; run with --headless to play without one\n";
    return kNoWindowExit;
  }
  RunFrames(*window, game, options, player, limit, content, worldPictureFiles);
  // The window and its context stay until the process ends (the app ends with
  // engine::EndProcess).
  engine::Window::KeepUntilExit(std::move(window));
  return 0;
}

}  // namespace app
