#pragma once
// The weather's content as a scene editor would hold it: the particle templates of the
// climates, the pick-up bursts and the death puff, their materials, the world lists and
// the sun's angles. Read from data/climate.toml; the templates belong to the scene, the
// materials to this object, which must outlive every effect that uses them (keep it
// beside the world content for the app's lifetime).
//
// AddClimate then builds the weather's objects in the scene: a thunder light (a flash,
// kept dark and inactive), the ParticleManager and the ClimateManager, with their
// editor-set numbers from data/tunables.toml.

#include <deque>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "app/content/Tunables.h"
#include "engine/render/Material.h"
#include "engine/runtime/Math.h"

namespace engine {
class GameObject;
class Light;
class Scene;
}  // namespace engine

namespace app {

class ClimateContent {
 public:
  // Builds the templates in the scene; an error message names what is wrong in the file.
  [[nodiscard]] static std::variant<ClimateContent, std::string> Load(const std::filesystem::path& file,
                                                                      engine::Scene& scene);

  // Which worlds have which climate, by world id.
  std::vector<std::string> rainUnsupportedWorlds;
  std::vector<std::string> winterSupportedWorlds;
  std::vector<std::string> glowSupportedWorlds;
  std::vector<std::string> fogUnsupportedWorlds;
  std::vector<std::string> sandStormSupportedWorlds;
  std::vector<engine::Vec3> mainLightRotations;  // Euler degrees; the first is the worlds browser's
  engine::Color thunderColor = engine::Color::White();

  // Templates, each an object with a ParticleSystem.
  engine::GameObject* rain = nullptr;
  engine::GameObject* snow = nullptr;
  engine::GameObject* leaf = nullptr;
  engine::GameObject* fog = nullptr;
  engine::GameObject* sandStorm1 = nullptr;
  engine::GameObject* sandStorm2 = nullptr;
  engine::GameObject* playerDeath = nullptr;
  engine::GameObject* pickUps[5] = {};  // the normal collectable, then kinds 2..5

  // By world, in the order the particle manager indexes them.
  std::vector<const engine::Material*> playerDeathMaterials;
  std::vector<const engine::Material*> leafMaterials;

 private:
  std::deque<engine::Material> materials;  // stable addresses: particle systems point here
};

// Creates the thunder light, the ParticleManager and the ClimateManager (lighting with
// `sun`), in that order, after the event buses exist: the particle manager must hear a
// build first (see the .cpp). `cellSpacing` is the grid's: world units between columns.
void AddClimate(engine::Scene& scene, const Tunables& tunables, const ClimateContent& content,
                engine::Light& sun, float cellSpacing);

}  // namespace app
