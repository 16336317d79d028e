// The shipped worlds are readable: the ground stands off the sky around it, and every
// animal, the player's and the enemies', stands off every shade of its ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "app/content/Tunables.h"
#include "app/content/WorldContent.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VoxelModel.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"

namespace {

const std::string kData = std::string(FH_SOURCE_DIR) + "/data";

// CIE 1976 colour difference on the L*a*b* scale: about 2.3 is the smallest step an eye
// tells apart; white fur on white snow is under 6, an orange fox on green grass over 40.
float DeltaE(engine::Color x, engine::Color y) {
  const auto lab = [](engine::Color c) {
    const auto linear = [](float v) {
      return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    const float r = linear(c.r), g = linear(c.g), b = linear(c.b);
    const float X = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float Y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float Z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    const auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    return std::tuple{116 * f(Y) - 16, 500 * (f(X) - f(Y)), 200 * (f(Y) - f(Z))};
  };
  const auto [l1, a1, b1] = lab(x);
  const auto [l2, a2, b2] = lab(y);
  return std::hypot(l1 - l2, a1 - a2, b1 - b2);
}

// The colour most of a model's voxels have: what reads from above as the animal's coat.
engine::Color CoatOf(const engine::GameObject& actor) {
  const auto* renderer = actor.GetComponent<engine::MeshRenderer>();
  EXPECT_TRUE(renderer) << actor.Name();
  if (!renderer) return engine::Color::Clear();
  std::string error;
  const auto model =
      engine::VoxelModel::LoadFile(engine::VoxelModel::FileFor(kData + "/models", renderer->Mesh()), error);
  EXPECT_TRUE(model) << error;
  if (!model) return engine::Color::Clear();
  std::map<int, int> count;
  for (int y = 0; y < model->Height(); ++y)
    for (int z = 0; z < model->Depth(); ++z)
      for (int x = 0; x < model->Width(); ++x)
        if (const int slot = model->SlotAt(x, y, z)) ++count[slot];
  int best = 0, bestCount = 0, bx = 0, by = 0, bz = 0;
  for (const auto& [slot, n] : count)
    if (n > bestCount) best = slot, bestCount = n;
  for (int y = 0; y < model->Height(); ++y)
    for (int z = 0; z < model->Depth(); ++z)
      for (int x = 0; x < model->Width(); ++x)
        if (model->SlotAt(x, y, z) == best) bx = x, by = y, bz = z;
  return model->ColorAt(bx, by, bz);
}

TEST(WorldColours, AnimalsStandOffTheirGroundAndTheGroundOffItsSky) {
  constexpr float kLeast = 10;  // well past "just visible": a glance must find the animal
  auto tunables = app::Tunables::Load(kData + "/tunables.toml");
  ASSERT_TRUE(std::holds_alternative<app::Tunables>(tunables)) << std::get<std::string>(tunables);
  engine::Scene scene;
  auto loaded = app::WorldContent::Load(kData + "/worlds.toml", scene, std::get<app::Tunables>(tunables));
  ASSERT_TRUE(std::holds_alternative<app::WorldContent>(loaded)) << std::get<std::string>(loaded);
  auto& content = std::get<app::WorldContent>(loaded);
  ASSERT_EQ(content.Worlds().size(), 13u);
  for (const game::WorldData& world : content.Worlds()) {
    SCOPED_TRACE(world.worldID);
    ASSERT_TRUE(world.backgroundMaterial && world.player);
    std::vector<const engine::GameObject*> animals{world.player};
    animals.insert(animals.end(), world.enemies.begin(), world.enemies.end());
    for (const engine::Material* ground : world.groundBlockMaterials) {
      EXPECT_GE(DeltaE(ground->color, world.backgroundMaterial->color), kLeast) << "ground " << ground->name;
      for (const engine::GameObject* animal : animals)
        EXPECT_GE(DeltaE(CoatOf(*animal), ground->color), kLeast) << animal->Name() << " on " << ground->name;
    }
  }
}

}  // namespace
