#pragma once
// The game scene as a scene editor would lay it out: which objects, in which
// order, with which components and editor-set values. Building it in this order
// fixes the order in which components register on the buses, which the game's
// rules depend on (see the comments at each object).
//
// Owns the engine systems the scene's components share: input, tweens, stored
// settings.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "Tunables.h"
#include "engine/platform/Input.h"
#include "engine/platform/Settings.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "game/core/WorldData.h"

namespace app {

struct GameSceneConfig {
  std::uint64_t seed = 1;
  std::filesystem::path dataFolder;  // saves and settings
  std::filesystem::path content;     // data/
};

class GameScene {
 public:
  GameScene(const GameSceneConfig& config, const Tunables& tunables);
  ~GameScene();
  GameScene(const GameScene&) = delete;
  GameScene& operator=(const GameScene&) = delete;

  [[nodiscard]] engine::Scene& Scene() noexcept { return scene; }
  [[nodiscard]] engine::Input& Input() noexcept { return input; }
  [[nodiscard]] engine::Tweens& Tweens() noexcept { return tweens; }
  [[nodiscard]] engine::Settings& Settings() noexcept { return *settings; }
  // The world with this id, or null.
  [[nodiscard]] const game::WorldData* FindWorld(std::string_view worldID) const;

  // Feeders put this frame's input events in (the headless script, the window's
  // event pump); they run in the input step, before the events become the frame's state.
  void AddInputFeeder(std::function<void()> feeder) { feeders.push_back(std::move(feeder)); }
  void RunFrame(float unscaledDeltaTime) { scene.RunFrame(unscaledDeltaTime); }

 private:
  void Assemble(const Tunables& tunables);

  // Declared before the scene: components may use them until the scene is gone.
  engine::Input input;
  engine::Tweens tweens;
  std::unique_ptr<engine::Settings> settings;
  std::vector<std::function<void()>> feeders;
  std::vector<game::WorldData> worlds;
  engine::Scene scene;
};

}  // namespace app
