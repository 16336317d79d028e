#pragma once
// The game's content as a scene editor would hold it: materials, the ground block,
// the player, enemy, environment, special and collectable templates of every world,
// and the WorldData records that point to them. Read from data/worlds.toml and the
// editor-set values of data/tunables.toml; owns the materials and records for the
// app's lifetime (templates belong to the scene).

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/content/Tunables.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Material.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/WorldData.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace app {

// The physics layers of the scene. Obstacles are on the game's obstacle layer; the
// others only need to differ.
struct Layers {
  int ground = 8;
  int player = 9;
  int enemy = 10;
  int obstacle = game::Constants::Layers::OBSTACLE;
  int collectable = 12;
  int nothing = 13;  // no object is on it: a camera that draws only it draws no objects

  [[nodiscard]] engine::LayerMask Walkable() const noexcept {
    return engine::LayerMask::Of(ground) | engine::LayerMask::Of(obstacle);
  }
  [[nodiscard]] engine::LayerMask WithEnemies() const noexcept {
    return Walkable() | engine::LayerMask::Of(enemy);
  }
};

// The heights the scene puts things at, which a tower's box must fit between.
struct ObstacleHeights {
  float placedAtY = 0;                 // where the generator stands environment objects
  std::vector<float> blockElevations;  // the heights a ground block may be raised to
  float playerY = 0;                   // where the animal spawns (it moves only sideways)
  float enemyY = 0;                    // where enemies are placed
};

class WorldContent {
 public:
  // Builds everything in the scene; an error message names what is wrong in the file.
  [[nodiscard]] static std::variant<WorldContent, std::string> Load(const std::filesystem::path& file,
                                                                    engine::Scene& scene,
                                                                    const Tunables& tunables);

  // Gives every environment object a box over its whole grid cell that the probes
  // land on: from the lowest block top up to just under the lowest probe origin of its
  // world. An error when the probes start too low to pass over any tower.
  [[nodiscard]] std::optional<std::string> FitObstacles(const ObstacleHeights& heights);

  [[nodiscard]] std::vector<game::WorldData>& Worlds() noexcept { return worlds; }
  [[nodiscard]] const game::WorldData* Find(std::string_view worldID) const noexcept;
  [[nodiscard]] const Layers& GetLayers() const noexcept { return layers; }

  engine::GameObject* groundBlock = nullptr;  // the tile template
  engine::GameObject* carrot = nullptr;       // normal collectable
  engine::GameObject* special[4] = {};        // timed kinds 2..5, by kind - 2
  engine::GameObject* shield = nullptr;       // the protective effect over an invulnerable animal

 private:
  const engine::Material* Colour(const std::string& hex);

  Layers layers;
  std::deque<engine::Material> materials;  // stable addresses: records and renderers point here
  std::vector<game::WorldData> worlds;
};

}  // namespace app
