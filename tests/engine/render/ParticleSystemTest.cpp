// The particle emitter's simulation: how many it emits, when they die, that a seed
// replays it, and its fixed capacity.

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Scene.h"

namespace engine {
namespace {

// The object starts inactive, so a test can set the emitter's fields before SetActive(true) starts
// it playing. Settings made after that would come too late for the burst of the first cycle.
ParticleSystem& AddEmitter(Scene& scene, Vec3 position = {}) {
  GameObject& object = scene.CreateObject("emitter", nullptr, false);
  object.GetTransform().SetPosition(position);
  auto& system = object.AddComponent<ParticleSystem>();
  system.lifetimeMin = system.lifetimeMax = 100;  // nothing dies unless a case says so
  return system;
}

void RunFrames(Scene& scene, int frames, float dt) {
  for (int i = 0; i < frames; ++i) scene.RunFrame(dt);
}

// Simulated time is frames times dt. 50 frames of 0.02 s at rate 10 give 10 particles; the single
// cycle of 0.5 s at rate 20 gives 10 plus its burst of 3, although the frames run on to 2 s.
TEST(ParticleSystem, EmitsRateTimesTimePlusOneBurstPerCycle) {
  struct Case {
    const char* name;
    float rate;
    int burst;
    float duration;
    bool looping;
    int frames;
    float dt;
    int expected;
  };
  // In the last case a 0.25 s cycle is due 2.5 particles and emits 2, plus a burst of 1. Four
  // cycles make 12 and the burst opening the fifth makes 13. Carrying the halves over between
  // cycles would give 15 instead.
  const Case cases[] = {
      {"steady stream, even frames", 10, 0, 5, true, 50, 0.02f, 10},
      {"steady stream, odd frames", 7, 0, 5, true, 21, 1.0f / 7, 21},
      {"a burst alone", 0, 25, 5, true, 10, 0.02f, 25},
      {"burst again at every cycle", 0, 5, 0.5f, true, 51, 0.02f, 15},  // at 0, 0.5 and 1.0 s
      {"one cycle only", 20, 3, 0.5f, false, 100, 0.02f, 13},
      {"a frame longer than a cycle", 10, 1, 0.25f, true, 1, 1.0f, 13},  // 4 cycles of 2 + 1, and 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    // The last case runs one frame of a full second, so the clock's limit on a frame's length has
    // to lie above that or the frame would be cut short.
    scene.GetTime().SetMaximumDeltaTime(2);
    ParticleSystem& system = AddEmitter(scene);
    system.emissionRate = c.rate;
    system.burstCount = c.burst;
    system.duration = c.duration;
    system.looping = c.looping;
    // Well above every expected count, so capacity never decides the result.
    system.maxParticles = 1000;
    system.GetGameObject().SetActive(true);
    RunFrames(scene, c.frames, c.dt);
    EXPECT_EQ(system.ParticleCount(), c.expected);
    // Looping emitters go on playing; the one that doesn't loop has run far past its 0.5 s
    // duration by now.
    EXPECT_EQ(system.IsPlaying(), c.looping);
  }
}

TEST(ParticleSystem, ParticlesDieAtTheEndOfTheirLifetimeAndTheSystemThenIsDone) {
  Scene scene;
  ParticleSystem& system = AddEmitter(scene);
  system.emissionRate = 0;
  system.burstCount = 30;
  system.looping = false;
  system.duration = 0.1f;
  system.lifetimeMin = 0.5f;
  system.lifetimeMax = 1.0f;
  system.GetGameObject().SetActive(true);
  RunFrames(scene, 20, 0.02f);  // 0.4 s: nobody is old enough
  EXPECT_EQ(system.ParticleCount(), 30);
  RunFrames(scene, 20, 0.02f);  // 0.8 s: some have gone
  EXPECT_LT(system.ParticleCount(), 30);
  EXPECT_GT(system.ParticleCount(), 0);
  // A particle leaves the list once its age reaches its lifetime, so code reading the list never
  // meets an expired one.
  for (const Particle& p : system.Particles()) EXPECT_LT(p.age, p.lifetime);
  // 51 frames in all, or 1.02 s, which is beyond the longest lifetime of 1 s.
  RunFrames(scene, 11, 0.02f);  // past 1 s: all gone
  EXPECT_EQ(system.ParticleCount(), 0);
  // Being done takes both conditions: the 0.1 s of emission is over and no particle is left.
  EXPECT_FALSE(system.IsAlive());
}

TEST(ParticleSystem, TheSameSeedReplaysTheSameParticles) {
  // Each run builds its own scene from the seed, with the randomised cone, sway and spin switched
  // on, and returns copies because the scene and its particles end with the call.
  const auto run = [](std::uint64_t seed) {
    Scene scene(seed);
    ParticleSystem& system = AddEmitter(scene, {3, 2, 1});
    system.shape = EmitterShape::Cone;
    system.emissionRate = 40;
    system.gravity = {0, -9.8f, 0};
    system.swayAmplitude = 0.5f;
    system.spinMin = -90;
    system.spinMax = 90;
    system.GetGameObject().SetActive(true);
    RunFrames(scene, 30, 1.0f / 60);
    return std::vector<Particle>(system.Particles().begin(), system.Particles().end());
  };
  const auto a = run(7), b = run(7), other = run(8);
  // 30 frames of 1/60 s are half a second, which at 40 a second makes 20 particles.
  ASSERT_EQ(a.size(), 20u);
  ASSERT_EQ(a.size(), b.size());
  bool differs = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position) << i;
    EXPECT_EQ(a[i].velocity, b[i].velocity) << i;
    EXPECT_EQ(a[i].size, b[i].size) << i;
    // One position that differs is enough; the two seeds needn't disagree on every particle.
    differs = differs || !(a[i].position == other[i].position);
  }
  EXPECT_TRUE(differs) << "another seed should give another picture";
}

TEST(ParticleSystem, ShapesPlaceParticlesInsideThemInWorldOrLocalSpace) {
  Scene scene;
  ParticleSystem& box = AddEmitter(scene, {10, 0, 0});
  box.shape = EmitterShape::Box;
  box.boxSize = {4, 0, 2};
  // With no speed the particles stay where the shape put them, so their positions test the
  // placement alone.
  box.speedMin = box.speedMax = 0;
  box.burstCount = 50;
  box.maxParticles = 50;
  box.emissionRate = 0;
  ParticleSystem& ball = AddEmitter(scene);
  ball.shape = EmitterShape::Sphere;
  ball.radius = 2;
  ball.speedMin = ball.speedMax = 0;
  ball.burstCount = 50;
  ball.emissionRate = 0;
  ball.space = SimulationSpace::Local;
  box.GetGameObject().SetActive(true);
  ball.GetGameObject().SetActive(true);
  scene.RunFrame(0.02f);
  ASSERT_EQ(box.ParticleCount(), 50);
  // World space is the default here, so positions include the object's x of 10: a box 4 wide spans
  // 8 to 12. Its depth of 2 gives z from -1 to 1, and its zero height keeps y at 0.
  for (const Particle& p : box.Particles()) {
    EXPECT_GE(p.position.x, 8.0f);
    EXPECT_LE(p.position.x, 12.0f);
    EXPECT_EQ(p.position.y, 0.0f);
    EXPECT_LE(std::abs(p.position.z), 1.0f);
  }
  // Kept relative to the object: moving it moves nothing in the particles' own frame.
  ball.GetTransform().SetPosition({0, 50, 0});
  scene.RunFrame(0.02f);
  for (const Particle& p : ball.Particles()) EXPECT_LE(p.position.Length(), 2.0f + 1e-4f);
}

TEST(ParticleSystem, AFullSystemEmitsNothingMoreAndAllocatesOnlyOnce) {
  Scene scene;
  ParticleSystem& system = AddEmitter(scene);
  system.maxParticles = 16;
  // 20 particles are due in each 0.02 s frame, more than the 16 that fit, so the system is full
  // after the first frame and, with lifetimes of 100 s, stays full.
  system.emissionRate = 1000;
  system.GetGameObject().SetActive(true);
  RunFrames(scene, 5, 0.02f);
  EXPECT_EQ(system.ParticleCount(), 16);
  // An unchanged address after more full frames shows that the storage was not reallocated.
  const Particle* storage = system.Particles().data();
  RunFrames(scene, 5, 0.02f);
  EXPECT_EQ(system.Particles().data(), storage);
}

TEST(ParticleSystem, DeactivatingClearsAndActivatingPlaysAgain) {
  Scene scene;
  ParticleSystem& system = AddEmitter(scene);
  system.emissionRate = 0;
  system.burstCount = 8;
  system.GetGameObject().SetActive(true);
  scene.RunFrame(0.02f);
  ASSERT_EQ(system.ParticleCount(), 8);
  system.GetGameObject().SetActive(false);
  // No frame runs in between: deactivating empties the list at once. Activating then starts a new
  // cycle, whose burst brings the 8 back.
  EXPECT_EQ(system.ParticleCount(), 0);
  system.GetGameObject().SetActive(true);
  scene.RunFrame(0.02f);
  EXPECT_EQ(system.ParticleCount(), 8);
  system.Stop();
  scene.RunFrame(0.02f);
  EXPECT_EQ(system.ParticleCount(), 8);  // stopping lets the live ones play out
  system.Stop(true);
  EXPECT_EQ(system.ParticleCount(), 0);
}

TEST(ParticleSystem, ColourFadesToTheEndTintAndSizeFollowsTheMultipliers) {
  // No scene is needed, since ColorOf and SizeOf work from the emitter's settings and the particle
  // passed in.
  ParticleSystem system;
  system.endColor = {1, 1, 1, 0};
  system.fadeInFraction = 0.2f;
  system.sizeStartMultiplier = 1;
  system.sizeEndMultiplier = 3;
  Particle p;
  p.color = {1, 0.5f, 0, 1};
  p.lifetime = 2;
  p.size = 0.5f;
  struct Case {
    float age, alpha, size;
  };
  // With t = age / lifetime, alpha is (1 - t) times a fade-in of t / 0.2 capped at 1, and size is
  // 0.5 x (1 + 2t). At age 0.2, t is 0.1: alpha 0.9 x 0.5 = 0.45 and size 0.5 x 1.2 = 0.6.
  for (const Case c : {Case{0, 0, 0.5f}, Case{0.2f, 0.45f, 0.6f}, Case{0.4f, 0.8f, 0.7f}, Case{1, 0.5f, 1},
                       Case{2, 0, 1.5f}}) {
    SCOPED_TRACE(c.age);
    p.age = c.age;
    EXPECT_NEAR(system.ColorOf(p).a, c.alpha, 1e-5f);
    EXPECT_FLOAT_EQ(system.ColorOf(p).g, 0.5f);  // white end tint: its own colour throughout
    EXPECT_NEAR(system.SizeOf(p), c.size, 1e-5f);
  }
}

}  // namespace
}  // namespace engine
