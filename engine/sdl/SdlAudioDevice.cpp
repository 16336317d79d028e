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

namespace engine {

namespace {
constexpr int kBufferFrames = 512;  // ~12 ms at 44.1 kHz: a pick-up is heard at once

// SDL's audio start and stop are not safe from two threads at once: devices made and
// destroyed while a driver shutdown runs wait for it here.
std::mutex& AudioDriverLock() {
  static std::mutex lock;
  return lock;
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
      // No format changes allowed: SDL converts the mono 16-bit stream for the card, so
      // clips are handed to the mixer as they are, without a converted copy.
      if (Mix_OpenAudioDevice(AudioClip::sampleRate, AUDIO_S16SYS, 1, kBufferFrames, nullptr, 0) != 0)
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
  Mix_AllocateChannels(channelCount);
  open = true;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (driverShutdown.joinable()) driverShutdown.join();
  const std::lock_guard driver(AudioDriverLock());
  if (open) {
    // Channels stop before their chunks go, so the mixer thread never reads freed ones.
    Mix_HaltChannel(-1);
    for (auto& [clip, chunk] : chunks)
      if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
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
  const int channel = Mix_GroupAvailable(-1);
  if (channel < 0) {
    ++dropped;
    return;
  }
  const float v = std::clamp(volume, 0.0f, 1.0f);
  Mix_Volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
  if (Mix_PlayChannel(channel, chunk, 0) < 0) ++dropped;
}

Mix_Chunk* SdlAudioDevice::ChunkFor(const AudioClip& clip) {
  if (!open || clip.samples.empty()) return nullptr;
  const auto it = chunks.find(&clip);
  if (it != chunks.end()) return it->second;
  // The mixer never writes into a raw chunk; its signature just lacks const.
  auto* bytes = reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(clip.samples.data()));
  const auto length = static_cast<Uint32>(clip.samples.size() * sizeof(std::int16_t));
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(bytes, length);
  if (!chunk) spdlog::warn("Sound '{}' could not be loaded into the mixer ({})", clip.name, Mix_GetError());
  chunks.emplace(&clip, chunk);
  return chunk;
}

}  // namespace engine
