/*
 * Counts every play but records only the first ones up to the limit; Clear empties the list and
 * keeps its reserved memory.
 */
#include "engine/audio/NullAudioDevice.h"

namespace engine {

NullAudioDevice::NullAudioDevice(std::size_t recordLimit) : recordLimit(recordLimit) {
  played.reserve(recordLimit);
}

void NullAudioDevice::PlayOneShot(const AudioClip& clip, float volume) {
  ++playCount;
  if (played.size() < recordLimit) played.push_back({&clip, volume});
}

void NullAudioDevice::Clear() noexcept {
  played.clear();
  playCount = 0;
}

}  // namespace engine
