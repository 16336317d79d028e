// The player animal on a small grid: steering, stopping at edges and obstacles,
// enemy hits, spawns, revivals and invulnerability.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/Scene.h"
#include "game/actors/PlayerMovement.h"
#include "game/actors/PlayerSpawner.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsScreens.h"

namespace {

using game::PlayerMovement;
using game::Constants::TouchDirections;

constexpr int kGround = 8, kPlayer = 9, kEnemy = 10, kObstacle = 11;
// The two masks differ in the enemy bit alone. While probes use kInvulnerable they cannot see an
// enemy, which is how the animal is protected.
const engine::LayerMask kVulnerable =
    engine::LayerMask::Of(kGround) | engine::LayerMask::Of(kObstacle) | engine::LayerMask::Of(kEnemy);
const engine::LayerMask kInvulnerable = engine::LayerMask::Of(kGround) | engine::LayerMask::Of(kObstacle);

struct PlayerScene : ::testing::Test {
  engine::Scene scene{3};
  engine::Physics physics{scene};
  game::EventManager* bus = nullptr;
  game::UIEventManager* ui = nullptr;
  game::PlayerSpawner* spawner = nullptr;
  engine::GameObject* playerTemplate = nullptr;
  // The masks announced on the bus, oldest first, so back() is the one in force. It must not be
  // read before a mask has been announced.
  std::vector<std::int32_t> masks;
  int hits = 0;

  // The buses come first because the listeners below are registered on them. The spawner is built
  // last and switched on once its fields are set.
  PlayerScene() {
    bus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
    ui = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    bus->RegisterListener<game::UpdateLayerMask>(
        this, nullptr, [this](const game::UpdateLayerMask& r) { masks.push_back(r.LayerMask); });
    bus->RegisterListener<game::EnemyHit>(this, nullptr, [this](const game::EnemyHit&) { ++hits; });
    // A 5 x 5 grid of 2-unit blocks whose tops are at y = 0: x and z from -1 to 9.
    for (int x = 0; x < 5; ++x)
      for (int z = 0; z < 5; ++z) {
        engine::GameObject& block = scene.CreateObject("Block");
        block.SetLayer(kGround);
        // Blocks are centred on even coordinates: the last one sits at 8 and covers 7 to 9, and a
        // height of 1 centred at -0.5 puts the top at 0.
        block.GetTransform().SetPosition({x * 2.0f, -0.5f, z * 2.0f});
        block.AddComponent<engine::BoxCollider>(engine::Vec3{2, 1, 2});
      }
    playerTemplate = &scene.CreateTemplate("Squirrel");
    playerTemplate->SetLayer(kPlayer);
    playerTemplate->SetTag("Player");
    auto& movement = playerTemplate->AddComponent<PlayerMovement>();
    movement.speed = 0.1f;
    movement.doubleSpeed = 0.2f;
    movement.rayLegth = 3;
    movement.inVulnerableRayLayerMask = kInvulnerable;
    playerTemplate->AddComponent<engine::SphereCollider>().SetRadius(0.5f);

    // Created inactive so that the spawn position and both masks are in place before the component
    // is activated.
    engine::GameObject& s = scene.CreateObject("PlayerSpawner", nullptr, false);
    spawner = &s.AddComponent<game::PlayerSpawner>();
    spawner->playerSpawnPosition = {4, 0, 4};
    spawner->inVulnerableRayLayerMask = kInvulnerable;
    spawner->vulnerableRayLayerMask = kVulnerable;
    s.SetActive(true);
  }

  // Relies on the spawn happening inside FireEvent, as the new animal is dereferenced at once. The
  // returned reference is good until the next spawn, which destroys this animal.
  engine::GameObject& Spawn() {
    bus->FireEvent(game::SpawnPlayer{.player = playerTemplate});
    return *spawner->ActivePlayer();
  }
  // Looked up on each call, because a spawn replaces the animal and its component. Spawn must have
  // been called before.
  PlayerMovement& Movement() { return *spawner->ActivePlayer()->GetComponent<PlayerMovement>(); }
  // A step is 0.02 s, so 50 steps make one second; the step counts in the tests rest on this.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) scene.RunFrame(0.02f);
  }
  // The extra step lets a frame run with the new command before the caller checks the result.
  void Swipe(int direction) {
    bus->FireEvent(game::TouchRegistered{.touchDirection = direction});
    Steps(1);
  }
  engine::Vec3 Position() { return spawner->ActivePlayer()->GetTransform().Position(); }
  engine::GameObject& Enemy(engine::Vec3 at, float radius = 0.4f) {
    engine::GameObject& e = scene.CreateObject("Fox");
    e.SetTag("Enemy");
    e.SetLayer(kEnemy);
    e.GetTransform().SetPosition(at);
    e.AddComponent<engine::SphereCollider>().SetRadius(radius);
    return e;
  }
};

TEST_F(PlayerScene, RunsToTheGridsEdgeAndStopsThere) {
  Spawn();
  Steps(20);  // frozen until the first swipe (and past the input freeze)
  EXPECT_EQ(Position(), (engine::Vec3{4, 0, 4}));
  Swipe(TouchDirections::RIGHT);
  Steps(100);
  const float x = Position().x;
  // The last block is centred at 8 and ends at 9, so the animal must come to rest on its outer
  // half.
  EXPECT_GT(x, 8.0f);
  EXPECT_LT(x, 9.0f) << "the animal must not run off the last block";
  Steps(20);
  // Exact equality on purpose: an animal that has stopped must not creep or jitter.
  EXPECT_EQ(Position().x, x);
  EXPECT_FALSE(Movement().IsOpen(PlayerMovement::RIGHT));
  // Another open direction starts it again.
  Swipe(TouchDirections::UP);
  Steps(5);
  EXPECT_GT(Position().z, 4.0f);
}

TEST_F(PlayerScene, RepeatedSwipeDoublesTheSpeedAndATapStopsAtOnce) {
  Spawn();
  Steps(20);
  Swipe(TouchDirections::UP);
  EXPECT_EQ(Movement().CurrentSpeed(), 0.1f);
  Swipe(TouchDirections::UP);
  EXPECT_EQ(Movement().CurrentSpeed(), 0.2f);
  // A change of direction drops back to the single speed; the doubling belongs to repeats of the
  // same direction.
  Swipe(TouchDirections::LEFT);
  EXPECT_EQ(Movement().CurrentSpeed(), 0.1f);
  EXPECT_EQ(Movement().CurrentDirection(), PlayerMovement::LEFT);
  Swipe(TouchDirections::TAP);
  const engine::Vec3 stopped = Position();
  Steps(10);
  EXPECT_EQ(Position(), stopped);
}

TEST_F(PlayerScene, AnObstacleAheadClosesTheWay) {
  Spawn();
  Steps(20);
  engine::GameObject& rock = scene.CreateObject("Rock");
  rock.SetLayer(kObstacle);
  // Two units deep and centred at z = 7, the rock has its near face at z = 6, the limit checked
  // below.
  rock.GetTransform().SetPosition({4, 0.5f, 7});
  rock.AddComponent<engine::BoxCollider>(engine::Vec3{2, 1, 2});
  Swipe(TouchDirections::UP);
  Steps(60);
  EXPECT_LT(Position().z, 6.0f) << "stopped in front of the rock";
  EXPECT_FALSE(Movement().IsOpen(PlayerMovement::FORWARD));
}

// Each enemy stands 0.7 from the spawn point, one along z and one along x, so different probes
// find them. The first hit does not cut the pass short, which is why both are counted.
TEST_F(PlayerScene, EveryProbeThatTouchesAnEnemyIsAHitButOnlyWhenVulnerable) {
  Spawn();
  Enemy({4, 0.3f, 4.7f});  // under the front probe
  Enemy({4.7f, 0.3f, 4});  // under the right probe
  Steps(20);
  EXPECT_EQ(hits, 0) << "invulnerable after the spawn";
  // With the 20 steps before, 270 steps or 5.4 s have passed since the spawn, longer than its
  // protection lasts.
  Steps(5 * 50);  // the safe period ends and the next probes see the enemies
  EXPECT_EQ(masks.back(), static_cast<std::int32_t>(kVulnerable.Bits()));
  EXPECT_EQ(hits, 2) << "two probes of one pass, two hits";
  EXPECT_FALSE(spawner->ActivePlayer()->ActiveSelf()) << "a hit takes the animal off the field";
}

TEST_F(PlayerScene, OneEnemyReachingSeveralProbesIsOneHit) {
  Spawn();
  // The sphere reaches from 3.6 to 5.4 on x and z, so two probes can meet the same collider. Hits
  // are counted per enemy, not per probe.
  Enemy({4.5f, -0.2f, 4.5f}, 0.9f);  // an enemy's size in the game: under the front and right probes
  Steps(6 * 50);
  EXPECT_EQ(hits, 1);
}

// Same two enemies as in the two-hit test, but here a listener fires DeActivatePlayer from inside
// the first EnemyHit. The probe pass has to notice that the animal is gone before it reports the
// next enemy.
TEST_F(PlayerScene, AHitThatEndsTheRunEndsThePass) {
  // The run answers the first hit by taking the animal off the field, as at a game over.
  bus->RegisterListener<game::EnemyHit>(
      this, nullptr, [this](const game::EnemyHit&) { bus->FireEvent(game::DeActivatePlayer{}); });
  Spawn();
  Enemy({4, 0.3f, 4.7f});
  Enemy({4.7f, 0.3f, 4});
  Steps(6 * 50);
  EXPECT_EQ(hits, 1) << "the second enemy finds no run to hit";
}

TEST_F(PlayerScene, ARevivalComesAfterOneAndAHalfSecondsAtTheSpawnPoint) {
  engine::GameObject& player = Spawn();
  Steps(20);
  // Moves the animal away from the spawn point first; otherwise finding it there after the revival
  // would prove nothing.
  Swipe(TouchDirections::UP);
  Steps(10);
  // Called directly, so the hit does not depend on an enemy or on the spawn protection running
  // out. ContinuePlaying then starts the wait.
  Movement().HitByEnemy();
  bus->FireEvent(game::ContinuePlaying{});
  // 1.5 s is 75 steps. After 74 the animal is still hidden, and after 76 it must be back, which
  // leaves one step of slack on either side.
  Steps(74);
  EXPECT_FALSE(player.ActiveSelf());
  Steps(2);
  EXPECT_TRUE(player.ActiveSelf());
  EXPECT_EQ(Position(), (engine::Vec3{4, 0, 4}));
  Steps(20);
  EXPECT_EQ(Position(), (engine::Vec3{4, 0, 4})) << "stands still until the next swipe";
}

// The revival is requested on the game bus and cancelled from the UI bus. The 200 steps are 4 s,
// well past the 1.5 s wait.
TEST_F(PlayerScene, GoingHomeCancelsARevivalStillWaiting) {
  engine::GameObject& player = Spawn();
  Movement().HitByEnemy();
  bus->FireEvent(game::ContinuePlaying{});
  ui->FireEvent(game::GoToHome{});
  Steps(200);
  EXPECT_FALSE(player.ActiveSelf()) << "no animal pops up on the home screen";
}

TEST_F(PlayerScene, TheLatestProtectionDecidesWhenEnemiesCountAgain) {
  const auto vulnerable = static_cast<std::int32_t>(kVulnerable.Bits());
  const auto invulnerable = static_cast<std::int32_t>(kInvulnerable.Bits());
  struct Case {
    int protection;
    int vulnerableAtStep;  // 50 steps a second
  };
  // Protection starts at step 100: 10 s is 500 steps and ends at 600, 1 s is 50 steps and ends at
  // 150. The second case shows that a shorter protection also replaces the spawn's own, rather
  // than the longer one winning.
  for (const Case c : {Case{10, 600}, Case{1, 150}}) {
    // Both cases share one scene, so masks from the previous round are dropped and a new animal is
    // spawned to restart the protection.
    masks.clear();
    Spawn();
    Steps(100);
    bus->FireEvent(game::EnableInvulnerablility{.durationOfEffect = c.protection});
    // Stops two steps before the switch; the four steps below then end two steps after it. For 10
    // s the checks fall at steps 598 and 602.
    Steps(c.vulnerableAtStep - 100 - 2);
    EXPECT_EQ(masks.back(), invulnerable) << c.protection;
    Steps(4);
    EXPECT_EQ(masks.back(), vulnerable) << c.protection;
    Steps(400);
    EXPECT_EQ(masks.back(), vulnerable) << "the spawn's own switch was replaced";
  }
}

TEST_F(PlayerScene, AfterAnAreaIsCompleteTheAnimalCannotBeHit) {
  Spawn();
  bus->FireEvent(game::TargetScoreIsAchieved{});
  // Ten seconds outlast the spawn protection, so a switch back to vulnerable that was still
  // pending would show up as the last mask.
  Steps(500);
  EXPECT_EQ(masks.back(), static_cast<std::int32_t>(kInvulnerable.Bits()));
  EXPECT_FALSE(spawner->ActivePlayer()->GetComponent<engine::SphereCollider>()->Enabled());
}

TEST_F(PlayerScene, ASpawnReplacesTheOldAnimalWhoseHandlersGoWithIt) {
  // Both records arrive before any spawn, so their handlers have to cope with there being no
  // animal.
  ui->FireEvent(game::GoToHome{});  // nothing to take off yet
  bus->FireEvent(game::DeActivatePlayer{});
  engine::GameObject& first = Spawn();
  // Taken while the first animal exists, because the reference must not be used once it is
  // destroyed. The token can still be asked afterwards.
  auto life = first.Liveness();
  engine::GameObject& second = Spawn();
  // Destruction is carried out at the end of a frame, so one step is needed before the old animal
  // counts as gone.
  Steps(1);
  EXPECT_FALSE(life->alive);
  EXPECT_NE(&second, nullptr);
  // Records after the old animal is gone reach only the new one (ASan guards the old).
  bus->FireEvent(game::UpdateLayerMask{.LayerMask = 1});
  bus->FireEvent(game::TouchRegistered{.touchDirection = TouchDirections::UP});
  Steps(1);
}

}  // namespace
