// The main camera of the assembled game, with the shipped content, at every window
// shape the game supports: the bot plays, and whenever the animal is on the field and
// the camera is not sweeping between areas, every corner of the animal's cell shows; a
// grid that fits the picture sits in its middle; and the old field is out of the
// picture when it is rebuilt after an area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../../support/TempFolder.h"
#include "app/assembly/GameScene.h"
#include "app/content/Tunables.h"
#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEvents.h"
#include "game/presentation/PlayerFollower.h"
#include "game/world/WorldGeneratorScript.h"

namespace {

struct Shape {
  int width, height;
};

// The rig's follower, found by the component.
game::PlayerFollower* FollowerOf(engine::Scene& scene) {
  game::PlayerFollower* found = nullptr;
  scene.ForEachObject([&](engine::GameObject& o) {
    if (auto* f = o.GetComponent<game::PlayerFollower>()) found = f;
  });
  return found;
}

struct Framing {
  int framesInPlay = 0;
  int framesOutOfView = 0;
  std::string firstMiss;
  double worstCentring = 0;  // pixels between the grid's middle and the picture's
  int areaRebuilds = 0;
  int rebuildsInView = 0;  // area rebuilds with part of the old field in the picture
};

Framing Play(Shape shape, int gridX, float seconds) {
  test_support::TempFolder folder;
  app::GameScene game({.seed = 7,
                       .dataFolder = folder.path,
                       .content = std::string(FH_SOURCE_DIR) + "/data",
                       .forcedGridX = gridX,
                       .autoplay = true});
  auto loaded = app::Tunables::Load(std::string(FH_SOURCE_DIR) + "/data/tunables.toml");
  EXPECT_TRUE(std::holds_alternative<app::Tunables>(loaded));
  EXPECT_EQ(game.Assemble(std::get<app::Tunables>(loaded)), std::nullopt);
  engine::Camera& camera = *game.MainCamera();
  game::PlayerFollower* follower = FollowerOf(game.Scene());
  EXPECT_NE(follower, nullptr);
  Framing f;
  if (!follower) return f;
  const float block = follower->blockSize;
  // The field must be out of the picture when it is rebuilt after an area: every corner
  // of its box (the towers included) to one side of the picture.
  game::EventManager::GetEventManager()->RegisterListener<game::PlatFormType>(
      &f, nullptr, [&](const game::PlatFormType&) {
        if (!follower->isLevelBeaten) return;
        ++f.areaRebuilds;
        int left = 0, right = 0;
        for (const float x : {-0.5f * block, (gridX - 0.5f) * block})
          for (const float z : {-0.5f * block, (game::WorldGeneratorScript::gridZ - 0.5f) * block})
            for (const float y : {0.0f, 3.5f}) {
              const engine::Vec3 p = camera.WorldToScreenPoint({x, y, z});
              left += p.x < 0;
              right += p.x > shape.width;
            }
        if (left < 8 && right < 8) ++f.rebuildsInView;
      });
  float lastRigX = 0;  // the rig at rest since the last frame frames the grid as it means to
  for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
    camera.SetPixelSize(shape.width, shape.height);
    game.RunFrame(1.0f / 60);
    engine::GameObject* animal = follower->player;
    if (!animal || animal == follower->dummyPlayerPlaceHolder || !animal->ActiveInHierarchy() ||
        follower->isLevelBeaten || follower->GetTransform().Parent()->Rotation() != engine::Quat::Identity())
      continue;
    ++f.framesInPlay;
    const engine::Vec3 at = animal->GetTransform().Position();
    for (const float dx : {-0.5f, 0.5f})
      for (const float dz : {-0.5f, 0.5f})
        for (const float y : {at.y - 0.3f, follower->framedTopY}) {
          const engine::Vec3 p = camera.WorldToScreenPoint({at.x + dx * block, y, at.z + dz * block});
          if (p.z > 0 && p.x >= 0 && p.x <= shape.width && p.y >= 0 && p.y <= shape.height) continue;
          if (f.framesOutOfView++ == 0)
            f.firstMiss = "frame " + std::to_string(frame) + ": animal at x " + std::to_string(at.x) + " z " +
                          std::to_string(at.z) + " draws at " + std::to_string(p.x) + "," +
                          std::to_string(p.y);
        }
    // The grid's front edge with the margin on both sides, as high as an animal: when it
    // is no wider than the picture, it sits in the middle.
    const float z = -0.5f * block, y = follower->framedTopY, m = follower->framingMargin;
    const float left = camera.WorldToScreenPoint({-0.5f * block - m, y, z}).x;
    const float right = camera.WorldToScreenPoint({(gridX - 0.5f) * block + m, y, z}).x;
    const float rigX = follower->GetTransform().Position().x;
    if (rigX == lastRigX && right - left <= shape.width)
      f.worstCentring = std::max(f.worstCentring, std::abs((left + right) * 0.5 - shape.width * 0.5));
    lastRigX = rigX;
  }
  return f;
}

TEST(CameraFraming, FramesTheAnimalAndTheGridAtEveryWindowShapeAndWidth) {
  // From a tall phone (9:19.5) through a phone (9:16) and a square to a wide desktop (16:9).
  const Shape shapes[] = {{1080, 2340}, {540, 960}, {800, 800}, {1280, 720}};
  int areaChanges = 0;
  for (const Shape shape : shapes)
    for (const int gridX : {6, 8, 10, 12, 16, 18, 20}) {
      const Framing f = Play(shape, gridX, 40);
      const std::string where = std::to_string(shape.width) + "x" + std::to_string(shape.height) + " width " +
                                std::to_string(gridX);
      EXPECT_GT(f.framesInPlay, 600) << where << ": the bot played";
      EXPECT_EQ(f.framesOutOfView, 0) << where << ": " << f.firstMiss;
      EXPECT_LT(f.worstCentring, 2.0) << where << ": a grid that fits the picture is centred";
      EXPECT_EQ(f.rebuildsInView, 0) << where << ": of " << f.areaRebuilds << " area changes";
      areaChanges += f.areaRebuilds;
    }
  EXPECT_GT(areaChanges, 0) << "the bot completed areas, so the rebuilds were looked at";
}

}  // namespace
