#pragma once
// A finished sound effect: mono 16-bit PCM at 44.1 kHz, made once at start-up by
// the synthesizer and kept by scene assembly for the app's lifetime. Devices play
// clips by reference and may keep pointers into `samples`, so a clip must outlive
// every device it was played on and is never changed after it was first played.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
  static constexpr int sampleRate = 44100;

  std::string name;                   // the recipe's name, for logs and traces
  std::vector<std::int16_t> samples;  // mono, one per 1/44100 s

  [[nodiscard]] float LengthSeconds() const noexcept {
    return static_cast<float>(samples.size()) / static_cast<float>(sampleRate);
  }
};

}  // namespace engine
