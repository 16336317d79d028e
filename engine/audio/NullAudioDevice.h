#pragma once
// The silent device of headless runs and tests: it plays nothing and keeps a list
// of what it was asked to play, so tests can read it. The list is reserved at
// construction and stops growing at `recordLimit` entries (the count goes on), so a
// long headless run never allocates for sound.

#include <cstddef>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class NullAudioDevice final : public AudioDevice {
 public:
  struct Played {
    const AudioClip* clip = nullptr;
    float volume = 1.0f;
  };

  explicit NullAudioDevice(std::size_t recordLimit = 1024);

  void PlayOneShot(const AudioClip& clip, float volume) override;
  [[nodiscard]] bool IsAudible() const noexcept override { return false; }

  // The first `recordLimit` plays, oldest first.
  [[nodiscard]] const std::vector<Played>& PlayedClips() const noexcept { return played; }
  // Every play since construction or the last Clear, recorded or not.
  [[nodiscard]] std::size_t PlayCount() const noexcept { return playCount; }
  void Clear() noexcept;

 private:
  std::size_t recordLimit;
  std::size_t playCount = 0;
  std::vector<Played> played;
};

}  // namespace engine
