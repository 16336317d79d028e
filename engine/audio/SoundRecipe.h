#pragma once
// How one sound effect is made: an oscillator swept from a start to an end
// frequency, shaped by an ADSR envelope, with optional vibrato, arpeggio steps and
// a low-pass filter. Plain data, read from data/sounds.toml (SoundRecipes.h) and
// turned into a clip by SoundSynthesizer. Field names are the file's keys.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class Waveform : std::uint8_t { Sine, Square, Triangle, Saw, Noise };
// How the frequency travels from start to end over the whole sound: in equal
// hertz per second, or in equal musical intervals per second (sounds even to the ear).
enum class SlideCurve : std::uint8_t { Linear, Exponential };

struct SoundRecipe {
  std::string name;
  Waveform waveform = Waveform::Sine;
  float dutyCycle = 0.5f;         // square only: the share of each cycle spent high, 0.05..0.95
  float startFrequency = 440.0f;  // Hz
  float endFrequency = 440.0f;    // Hz
  SlideCurve slide = SlideCurve::Exponential;
  float duration = 0.3f;  // seconds, release included

  // Envelope, seconds and a level: rise to full, fall to `sustain`, hold, and
  // fade to silence over the last `release` seconds.
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.7f;  // 0..1
  float release = 0.1f;

  float vibratoDepth = 0.0f;  // semitones either way; 0: none
  float vibratoRate = 0.0f;   // Hz

  // Semitone offsets played one after another, `arpeggioStep` seconds each; the
  // last one holds to the end. Empty: the plain sweep.
  std::vector<int> arpeggio;
  float arpeggioStep = 0.08f;
  // Each arpeggio step fades with this time constant (seconds), which makes notes
  // ring like struck bells; 0: notes sustain.
  float stepDecay = 0.0f;

  float volume = 0.5f;     // peak level, 0..1: the clip never exceeds it
  float lowPass = 0.0f;    // 0: open; 1: cut off above ~200 Hz (softens square and saw)
  std::uint32_t seed = 1;  // the noise generator's own seed
};

}  // namespace engine
