#include "engine/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/platform/QuietStderr.h"
#include "engine/platform/SharedLibrary.h"

namespace engine {

// SDL2_mixer is opened with the sound card instead of being linked: with it linked, the
// decoders it brings (FluidSynth with GLib and JACK, FLAC, MP3, Opus, modules) would be
// loaded and linked before main() on every launch, and the game plays only raw clips.
struct MixerLibrary {
  decltype(&Mix_OpenAudioDevice) openAudioDevice = nullptr;
  decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
  decltype(&Mix_HaltChannel) haltChannel = nullptr;
  decltype(&Mix_FreeChunk) freeChunk = nullptr;
  decltype(&Mix_CloseAudio) closeAudio = nullptr;
  decltype(&Mix_GroupAvailable) groupAvailable = nullptr;
  decltype(&Mix_Volume) volume = nullptr;
  decltype(&Mix_PlayChannel) playChannel = nullptr;
  decltype(&Mix_QuickLoad_RAW) quickLoadRaw = nullptr;
};

namespace {
constexpr int kBufferFrames = 512;  // ~12 ms at 44.1 kHz: a pick-up is heard at once

// SDL's audio start and stop are not safe from two threads at once: devices made and
// destroyed while a driver shutdown runs wait for it here.
std::mutex& AudioDriverLock() {
  static std::mutex lock;
  return lock;
}

// The mixer's functions, or null (with the reason in `problem`) when it cannot be
// opened. Opened once; never closed.
const MixerLibrary* OpenMixer(std::string& problem) {
  static std::string openProblem;
  static const MixerLibrary* const opened = []() -> const MixerLibrary* {
    engine::SharedLibrary library("libSDL2_mixer-2.0.so.0");
    static MixerLibrary mixer;
    library.Find(mixer.openAudioDevice, "Mix_OpenAudioDevice");
    library.Find(mixer.allocateChannels, "Mix_AllocateChannels");
    library.Find(mixer.haltChannel, "Mix_HaltChannel");
    library.Find(mixer.freeChunk, "Mix_FreeChunk");
    library.Find(mixer.closeAudio, "Mix_CloseAudio");
    library.Find(mixer.groupAvailable, "Mix_GroupAvailable");
    library.Find(mixer.volume, "Mix_Volume");
    library.Find(mixer.playChannel, "Mix_PlayChannel");
    library.Find(mixer.quickLoadRaw, "Mix_QuickLoad_RAW");
    if (!library.Problem().empty()) {
      openProblem = library.Problem();
      return nullptr;
    }
    return &mixer;
  }();
  if (!opened) problem = openProblem;
  return opened;
}

}  // namespace

SdlAudioDevice::SdlAudioDevice() {
  std::string problem;
  {
    const std::lock_guard driver(AudioDriverLock());
    // Sound drivers that find no card write pages of their own messages before SDL
    // reports the failure; the game says it once in its own words instead.
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      problem = SDL_GetError();
    } else {
      sdlStarted = true;
      mixer = OpenMixer(problem);
      // No format changes allowed: SDL converts the mono 16-bit stream for the card, so
      // clips are handed to the mixer as they are, without a converted copy.
      if (mixer &&
          mixer->openAudioDevice(AudioClip::sampleRate, AUDIO_S16SYS, 1, kBufferFrames, nullptr, 0) != 0)
        problem = Mix_GetError();
    }
  }
  if (!problem.empty()) {
    spdlog::warn("No sound device could be opened; the game plays on without sound");
    spdlog::debug("The sound driver said: {}", problem);
    // Only the audio driver's own state is touched (SDL_AudioQuit, not the subsystem's
    // count, which the window's video start shares), so the main thread may go on.
    if (sdlStarted)
      driverShutdown = std::thread([] {
        const std::lock_guard driver(AudioDriverLock());
        SDL_AudioQuit();
      });
    return;
  }
  mixer->allocateChannels(channelCount);
  open = true;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (driverShutdown.joinable()) driverShutdown.join();
  const std::lock_guard driver(AudioDriverLock());
  if (open) {
    // Channels stop before their chunks go, so the mixer thread never reads freed ones.
    mixer->haltChannel(-1);
    for (auto& [clip, chunk] : chunks)
      if (chunk) mixer->freeChunk(chunk);
    mixer->closeAudio();
  }
  if (sdlStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Prepare(const AudioClip& clip) { (void)ChunkFor(clip); }

void SdlAudioDevice::PlayOneShot(const AudioClip& clip, float volume) {
  if (!open) return;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return;
  // Channels are only started from this thread, so the free channel found here is
  // still free when it starts; its volume is set before, never while it sounds.
  const int channel = mixer->groupAvailable(-1);
  if (channel < 0) {
    ++dropped;
    return;
  }
  const float v = std::clamp(volume, 0.0f, 1.0f);
  mixer->volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
  if (mixer->playChannel(channel, chunk, 0) < 0) ++dropped;
}

Mix_Chunk* SdlAudioDevice::ChunkFor(const AudioClip& clip) {
  if (!open || clip.samples.empty()) return nullptr;
  const auto it = chunks.find(&clip);
  if (it != chunks.end()) return it->second;
  // The mixer never writes into a raw chunk; its signature just lacks const.
  auto* bytes = reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(clip.samples.data()));
  const auto length = static_cast<Uint32>(clip.samples.size() * sizeof(std::int16_t));
  Mix_Chunk* chunk = mixer->quickLoadRaw(bytes, length);
  if (!chunk) spdlog::warn("Sound '{}' could not be loaded into the mixer ({})", clip.name, Mix_GetError());
  chunks.emplace(&clip, chunk);
  return chunk;
}

}  // namespace engine
