#pragma once
// Where clips are heard. One device lives for the app's lifetime, owned by the app
// (the SDL device of engine/sdl in a windowed run, the null device headless and in tests);
// audio sources hold a reference to it. Every play is a fire-and-forget one-shot
// on a voice of its own: one-shots overlap and none cuts another short.

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Starts `clip` once at `volume` (0..1, 1 = as rendered). The clip must outlive the
  // device. When every voice is busy the new one-shot is dropped, never an old one.
  virtual void PlayOneShot(const AudioClip& clip, float volume) = 0;

  // Readies `clip` for playing (devices that convert clips do it here, so that the
  // first play does not allocate). Optional: a clip not prepared is readied when
  // first played.
  virtual void Prepare(const AudioClip& clip) { (void)clip; }

  // True when plays can actually be heard (an open sound card).
  [[nodiscard]] virtual bool IsAudible() const noexcept = 0;
};

}  // namespace engine
