#pragma once
// A place on a scene object that sounds play from: it holds a clip and a volume
// and hands plays to the app's audio device. Owned by its object; the device
// outlives it. An inactive or disabled source plays nothing, as the engine's other
// components do nothing while inactive.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/runtime/Component.h"

namespace engine {

class AudioSource final : public Component {
 public:
  // Data for others: no Start or frame callbacks.
  [[nodiscard]] bool UsesFrameCallbacks() const noexcept override { return false; }

  explicit AudioSource(AudioDevice& device) : device(&device) {}

  const AudioClip* clip = nullptr;  // the source's own clip, played by Play
  float volume = 1.0f;              // 0..1, scales every play of this source

  // Plays `oneShot` once at volume * volumeScale, overlapping whatever this source
  // is already playing.
  void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.0f);
  // Plays the source's own clip once (nothing without one).
  void Play();

 private:
  AudioDevice* device;
};

}  // namespace engine
