#pragma once
// What a window's first frame needs that needs no window: the system's GL driver linked
// in (PreloadGlDriver), every voxel model meshed, and the UI's draw list with its atlas
// (the fonts and pictures, baked or read from their cache). Made on threads of its own from the moment the
// app knows it will open a window, so the work runs while the scene is assembled and the window and its GL
// context open, which is most of a launch; the window path takes it once its context is ready. The workers'
// log lines are held and logged by the main thread when the content is taken, so the log and the trace are
// only written from one thread.

#include <filesystem>
#include <future>
#include <memory>

#include "engine/platform/Log.h"
#include "engine/render/VoxelModelFolder.h"

namespace engine {
class MeshLibrary;
class UiDrawList;
}  // namespace engine

namespace app {

class WindowContent {
 public:
  // The UI atlas's cache in the data folder.
  static constexpr const char* kAtlasCacheFile = "atlas.cache";

  // content: the data/ folder (models/, ui/pictures.toml); the atlas is cached in the
  // data folder.
  WindowContent(const std::filesystem::path& content, const std::filesystem::path& dataFolder);
  // Waits for work not taken, so no worker outlives what it reads, and logs what it said.
  ~WindowContent();
  WindowContent(const WindowContent&) = delete;
  WindowContent& operator=(const WindowContent&) = delete;

  // Waits for the models, logs what the workers said and registers every mesh. Once.
  void TakeMeshes(engine::MeshLibrary& meshes);
  // Waits for the UI's draw list. Once.
  [[nodiscard]] std::unique_ptr<engine::UiDrawList> TakeUi();

 private:
  struct Models {
    engine::VoxelModelFolder folder;
    engine::HeldLogLines log;
  };
  struct Ui {
    std::unique_ptr<engine::UiDrawList> drawList;
    engine::HeldLogLines log;
  };
  std::future<void> driver;
  std::future<Models> models;
  std::future<Ui> ui;
};

}  // namespace app
