#pragma once
// The sound card through SDL2_mixer: opened when made, closed when destroyed; the
// app owns one for a windowed run. Clips play on any free channel of `channelCount`,
// so overlapping one-shots all sound. Without a usable sound card (CI, containers)
// it logs one warning and then behaves as a silent device: every call still works.

#include <thread>
#include <unordered_map>

#include "engine/audio/AudioDevice.h"

struct Mix_Chunk;

namespace engine {

struct MixerLibrary;

class SdlAudioDevice final : public AudioDevice {
 public:
  static constexpr int channelCount = 16;  // one-shots that may sound at once

  SdlAudioDevice();
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  void PlayOneShot(const AudioClip& clip, float volume) override;
  void Prepare(const AudioClip& clip) override;
  [[nodiscard]] bool IsAudible() const noexcept override { return open; }

  // One-shots dropped because all channels were busy.
  [[nodiscard]] int DroppedCount() const noexcept { return dropped; }

 private:
  // The mixer's chunk for `clip`, made on first use; null when closed or empty.
  Mix_Chunk* ChunkFor(const AudioClip& clip);

  // SDL2_mixer's functions, opened with the card; null until then or without it.
  const MixerLibrary* mixer = nullptr;
  bool open = false;
  bool sdlStarted = false;
  // Without a card nothing will play, so the sound driver is shut down at once on this
  // thread: SDL's ALSA driver ends by waiting up to a tenth of a second for its device
  // watch, which was otherwise the last thing a quitting game waited for.
  std::thread driverShutdown;
  int dropped = 0;
  // Chunks point straight at the clips' samples: the mixer is opened in the clips'
  // own format (mono, signed 16-bit, 44.1 kHz) and SDL converts for the card.
  std::unordered_map<const AudioClip*, Mix_Chunk*> chunks;
};

}  // namespace engine
