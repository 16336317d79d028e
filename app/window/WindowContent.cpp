#include "app/window/WindowContent.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <stdexcept>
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

WindowContent::WindowContent(const std::filesystem::path& content, const std::filesystem::path& dataFolder,
                             engine::WindowOptions windowOptions)
    : windowOptions(std::move(windowOptions)) {
  // First, as it takes longest: the display's connection, the driver's start and the
  // context. Nothing else in the process uses SDL's video meanwhile; the sound device
  // was opened before, as SDL's start of a subsystem is not safe from two threads.
  if (engine::Window::DisplayIsNamed())
    window = std::async(std::launch::async, [options = this->windowOptions] {
      Opened o;
      const engine::HoldLogLines hold(o.log);
      try {
        o.window = std::make_unique<engine::Window>(options);
        o.window->ReleaseContext();
      } catch (const std::exception& e) {
        o.window.reset();
        o.problem = e.what();
      }
      engine::Window::ForgetThisThread();
      return o;
    });
  // Linking the driver in takes as long: the window's context needs it.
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
    if (window.valid()) window.get().log.Release();
    if (driver.valid()) driver.get();
    if (models.valid()) models.get().log.Release();
    if (ui.valid()) ui.get().log.Release();
  } catch (const std::exception& e) {
    spdlog::error("Loading for the window failed: {}", e.what());
  }
}

std::unique_ptr<engine::Window> WindowContent::TakeWindow() {
  if (!window.valid()) return std::make_unique<engine::Window>(windowOptions);
  Opened o = window.get();
  o.log.Release();
  if (!o.window) throw std::runtime_error(o.problem);
  o.window->MakeContextCurrent();
  return std::move(o.window);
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
