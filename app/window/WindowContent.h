#pragma once
// A window's first frame and what it needs: the window itself with its GL context, the
// system's GL driver linked in (PreloadGlDriver), every voxel model meshed, and the UI's
// draw list with its atlas (the fonts and pictures, baked or read from their cache). Made
// on threads of their own from the moment the app knows it will open a window, so the
// work runs while the main thread assembles the scene, which is most of a launch; the
// window path takes it when the scene is ready. The workers' log lines are held and logged
// by the main thread when the content is taken, so the log and the trace are only written
// from one thread, in the same order every launch.

#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "engine/platform/Log.h"
#include "engine/render/VoxelModelFolder.h"
#include "engine/sdl/Window.h"

namespace engine {
class MeshLibrary;
class Window;
class UiDrawList;
}  // namespace engine

namespace app {

class WindowContent {
 public:
  // The UI atlas's cache in the data folder.
  static constexpr const char* kAtlasCacheFile = "atlas.cache";

  // content: the data/ folder (models/, ui/pictures.toml); the atlas is cached in the
  // data folder. The window is opened on a thread of its own when the environment names
  // a display, and otherwise by TakeWindow (where a failure can quiet what the display
  // libraries print).
  WindowContent(const std::filesystem::path& content, const std::filesystem::path& dataFolder,
                engine::WindowOptions window);
  // Waits for work not taken, so no worker outlives what it reads, and logs what it said.
  ~WindowContent();
  WindowContent(const WindowContent&) = delete;
  WindowContent& operator=(const WindowContent&) = delete;

  // Waits for the window, logs what its opening said and makes its context current on
  // this thread; throws std::runtime_error with the reason when no window could be had.
  // Once, before the other Take calls.
  [[nodiscard]] std::unique_ptr<engine::Window> TakeWindow();
  // Waits for the models, logs what the workers said and registers every mesh. Once.
  void TakeMeshes(engine::MeshLibrary& meshes);
  // Waits for the UI's draw list. Once.
  [[nodiscard]] std::unique_ptr<engine::UiDrawList> TakeUi();

 private:
  struct Opened {
    std::unique_ptr<engine::Window> window;
    std::string problem;  // why there is none
    engine::HeldLogLines log;
  };
  struct Models {
    engine::VoxelModelFolder folder;
    engine::HeldLogLines log;
  };
  struct Ui {
    std::unique_ptr<engine::UiDrawList> drawList;
    engine::HeldLogLines log;
  };
  engine::WindowOptions windowOptions;
  std::future<Opened> window;
  std::future<void> driver;
  std::future<Models> models;
  std::future<Ui> ui;
};

}  // namespace app
