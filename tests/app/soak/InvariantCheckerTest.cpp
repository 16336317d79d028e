// The soak's rule checker: an object whose position is not finite is reported.
#include <gtest/gtest.h>

#include <limits>

#include "../../support/LogCapture.h"
#include "app/soak/InvariantChecker.h"
#include "engine/runtime/Scene.h"
#include "game/actors/EnemySpawner.h"
#include "game/run/GameManager.h"
#include "game/world/WorldGeneratorScript.h"

namespace {

TEST(InvariantChecker, AnObjectAtAPositionThatIsNotFiniteIsReported) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each bad value sits on a different axis, so a check that skips one axis fails. NaN needs its
  // own case because every ordered comparison with it is false, so a plain range test could miss
  // it.
  for (const engine::Vec3 bad :
       {engine::Vec3{nan, 0, 0}, engine::Vec3{0, inf, 0}, engine::Vec3{0, 0, -inf}}) {
    test_support::LogCapture log;
    engine::Scene scene{1};
    // The three objects the checker is given are created inactive: they are there to be referred
    // to, not to play.
    auto& run = scene.CreateObject("GameManager", nullptr, false).AddComponent<game::GameManager>();
    auto& enemies = scene.CreateObject("EnemySpawner", nullptr, false).AddComponent<game::EnemySpawner>();
    auto& generator =
        scene.CreateObject("WorldGenerator", nullptr, false).AddComponent<game::WorldGeneratorScript>();
    scene.CreateObject("InvariantChecker").AddComponent<app::InvariantChecker>(run, enemies, generator);
    scene.CreateObject("Fine").GetTransform().SetPosition({1, 2, 3});
    scene.RunFrame(0.02f);
    EXPECT_TRUE(log.Lines("error").empty()) << log.Text();

    scene.CreateObject("Lost").GetTransform().SetPosition(bad);
    // 30 frames of 0.02 s make 0.6 s, longer than the 0.5 s between looks, so at least one look
    // falls after the object is lost.
    for (int frame = 0; frame < 30; ++frame) scene.RunFrame(0.02f);  // the checker looks every 0.5 s
    const auto errors = log.Lines("error");
    ASSERT_EQ(errors.size(), 1u) << log.Text();
    // The count is 1, so the object at 1, 2, 3 is not included, and the message names the one to
    // look for.
    EXPECT_EQ(errors[0], "Invariant broken: 1 objects at a position that is not finite, among them Lost");
  }
}

}  // namespace
