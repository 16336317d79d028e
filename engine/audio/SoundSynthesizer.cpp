#include "engine/audio/SoundSynthesizer.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace engine {

namespace {

constexpr float kMinFrequency = 20.0f;
constexpr float kMaxFrequency = 20000.0f;
// Every clip fades in and out over this long whatever its envelope, so that a
// sharp attack or a zero release never starts or ends on a click.
constexpr float kEdgeFade = 0.002f;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// The noise generator: xorshift32, small and the same on every platform.
class NoiseSource {
 public:
  explicit NoiseSource(std::uint32_t seed) : state(seed != 0 ? seed : 0x9E3779B9u) {}
  // Uniform in [-1, 1].
  float Next() noexcept {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483647.5f - 1.0f;
  }

 private:
  std::uint32_t state;
};

float Oscillate(Waveform waveform, float phase, float dutyCycle, float heldNoise) noexcept {
  switch (waveform) {
    case Waveform::Sine:
      return std::sin(kTwoPi * phase);
    case Waveform::Square:
      return phase < dutyCycle ? 1.0f : -1.0f;
    case Waveform::Triangle:
      return 1.0f - 4.0f * std::fabs(phase - 0.5f);
    case Waveform::Saw:
      return 2.0f * phase - 1.0f;
    case Waveform::Noise:
      return heldNoise;
  }
  return 0.0f;
}

// The ADSR level at time t of a sound of length `total`; the release always ends
// at the last sample.
float EnvelopeAt(const SoundRecipe& r, float t, float total) noexcept {
  float level;
  if (t < r.attack) {
    level = t / r.attack;
  } else if (t < r.attack + r.decay) {
    level = 1.0f - (1.0f - r.sustain) * (t - r.attack) / r.decay;
  } else {
    level = r.sustain;
  }
  const float releaseStart = total - r.release;
  if (r.release > 0.0f && t > releaseStart) level *= std::max(0.0f, (total - t) / r.release);
  const float edge = std::min({1.0f, t / kEdgeFade, (total - t) / kEdgeFade});
  return level * std::max(0.0f, edge);
}

float SlideFrequency(const SoundRecipe& r, float u) noexcept {
  if (r.slide == SlideCurve::Linear) return r.startFrequency + (r.endFrequency - r.startFrequency) * u;
  return r.startFrequency * std::pow(r.endFrequency / r.startFrequency, u);
}

// The recipe with every number brought into the range the renderer relies on.
SoundRecipe Sanitized(SoundRecipe r) {
  auto finiteOr = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
  r.duration = std::clamp(finiteOr(r.duration, 0.0f), 0.0f, SoundSynthesizer::maxDuration);
  r.startFrequency = std::clamp(finiteOr(r.startFrequency, 440.0f), kMinFrequency, kMaxFrequency);
  r.endFrequency = std::clamp(finiteOr(r.endFrequency, 440.0f), kMinFrequency, kMaxFrequency);
  r.dutyCycle = std::clamp(finiteOr(r.dutyCycle, 0.5f), 0.05f, 0.95f);
  r.attack = std::clamp(finiteOr(r.attack, 0.0f), 0.0f, r.duration);
  r.decay = std::clamp(finiteOr(r.decay, 0.0f), 0.0f, r.duration - r.attack);
  r.release = std::clamp(finiteOr(r.release, 0.0f), 0.0f, r.duration - r.attack - r.decay);
  r.sustain = std::clamp(finiteOr(r.sustain, 0.0f), 0.0f, 1.0f);
  r.vibratoDepth = std::clamp(finiteOr(r.vibratoDepth, 0.0f), 0.0f, 12.0f);
  r.vibratoRate = std::clamp(finiteOr(r.vibratoRate, 0.0f), 0.0f, 100.0f);
  r.arpeggioStep = std::max(finiteOr(r.arpeggioStep, 0.1f), 0.001f);
  for (int& step : r.arpeggio) step = std::clamp(step, -48, 48);
  r.stepDecay = std::max(finiteOr(r.stepDecay, 0.0f), 0.0f);
  r.volume = std::clamp(finiteOr(r.volume, 0.0f), 0.0f, 1.0f);
  r.lowPass = std::clamp(finiteOr(r.lowPass, 0.0f), 0.0f, 1.0f);
  return r;
}

}  // namespace

std::vector<std::string> SoundSynthesizer::Validate(const SoundRecipe& r) {
  std::vector<std::string> problems;
  auto check = [&](bool ok, std::string message) {
    if (!ok) problems.push_back(std::move(message));
  };
  auto within = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
  check(within(r.duration, 0.001f, maxDuration),
        fmt::format("duration {} must be more than 0 and at most {} seconds", r.duration, maxDuration));
  check(within(r.startFrequency, kMinFrequency, kMaxFrequency),
        fmt::format("startFrequency {} must be {} to {} Hz", r.startFrequency, kMinFrequency, kMaxFrequency));
  check(within(r.endFrequency, kMinFrequency, kMaxFrequency),
        fmt::format("endFrequency {} must be {} to {} Hz", r.endFrequency, kMinFrequency, kMaxFrequency));
  check(within(r.dutyCycle, 0.05f, 0.95f), fmt::format("dutyCycle {} must be 0.05 to 0.95", r.dutyCycle));
  check(within(r.attack, 0.0f, maxDuration), fmt::format("attack {} must be 0 or more seconds", r.attack));
  check(within(r.decay, 0.0f, maxDuration), fmt::format("decay {} must be 0 or more seconds", r.decay));
  check(within(r.release, 0.0f, maxDuration), fmt::format("release {} must be 0 or more seconds", r.release));
  check(within(r.sustain, 0.0f, 1.0f), fmt::format("sustain {} must be a level from 0 to 1", r.sustain));
  if (problems.empty())
    check(r.attack + r.decay + r.release <= r.duration + 1e-6f,
          fmt::format("attack + decay + release ({} s) must fit in the duration ({} s)",
                      r.attack + r.decay + r.release, r.duration));
  check(within(r.vibratoDepth, 0.0f, 12.0f),
        fmt::format("vibratoDepth {} must be 0 to 12 semitones", r.vibratoDepth));
  check(within(r.vibratoRate, 0.0f, 100.0f),
        fmt::format("vibratoRate {} must be 0 to 100 Hz", r.vibratoRate));
  check(r.arpeggio.empty() || within(r.arpeggioStep, 0.001f, maxDuration),
        fmt::format("arpeggioStep {} must be more than 0 seconds", r.arpeggioStep));
  for (const int step : r.arpeggio)
    check(step >= -48 && step <= 48, fmt::format("arpeggio step {} must be -48 to 48 semitones", step));
  check(within(r.stepDecay, 0.0f, maxDuration),
        fmt::format("stepDecay {} must be 0 or more seconds", r.stepDecay));
  check(within(r.volume, 0.0f, 1.0f), fmt::format("volume {} must be 0 to 1 (1 is full scale)", r.volume));
  check(within(r.lowPass, 0.0f, 1.0f), fmt::format("lowPass {} must be 0 (open) to 1", r.lowPass));
  return problems;
}

AudioClip SoundSynthesizer::Render(const SoundRecipe& recipe) {
  const SoundRecipe r = Sanitized(recipe);
  constexpr float sampleRate = static_cast<float>(AudioClip::sampleRate);
  AudioClip clip;
  clip.name = r.name;
  const auto count = static_cast<std::size_t>(std::lround(r.duration * sampleRate));
  clip.samples.resize(count);
  const float total = static_cast<float>(count) / sampleRate;

  // One-pole low-pass: the cut-off falls evenly in octaves from 20 kHz (open) to
  // 200 Hz as the amount goes from 0 to 1. Each output is a blend of the last output
  // and the new input, so the filter can never raise the peak.
  const float cutoff = 200.0f * std::pow(100.0f, 1.0f - r.lowPass);
  const float blend = r.lowPass > 0.0f ? 1.0f - std::exp(-kTwoPi * cutoff / sampleRate) : 1.0f;

  NoiseSource noise(r.seed);
  float heldNoise = noise.Next();
  float phase = 0.0f;
  float filtered = 0.0f;
  const std::size_t stepCount = r.arpeggio.size();
  for (std::size_t n = 0; n < count; ++n) {
    const float t = static_cast<float>(n) / sampleRate;
    float frequency = SlideFrequency(r, total > 0.0f ? t / total : 0.0f);
    float amplitude = EnvelopeAt(r, t, total);
    if (stepCount > 0) {
      const auto step = std::min(static_cast<std::size_t>(t / r.arpeggioStep), stepCount - 1);
      frequency *= std::exp2(static_cast<float>(r.arpeggio[step]) / 12.0f);
      if (r.stepDecay > 0.0f) {
        // A struck note: a quick rise (no click at the strike) and a ring that fades.
        const float sinceStrike = t - static_cast<float>(step) * r.arpeggioStep;
        amplitude *= std::min(1.0f, sinceStrike / kEdgeFade) * std::exp(-sinceStrike / r.stepDecay);
      }
    }
    if (r.vibratoDepth > 0.0f && r.vibratoRate > 0.0f)
      frequency *= std::exp2(r.vibratoDepth * std::sin(kTwoPi * r.vibratoRate * t) / 12.0f);

    const float x = Oscillate(r.waveform, phase, r.dutyCycle, heldNoise) * amplitude * r.volume;
    filtered += blend * (x - filtered);
    clip.samples[n] = static_cast<std::int16_t>(std::lround(std::clamp(filtered, -1.0f, 1.0f) * 32767.0f));

    // The phase runs on across frequency changes, so slides and arpeggio steps are
    // seamless; noise draws a new value once per cycle, so its frequency is its pitch.
    phase += std::min(frequency, sampleRate / 2.0f) / sampleRate;
    if (phase >= 1.0f) {
      phase -= std::floor(phase);
      heldNoise = noise.Next();
    }
  }
  return clip;
}

}  // namespace engine
