#pragma once
// A CPU particle emitter: rain, snow, fog puffs, sand, glowing leaves, pick-up bursts.
// Lives on a scene object (usually a template the game instantiates); its object owns
// it. It simulates in Update on scaled time (not at all while the scene's visual effects
// are off, as in headless runs), draws its random numbers from the scene's effects
// stream (so a seed replays it, and it never shifts the game's own draws) and keeps its
// particles in storage sized once, at Awake, to maxParticles: a steady frame allocates
// nothing. When full it emits nothing more until particles die.
//
// Particles are drawn by the renderer as instances of a mesh, after the opaque pass,
// blended. Mesh names: "quad" is a square facing the camera that the renderer provides
// (stretched along the velocity when velocityStretch > 0, rounded by softness); "cube"
// is the library's unit cube; any other name is a registered model, turned by the
// particle's spin.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

enum class EmitterShape : std::uint8_t {
  Point,   // at the object; directions all around
  Box,     // anywhere in a box of boxSize centred on the object; along its forward axis
  Sphere,  // anywhere in a ball of radius; outward from the centre
  Cone,    // on a disc of radius; within coneAngle of its forward axis
};

enum class SimulationSpace : std::uint8_t {
  World,  // particles stay where they were emitted when the object moves
  Local,  // particles move with the object
};

enum class ParticleBlend : std::uint8_t {
  Alpha,     // straight alpha over what is behind
  Additive,  // adds light (glows, sparks)
};

struct Particle {
  Vec3 position;  // world or object space (see SimulationSpace)
  Vec3 velocity;
  Vec3 spinAxis;
  Color color;  // start colour; the fade to endColor is applied when drawn
  float age = 0;
  float lifetime = 1;
  float size = 1;
  float angle = 0;  // degrees about spinAxis (about the view axis for quads)
  float spin = 0;   // degrees per second
  float swayPhase = 0;
};

class ParticleSystem final : public Cloneable<ParticleSystem> {
 public:
  static constexpr int kCapacityLimit = 20000;  // bigger maxParticles values are clamped

  // Timing.
  bool looping = true;
  float duration = 5;  // seconds of one emission cycle
  bool playOnEnable = true;
  // Emission.
  float emissionRate = 10;  // particles per second while playing
  int burstCount = 0;       // particles at the start of every cycle
  int maxParticles = 200;
  // Each particle draws these once, uniformly within the range.
  float lifetimeMin = 1, lifetimeMax = 2;
  float speedMin = 1, speedMax = 2;
  float sizeMin = 0.2f, sizeMax = 0.3f;
  float spinMin = 0, spinMax = 0;  // degrees per second
  bool randomStartAngle = false;
  // Each particle starts as a random mix of the two colours; over its life it is tinted
  // toward endColor (white with alpha 0: it fades out in its own colour), after fading
  // in over the first fadeInFraction of its life.
  Color startColor = Color::White();
  Color startColorVariant = Color::White();
  Color endColor{1, 1, 1, 0};
  float fadeInFraction = 0;
  float sizeStartMultiplier = 1, sizeEndMultiplier = 1;
  // Motion: world-space acceleration (gravity, or wind) and a sideways sway.
  Vec3 gravity{0, 0, 0};
  float swayAmplitude = 0;  // units per second of side velocity
  float swayFrequency = 1;  // swings per second
  // Where particles start.
  EmitterShape shape = EmitterShape::Point;
  Vec3 boxSize{1, 1, 1};
  float radius = 1;
  float coneAngle = 25;  // degrees from the forward axis
  SimulationSpace space = SimulationSpace::World;
  // Looks.
  std::string mesh = "quad";
  const Material* material = nullptr;  // multiplies the particle colour; not owned
  ParticleBlend blend = ParticleBlend::Alpha;
  bool lit = false;           // lit by the sun like a surface, or shown in its own colour
  float softness = 0;         // quads: 0 a hard square, 1 a round blob fading to its rim
  float velocityStretch = 0;  // quads: length grows by speed times this (rain streaks)

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Starts a new cycle (its burst included) from the next simulation step.
  void Play();
  // Stops emitting; live particles play out, or vanish at once with clear.
  void Stop(bool clear = false);
  void Clear() noexcept { liveCount = 0; }
  // Advances the simulation by dt seconds (Update does this with the frame's scaled time).
  void Simulate(float dt);

  [[nodiscard]] bool IsPlaying() const noexcept { return playing; }
  // Playing, or with particles still alive.
  [[nodiscard]] bool IsAlive() const noexcept { return playing || liveCount > 0; }
  [[nodiscard]] int ParticleCount() const noexcept { return liveCount; }
  [[nodiscard]] std::span<const Particle> Particles() const noexcept {
    return {particles.data(), static_cast<std::size_t>(liveCount)};
  }
  // The colour and size multiplier of a particle at its age now.
  [[nodiscard]] Color ColorOf(const Particle& p) const noexcept;
  [[nodiscard]] float SizeOf(const Particle& p) const noexcept;
  // Its velocity now, sway included: what a streak stretches along.
  [[nodiscard]] Vec3 VelocityOf(const Particle& p) const noexcept;
  // Where it is drawn: its position (a straight path under gravity) plus how far the
  // sway has carried it.
  [[nodiscard]] Vec3 PositionOf(const Particle& p) const noexcept;

 private:
  void EnsureCapacity();
  // Emits up to count particles; the k-th is already `lead * (k + 0.5) / count` seconds
  // old, so a steady stream does not come out in one sheet per frame.
  void Emit(int count, float lead);
  void EmitOne(float age);

  std::vector<Particle> particles;  // capacity fixed at Awake; live ones first
  int liveCount = 0;
  double cycleTime = 0;
  int emittedThisCycle = 0;
  bool playing = false;
  bool burstDue = false;
};

}  // namespace engine
