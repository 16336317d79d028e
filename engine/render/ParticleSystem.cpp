#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"

namespace engine {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;

// A sine within about 0.001 for the sway: a look, not physics, and several times
// cheaper than std::sin over a few thousand particles twice a frame.
inline float SwaySin(float x) noexcept {
  constexpr float kInverseTwoPi = 1 / kTwoPi;
  // Into [-pi, pi] by the nearest whole turn; a conversion to int rounds cheaply where
  // std::floor would be a library call on the baseline instruction set.
  const float turns = x * kInverseTwoPi;
  x -= kTwoPi * static_cast<float>(static_cast<int>(turns + (turns >= 0 ? 0.5f : -0.5f)));
  const float y = (4 / kPi) * x - (4 / (kPi * kPi)) * x * std::abs(x);
  return 0.225f * (y * std::abs(y) - y) + y;
}
// A cycle shorter than this would make a long frame loop over thousands of cycles.
constexpr double kShortestCycle = 0.01;

// A uniformly distributed direction.
Vec3 RandomDirection(Random& random) {
  const float z = random.Range(-1.0f, 1.0f);
  const float phi = random.Range(0.0f, kTwoPi);
  const float ring = std::sqrt(std::max(0.0f, 1 - z * z));
  return {ring * std::cos(phi), ring * std::sin(phi), z};
}

}  // namespace

void ParticleSystem::Awake() { EnsureCapacity(); }

void ParticleSystem::OnEnable() {
  EnsureCapacity();
  if (playOnEnable) Play();
}

void ParticleSystem::OnDisable() {
  // An emitter that is switched off and on again elsewhere (a sandstorm that moves)
  // starts afresh there instead of leaving its old cloud behind.
  playing = false;
  Clear();
}

void ParticleSystem::Update() {
  if (GetScene().VisualEffects()) Simulate(GetScene().GetTime().DeltaTime());
}

void ParticleSystem::EnsureCapacity() {
  const auto wanted = static_cast<std::size_t>(std::clamp(maxParticles, 0, kCapacityLimit));
  if (particles.size() == wanted) return;
  particles.resize(wanted);
  liveCount = std::min(liveCount, static_cast<int>(wanted));
}

void ParticleSystem::Play() {
  EnsureCapacity();
  playing = true;
  burstDue = true;
  cycleTime = 0;
  emittedThisCycle = 0;
}

void ParticleSystem::Stop(bool clear) {
  playing = false;
  burstDue = false;
  if (clear) Clear();
}

Color ParticleSystem::ColorOf(const Particle& p) const noexcept {
  const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
  const Color tint = Lerp(Color::White(), endColor, t);
  Color c{p.color.r * tint.r, p.color.g * tint.g, p.color.b * tint.b, p.color.a * tint.a};
  if (fadeInFraction > 0 && t < fadeInFraction) c.a *= t / fadeInFraction;
  return c;
}

float ParticleSystem::SizeOf(const Particle& p) const noexcept {
  const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
  return p.size * Lerp(sizeStartMultiplier, sizeEndMultiplier, t);
}

namespace {

// Two slightly different rates across x and z, so the path wanders instead of swinging
// along one line.
inline Vec3 Sway(const Particle& p, float amplitude, float frequency) noexcept {
  const float w = kTwoPi * frequency * p.age;
  return Vec3{SwaySin(w + p.swayPhase), 0, SwaySin(0.7f * w + 1.3f * p.swayPhase + kPi / 2)} * amplitude;
}

// The sway's drift is the integral of Sway over the particle's age, in closed form:
// SwayNow(age) - SwayNow(0). The constant part goes into the position once, at birth,
// and SwayNow is added where the particle is drawn. So the simulation step stays a
// straight line, and the sway costs two sines a drawn particle.
inline float SwayCos(float a) noexcept { return SwaySin(a + kPi / 2); }

inline Vec3 SwayNow(const Particle& p, float amplitude, float frequency) noexcept {
  const float w = kTwoPi * frequency;
  if (w <= 0)
    return Vec3{SwaySin(p.swayPhase), 0, SwaySin(1.3f * p.swayPhase + kPi / 2)} * (amplitude * p.age);
  return {-amplitude / w * SwayCos(w * p.age + p.swayPhase), 0,
          -amplitude / (0.7f * w) * SwayCos(0.7f * w * p.age + 1.3f * p.swayPhase + kPi / 2)};
}

}  // namespace

Vec3 ParticleSystem::VelocityOf(const Particle& p) const noexcept {
  if (swayAmplitude == 0) return p.velocity;
  return p.velocity + Sway(p, swayAmplitude, swayFrequency);
}

Vec3 ParticleSystem::PositionOf(const Particle& p) const noexcept {
  if (swayAmplitude == 0) return p.position;
  return p.position + SwayNow(p, swayAmplitude, swayFrequency);
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  EnsureCapacity();
  // Gravity is a world acceleration; particles kept in object space feel it turned
  // into that space.
  Vec3 acceleration = gravity;
  if (space == SimulationSpace::Local) acceleration = GetTransform().Rotation().Inverse() * gravity;
  // A straight line under gravity; the sway is added where the particle is drawn
  // (PositionOf). The step in a local: the loop writes particles, and the compiler
  // could not otherwise tell that those writes leave the system's own fields alone.
  const Vec3 step = acceleration * dt;
  Particle* const live = particles.data();
  for (int i = 0; i < liveCount;) {
    Particle& p = live[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      p = live[--liveCount];
      continue;
    }
    p.velocity += step;
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
    ++i;
  }

  if (!playing) return;
  if (burstDue) {
    burstDue = false;
    Emit(burstCount, 0);
  }
  const double cycle = std::max<double>(duration, kShortestCycle);
  double from = cycleTime;
  cycleTime += dt;
  for (;;) {
    // Counting from the cycle's start rather than adding a fraction per frame keeps the
    // count exact (rate x time) whatever the frame lengths.
    const double until = std::min(cycleTime, cycle);
    const int due = static_cast<int>(std::floor(emissionRate * until + 1e-6));
    if (due > emittedThisCycle) {
      Emit(due - emittedThisCycle, static_cast<float>(until - from));
      emittedThisCycle = due;
    }
    if (cycleTime < cycle) break;
    if (!looping) {
      playing = false;
      break;
    }
    cycleTime -= cycle;
    from = 0;
    emittedThisCycle = 0;
    Emit(burstCount, 0);
  }
}

void ParticleSystem::Emit(int count, float lead) {
  for (int k = 0; k < count; ++k) {
    if (liveCount >= static_cast<int>(particles.size())) return;
    EmitOne(lead * (static_cast<float>(count - k) - 0.5f) / static_cast<float>(count));
  }
}

void ParticleSystem::EmitOne(float age) {
  Random& random = GetScene().GetEffectsRandom();
  Particle& p = particles[static_cast<std::size_t>(liveCount++)];
  Vec3 local;
  Vec3 direction = Vec3::Forward();
  switch (shape) {
    case EmitterShape::Point:
      direction = RandomDirection(random);
      break;
    case EmitterShape::Box:
      local = {random.Range(-0.5f, 0.5f) * boxSize.x, random.Range(-0.5f, 0.5f) * boxSize.y,
               random.Range(-0.5f, 0.5f) * boxSize.z};
      break;
    case EmitterShape::Sphere:
      direction = RandomDirection(random);
      local = direction * (radius * std::cbrt(random.Value()));
      break;
    case EmitterShape::Cone: {
      const float phi = random.Range(0.0f, kTwoPi);
      const float r = radius * std::sqrt(random.Value());
      local = {r * std::cos(phi), r * std::sin(phi), 0};
      const float tilt = random.Range(0.0f, coneAngle) * kDegToRad;
      direction = {std::sin(tilt) * std::cos(phi), std::sin(tilt) * std::sin(phi), std::cos(tilt)};
      break;
    }
  }
  const float speed = random.Range(speedMin, speedMax);
  p.lifetime = std::max(1e-3f, random.Range(lifetimeMin, lifetimeMax));
  p.size = random.Range(sizeMin, sizeMax);
  p.color = Lerp(startColor, startColorVariant, random.Value());
  p.spin = random.Range(spinMin, spinMax);
  p.angle = randomStartAngle ? random.Range(0.0f, 360.0f) : 0.0f;
  p.spinAxis = RandomDirection(random);
  p.swayPhase = random.Range(0.0f, kTwoPi);
  if (space == SimulationSpace::World) {
    const Transform& t = GetTransform();
    p.position = t.TransformPoint(local);
    p.velocity = t.Rotation() * direction * speed;
  } else {
    p.position = local;
    p.velocity = direction * speed;
  }
  // Already a little way into its life (see Emit), on a straight line.
  p.age = std::min(age, p.lifetime * 0.5f);
  p.position += p.velocity * p.age;
  // The sway starts from where the particle is born (its drift is zero at age 0).
  if (swayAmplitude != 0) {
    const float age0 = p.age;
    p.age = 0;
    p.position -= SwayNow(p, swayAmplitude, swayFrequency);
    p.age = age0;
  }
}

}  // namespace engine
