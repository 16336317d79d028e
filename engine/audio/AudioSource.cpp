/*
 * Sends both ways of playing through PlayOneShot, so its active check and volume scaling cover
 * Play too.
 */
#include "engine/audio/AudioSource.h"

namespace engine {

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
  if (!IsActiveAndEnabled()) return;
  device->PlayOneShot(oneShot, volume * volumeScale);
}

void AudioSource::Play() {
  if (clip) PlayOneShot(*clip);
}

}  // namespace engine
