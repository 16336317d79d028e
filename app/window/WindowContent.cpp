#include "app/window/WindowContent.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <thread>

#include "engine/render/MeshLibrary.h"
#include "engine/sdl/GlDriverPreload.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui_gl/GlUiRenderer.h"

namespace app {

namespace {

// Meshing is the larger job; a few threads finish it well inside the time a window takes
// to open, and more would only crowd a small machine.
constexpr unsigned kMostModelThreads = 4;

}  // namespace

WindowContent::WindowContent(const std::filesystem::path& content, const std::filesystem::path& dataFolder) {
  // First, as it takes longest: the window waits for it as soon as the scene is assembled.
  driver = std::async(std::launch::async, [] { engine::PreloadGlDriver(); });
  const int threads =
      static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMostModelThreads));
  models = std::async(std::launch::async, [folder = content / "models", threads] {
    Models m;
    const engine::HoldLogLines hold(m.log);
    m.folder = engine::VoxelModelFolder::Load(folder, threads);
    return m;
  });
  ui = std::async(std::launch::async, [pictures = content / "ui" / "pictures.toml",
                                       cache = dataFolder / kAtlasCacheFile] {
    Ui u;
    const engine::HoldLogLines hold(u.log);
    u.drawList = std::make_unique<engine::UiDrawList>(pictures, engine::UiFonts::kDefaultFolder,
                                                      engine::GlUiRenderer::DrawListTextureName(), cache);
    return u;
  });
}

WindowContent::~WindowContent() {
  // What was never taken (the window did not open) still has its say in the log.
  try {
    if (driver.valid()) driver.get();
    if (models.valid()) models.get().log.Release();
    if (ui.valid()) ui.get().log.Release();
  } catch (const std::exception& e) {
    spdlog::error("Loading for the window failed: {}", e.what());
  }
}

void WindowContent::TakeMeshes(engine::MeshLibrary& meshes) {
  Models m = models.get();
  m.log.Release();
  for (const std::string& error : m.folder.errors) spdlog::error("{}", error);
  m.folder.AddTo(meshes);
}

std::unique_ptr<engine::UiDrawList> WindowContent::TakeUi() {
  Ui u = ui.get();
  u.log.Release();
  return std::move(u.drawList);
}

}  // namespace app
