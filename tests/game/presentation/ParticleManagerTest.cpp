/*
 * Checks the particle effects and the windmill spin by running a real scene rather than calling
 * the manager's handlers directly. A test fires an event on the bus, steps the scene in 0.02 s
 * frames, then looks for spawned objects that carry the name of the effect's template. The fixture
 * wires the templates, materials and durations that the expected positions, names and lifetimes
 * are derived from, so a changed value there changes the expectations too. World and grid come
 * from a build event, which has to be fired before the effects that depend on the grid. Random
 * placement is checked by range and spacing instead of by exact value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsClimate.h"
#include "game/core/records/GameEventsCollectables.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/WorldData.h"
#include "game/presentation/ParticleManager.h"
#include "game/presentation/WindMillSpinScript.h"

namespace {

// The game bus and a particle manager with one template per effect (each named after
// its field) and 13 death and 8 leaf materials named "death0".., "leaf0"...
class EffectsScene {
 public:
  EffectsScene() {
    bus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
    for (int i = 0; i < 13; ++i) deathMaterials.push_back({"death" + std::to_string(i)});
    for (int i = 0; i < 8; ++i) leafMaterials.push_back({"leaf" + std::to_string(i)});
    // Created with the active flag off and switched on only after the last field is set, so the
    // manager does not become active with templates, materials or durations still missing.
    engine::GameObject& object = scene.CreateObject("ParticleManager", nullptr, false);
    manager = &object.AddComponent<game::ParticleManager>();
    manager->playerDeathParticle = &Template("death", {0, 0, 0});
    manager->collectable1DeathParticle = &Template("pick1", {0, 0, 0});
    manager->collectable2DeathParticle = &Template("pick2", {0, 0, 0});
    manager->collectable3DeathParticle = &Template("pick3", {0, 0, 0});
    manager->collectable4DeathParticle = &Template("pick4", {0, 0, 0});
    manager->collectable5DeathParticle = &Template("pick5", {0, 0, 0});
    manager->rainParticle = &Template("rain", {10, 12, 11});
    manager->snowParticle = &Template("snow", {10, 10, 11});
    manager->leafParticle = &Template("leaf", {1, 0.5f, 2});
    manager->fogParticle = &Template("fog", {10, 1, 11});
    manager->sandStormParticle1 = &Template("sand1", {0, 0, 0});
    manager->sandStormParticle2 = &Template("sand2", {0, 0, 0});
    // Stores addresses of vector elements, so both material vectors must be completely filled
    // before these loops. A later push_back could reallocate and leave the manager with dangling
    // pointers.
    for (const auto& m : deathMaterials) manager->playerDeathParticleMaterials.push_back(&m);
    for (const auto& m : leafMaterials) manager->LeafMaterials.push_back(&m);
    manager->playerDeathParticleY = 1.2f;
    manager->playerDeathParticleDuration = 2;
    manager->collectableParticleDuration = 1;
    object.SetActive(true);
  }

  // Puts the manager in the given world with a grid gridX columns wide. The event carries the
  // address of the fixture's own WorldData, which therefore still exists after this call returns;
  // a second call rewrites the same object.
  void Build(const std::string& worldID, int gridX = 8) {
    world.worldID = worldID;
    bus->FireEvent(game::PlatFormType{.WorldData = &world, .platFormTypeGridX = gridX});
  }
  // Rounds to the nearest whole frame, because plain truncation could lose a frame when the float
  // division lands just under an integer. Run(1.0f) gives 50 frames, Run(0.02f) exactly one.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) scene.RunFrame(0.02f);
  }
  // The live instances of a template, in scene order.
  [[nodiscard]] std::vector<engine::GameObject*> Instances(const std::string& name) const {
    // Matching by name works because an instance keeps its template's name. Objects already marked
    // for destruction are skipped, so an effect counts as gone even if the scene has yet to remove
    // it.
    std::vector<engine::GameObject*> found;
    scene.ForEachObject([&](engine::GameObject& o) {
      if (o.Name() == name && !o.IsBeingDestroyed()) found.push_back(&o);
    });
    return found;
  }
  // Reads the material from the template itself, not from an instance, so a world change can be
  // checked without spawning anything.
  [[nodiscard]] std::string MaterialOf(const engine::GameObject* templ) const {
    const engine::Material* m = templ->GetComponent<engine::ParticleSystem>()->material;
    return m ? m->name : "none";
  }

  // The stream test compares the scene's random state with a fresh Random{5}, so this seed and
  // that one must stay equal.
  engine::Scene scene{5};
  game::EventManager* bus = nullptr;
  game::ParticleManager* manager = nullptr;
  std::vector<engine::Material> deathMaterials, leafMaterials;
  game::WorldData world;

 private:
  // The position matters for rain, snow, fog and leaves, whose expected places are derived from
  // it. Effects placed by an event's position or by a random draw get zeros.
  engine::GameObject& Template(const std::string& name, engine::Vec3 at) {
    engine::GameObject& t = scene.CreateTemplate(name);
    t.GetTransform().SetLocalPosition(at);
    t.AddComponent<engine::ParticleSystem>();
    return t;
  }
};

TEST(ParticleManager, EachWorldGivesTheDeathAndLeafEffectsItsMaterialsAndX4KeepsTheLastOnes) {
  EffectsScene s;
  struct Step {
    const char* world;
    const char* death;
    const char* leaf;
  };
  // The order is part of the test, since all steps share one manager and x4 has no materials of
  // its own. It shows death0 when it comes first but death1 after x2. Likewise x7 changes only the
  // death material and keeps leaf1 from x2.
  const Step steps[] = {
      {"x4", "death0", "leaf0"},  // at start: x1's
      {"x2", "death1", "leaf1"},   {"x4", "death1", "leaf1"},   {"x7", "death5", "leaf1"},
      {"x9", "death7", "leaf5"},   {"x13", "death11", "leaf5"}, {"x11", "death9", "leaf7"},
      {"x14", "death12", "leaf7"}, {"x1", "death0", "leaf0"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.world);
    s.Build(step.world, 10);
    EXPECT_EQ(s.MaterialOf(s.manager->playerDeathParticle), step.death);
    EXPECT_EQ(s.MaterialOf(s.manager->leafParticle), step.leaf);
    EXPECT_EQ(s.manager->CurrentWorldId(), step.world);
    EXPECT_EQ(s.manager->CurrentGridX(), 10);
  }
}

// Columns are 2 units apart (the ground block's spacing): the emitters sit on every
// second column, 4 units apart, so the last one stands over the grid's last two columns.
TEST(ParticleManager, AGlowWorldGetsOneLeafEmitterPerTwoColumns) {
  EffectsScene s;
  // The numbers below assume this spacing: an emitter every second column means a step of 2 * 2 =
  // 4 units.
  ASSERT_EQ(s.manager->cellSpacing, 2.0f);
  s.Build("x1", 12);
  s.bus->FireEvent(game::ShowGlowParticle{.isShow = true});
  s.Run(0.02f);
  const auto leaves = s.Instances("leaf");
  ASSERT_EQ(leaves.size(), 6u);
  ASSERT_EQ(s.manager->ActiveLeafParticles(), leaves);
  // With 12 columns the six emitters stand at x = 1, 5, 9, 13, 17 and 21, counted from the
  // template's x of 1. The depth is random, but only by zero, one or two whole cells from the
  // template's z of 2.
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    const engine::Vec3 at = leaves[i]->GetTransform().Position();
    EXPECT_FLOAT_EQ(at.x, 1.0f + 4.0f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(at.y, 0.5f);
    const float dz = at.z - 2;
    EXPECT_TRUE(dz == 0 || dz == 2 || dz == 4) << dz;
  }
  EXPECT_GE(leaves.back()->GetTransform().Position().x - 1, (12 - 2) * 2.0f) << "the far columns get no glow";
  s.bus->FireEvent(game::ShowGlowParticle{.isShow = false});
  // The manager's list must be empty as soon as the event returns, while the objects are looked
  // for one frame later.
  EXPECT_TRUE(s.manager->ActiveLeafParticles().empty());
  s.Run(0.02f);
  EXPECT_TRUE(s.Instances("leaf").empty());
}

TEST(ParticleManager, ClimateEffectsAppearWhereTheirTemplateStandsAndGoWhenHidden) {
  struct Case {
    const char* name;
    std::function<void(game::EventManager&, bool)> fire;
    engine::Vec3 at;
  };
  const Case cases[] = {
      {"rain",
       [](game::EventManager& b, bool on) { b.FireEvent(game::ShowRainParticle{.isShow = on}); },
       {10, 12, 11}},
      {"snow",
       [](game::EventManager& b, bool on) { b.FireEvent(game::ShowWinterParticle{.isShow = on}); },
       {10, 10, 11}},
      {"fog",
       [](game::EventManager& b, bool on) { b.FireEvent(game::ShowFogParticle{.isShow = on}); },
       {10, 1, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case keeps one effect's leftovers from being counted in the next.
    EffectsScene s;
    c.fire(*s.bus, true);
    c.fire(*s.bus, true);  // shown twice: still one effect, not a lost one that plays on
    s.Run(0.02f);
    const auto live = s.Instances(c.name);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->GetTransform().Position(), c.at);
    c.fire(*s.bus, false);
    s.Run(0.02f);
    EXPECT_TRUE(s.Instances(c.name).empty());
  }
}

TEST(ParticleManager, PickUpsAndTheDeathPlayTheirOwnEffectOnceWhereTheyHappened) {
  struct Case {
    const char* name;
    std::function<void(game::EventManager&)> fire;
    engine::Vec3 at;
    float seconds;
  };
  // The height of 1.3 differs from both expected heights on purpose: only x and z are taken from
  // the event. Pick-ups play at 1.5, and the death plays at the 1.2 set in the fixture's
  // playerDeathParticleY.
  const engine::Vec3 where{4, 1.3f, 6};
  const Case cases[] = {
      {"pick1",
       [&](game::EventManager& b) { b.FireEvent(game::CollectableCollected{.position = where}); },
       {4, 1.5f, 6},
       1},
      {"pick2",
       [&](game::EventManager& b) { b.FireEvent(game::Collectable2Collected{.position = where}); },
       {4, 1.5f, 6},
       1},
      {"pick3",
       [&](game::EventManager& b) { b.FireEvent(game::Collectable3Collected{.position = where}); },
       {4, 1.5f, 6},
       1},
      {"pick4",
       [&](game::EventManager& b) { b.FireEvent(game::Collectable4Collected{.position = where}); },
       {4, 1.5f, 6},
       1},
      {"pick5",
       [&](game::EventManager& b) { b.FireEvent(game::Collectable5Collected{.position = where}); },
       {4, 1.5f, 6},
       1},
      {"death",
       [&](game::EventManager& b) { b.FireEvent(game::PlayerDeath{.playAtPos = where}); },
       {4, 1.2f, 6},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectsScene s;
    c.fire(*s.bus);
    s.Run(0.02f);
    const auto live = s.Instances(c.name);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->GetTransform().Position(), c.at);
    for (const char* other : {"pick1", "pick2", "pick3", "pick4", "pick5", "death"})
      if (std::string(other) != c.name) {
        EXPECT_TRUE(s.Instances(other).empty()) << other;
      }
    // Brackets the lifetime from both sides. For a 1 s pick-up, one frame plus 45 more is 0.92 s,
    // when it must still be there; ten further frames make 1.12 s, when it must be gone. The 2 s
    // death is checked at 1.92 s and 2.12 s.
    s.Run(c.seconds - 0.1f);
    EXPECT_EQ(s.Instances(c.name).size(), 1u);
    s.Run(0.2f);
    EXPECT_TRUE(s.Instances(c.name).empty());
  }
}

TEST(ParticleManager, SandstormsStartInsideTheGridMoveAfterASecondAndStopWhenHidden) {
  EffectsScene s;
  s.Build("x7", 10);
  s.bus->FireEvent(game::ShowSandStormParticle{.isShow = true});
  s.Run(0.02f);
  ASSERT_EQ(s.Instances("sand1").size(), 1u);
  ASSERT_EQ(s.Instances("sand2").size(), 1u);
  engine::Transform& first = s.Instances("sand1")[0]->GetTransform();
  engine::Transform& second = s.Instances("sand2")[0]->GetTransform();
  // Half a cell to half the grid's width, a whole number of 2-unit rows in.
  const auto inside = [](engine::Vec3 p, float zMin, float zMax) {
    EXPECT_GE(p.x, 1.0f);
    EXPECT_LE(p.x, 10.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_GE(p.z, zMin * 2);
    EXPECT_LE(p.z, zMax * 2);
    EXPECT_EQ(p.z / 2, std::floor(p.z / 2));
  };
  inside(first.Position(), 0, 5);
  inside(second.Position(), 1, 4);
  const engine::Vec3 up = engine::Quat::Euler(-90, 0, 0) * engine::Vec3::Forward();
  // Compares the forward directions within a small tolerance instead of the rotations, so float
  // rounding in the quaternion does not matter.
  const auto turnedUp = [&] { return Distance(second.Forward(), up) < 1e-4f; };
  EXPECT_TRUE(turnedUp()) << "turned -90 about x";
  EXPECT_EQ(first.Rotation(), engine::Quat::Identity());

  // From 1 s on both move; only the first turns.
  const engine::Vec3 firstBefore = first.Position(), secondBefore = second.Position();
  s.Run(1.0f);
  // Fails only if both storms stand still. A random draw may put one of them back on its old spot,
  // so requiring each to move would be too strict.
  EXPECT_FALSE(first.Position() == firstBefore && second.Position() == secondBefore);
  inside(first.Position(), 0, 5);
  inside(second.Position(), 0, 5);
  EXPECT_NEAR(first.Forward().y, 0, 1e-4f);  // a yaw only
  EXPECT_TRUE(turnedUp());
  EXPECT_TRUE(first.GetGameObject().ActiveSelf() && second.GetGameObject().ActiveSelf());

  // From here on, first and second must not be used, as their objects are being destroyed; the
  // checks look the storms up by name again.
  s.bus->FireEvent(game::ShowSandStormParticle{.isShow = false});
  s.Run(20);  // past both periods: nothing moves a destroyed storm
  EXPECT_TRUE(s.Instances("sand1").empty());
  EXPECT_TRUE(s.Instances("sand2").empty());
}

TEST(WindMillSpinScript, TurnsAboutItsOwnZAxisAtItsDrawnSpeed) {
  engine::Scene scene(9);
  engine::GameObject& blades = scene.CreateObject("Blades");
  blades.GetTransform().SetEulerAngles({0, 90, 0});  // the hub faces +x
  auto& spin = blades.AddComponent<game::WindMillSpinScript>();
  EXPECT_GE(spin.spinSpeed, 20);
  EXPECT_LE(spin.spinSpeed, 49);
  // Fifty frames of 0.02 s make one second, so the angle turned in degrees equals the speed.
  for (int i = 0; i < 50; ++i) scene.RunFrame(0.02f);
  // A second's turn about the hub: the hub's axis stays put, a blade's tip moves round.
  const engine::Transform& t = blades.GetTransform();
  EXPECT_NEAR(t.Forward().x, 1, 1e-4f);
  // A roll about the blades' own z axis tilts right and up in the vertical plane, so their y parts
  // give the sine and cosine of the angle. The sign depends on the direction of spin and is
  // dropped. At no more than 49 degrees the angle cannot wrap round.
  const float turned = std::atan2(-t.Right().y, t.Up().y) * engine::kRadToDeg;
  EXPECT_NEAR(std::abs(turned), static_cast<float>(spin.spinSpeed), 0.05f);
}

TEST(ParticleManager, LeavesSandstormsAndWindmillsDrawOnlyFromTheEffectsStream) {
  EffectsScene s;
  // A copy of the stream's state, taken after the fixture is set up, so that only draws made from
  // here on count as a change.
  const engine::Random effectsBefore = s.scene.GetEffectsRandom();
  s.Build("x1", 12);
  s.bus->FireEvent(game::ShowGlowParticle{.isShow = true});
  s.bus->FireEvent(game::ShowSandStormParticle{.isShow = true});
  s.scene.CreateObject("Windmill").AddComponent<game::WindMillSpinScript>();
  s.Run(1.5f);  // the storms' first move
  // Equality with a newly seeded generator covers the scene's whole life, including the fixture's
  // setup: a single draw from the game's stream would break it. The check after it needs just one
  // effect to have drawn.
  EXPECT_TRUE(s.scene.GetRandom() == engine::Random{5}) << "the game's stream is untouched";
  EXPECT_FALSE(s.scene.GetEffectsRandom() == effectsBefore) << "the effects drew";
}

}  // namespace
