// The world's part of the game scene: the backdrop, the grid's generator, the sun and
// the weather.

#include <algorithm>

#include "app/assembly/GameScene.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/constants/GridWidths.h"
#include "game/world/WorldGeneratorScript.h"

namespace app {

void GameScene::AddWorld(const Tunables& t) {
  engine::GameObject& backdrop = scene.CreateObject("Backdrop");
  backdrop.AddComponent<engine::MeshRenderer>("backdrop", nullptr);
  engine::GameObject& generatorObject = scene.CreateObject("WorldGenerator", nullptr, false);
  generator = &generatorObject.AddComponent<game::WorldGeneratorScript>();
  generator->tileTemplate = content->groundBlock;
  generator->backdrop = &backdrop;
  generator->patternArrayMultiplier = t.Int("WorldGeneratorScript.patternArrayMultiplier", 0, 4);
  generator->gridX = t.Int("WorldGeneratorScript.gridX", 0, game::kBuiltGridWidths.back());
  t.Require(generator->gridX == 0 ||
                std::ranges::find(game::kBuiltGridWidths, generator->gridX) != game::kBuiltGridWidths.end(),
            "WorldGeneratorScript.gridX must be 0 (set by the first build) or a width the game builds");
  generator->TreePosY = t.Float("WorldGeneratorScript.TreePosY", -50, 50);
  generator->gridOrigin = t.Vec3("WorldGeneratorScript.gridOrigin");
  generator->groundBlockMinimalElevationList =
      t.Floats("WorldGeneratorScript.groundBlockMinimalElevationList", 0, 1);
  generatorObject.SetActive(true);
}

std::optional<std::string> GameScene::AddWeather(const Tunables& t) {
  // The view begins with a sun (the camera rig follows, AddCameraRig).
  engine::GameObject& sun = scene.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({50, -30, 0});
  auto& sunLight = sun.AddComponent<engine::Light>();
  sunLight.intensity = t.Float("Light.intensity", 0, 10);
  // Weather and effects: the particle manager hears a build before the climate manager.
  auto climateLoaded = ClimateContent::Load(config.content / "climate.toml", scene);
  if (auto* error = std::get_if<std::string>(&climateLoaded)) return *error;
  climate.emplace(std::get<ClimateContent>(std::move(climateLoaded)));
  // The glow and the sandstorms are laid out on the ground blocks' spacing (the
  // generator's: twice the block's scale).
  AddClimate(scene, t, *climate, sunLight, 2 * content->groundBlock->GetTransform().LocalScale().x);
  return std::nullopt;
}

}  // namespace app
