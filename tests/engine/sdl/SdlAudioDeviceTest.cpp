#include <gtest/gtest.h>

#include <string>

#include "../../support/ScopedEnv.h"
#include "engine/audio/SoundSynthesizer.h"
#include "engine/sdl/SdlAudioDevice.h"

namespace {

using engine::AudioClip;
using test_support::ScopedEnv;

// SDL's dummy driver stands in for a sound card: the real mixer path runs, with
// overlapping one-shots on separate channels, on any machine.
TEST(SdlAudioDevice, PlaysOverlappingOneShotsThroughTheMixer) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const AudioClip clip = engine::SoundSynthesizer::Render({.name = "beep", .duration = 10.0f});
  engine::SdlAudioDevice device;
  ASSERT_TRUE(device.IsAudible());
  device.Prepare(clip);
  for (int i = 0; i < engine::SdlAudioDevice::channelCount; ++i) device.PlayOneShot(clip, 0.8f);
  EXPECT_EQ(device.DroppedCount(), 0) << "every channel takes one";
  device.PlayOneShot(AudioClip{.name = "empty"}, 1.0f);  // nothing to play, nothing breaks
}

TEST(SdlAudioDevice, WithoutASoundCardItIsSilentAndHarmless) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  const AudioClip clip = engine::SoundSynthesizer::Render({.name = "beep", .duration = 0.1f});
  engine::SdlAudioDevice device;
  EXPECT_FALSE(device.IsAudible());
  device.Prepare(clip);
  device.PlayOneShot(clip, 1.0f);
  EXPECT_EQ(device.DroppedCount(), 0);
}

// A driver that starts but finds no card is shut down behind the device's back; a
// device made again meanwhile, and both going, must not trip over that shutdown.
TEST(SdlAudioDevice, ADriverWithoutItsCardIsShutDownWhileDevicesComeAndGo) {
  ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
  ScopedEnv card("AUDIODEV", "fernhollow-no-such-card");
  const AudioClip clip = engine::SoundSynthesizer::Render({.name = "beep", .duration = 0.1f});
  {
    engine::SdlAudioDevice first;
    engine::SdlAudioDevice second;
    for (engine::SdlAudioDevice* device : {&first, &second}) {
      EXPECT_FALSE(device->IsAudible());
      device->PlayOneShot(clip, 1.0f);
    }
  }
  engine::SdlAudioDevice again;
  EXPECT_FALSE(again.IsAudible());
}

}  // namespace

// SDL's audio start-up talks to D-Bus when a display is there (under xvfb-run),
// and libdbus keeps one allocation for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
