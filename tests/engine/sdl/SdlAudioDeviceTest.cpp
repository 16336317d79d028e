#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/audio/SoundSynthesizer.h"
#include "engine/sdl/SdlAudioDevice.h"

namespace {

using engine::AudioClip;

// Sets SDL's audio driver for one test and puts the old value back.
class AudioDriverGuard {
 public:
  explicit AudioDriverGuard(const char* driver) {
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) previous = old;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~AudioDriverGuard() {
    if (previous) {
      setenv("SDL_AUDIODRIVER", previous->c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
  }

 private:
  std::optional<std::string> previous;
};

// SDL's dummy driver stands in for a sound card: the real mixer path runs, with
// overlapping one-shots on separate channels, on any machine.
TEST(SdlAudioDevice, PlaysOverlappingOneShotsThroughTheMixer) {
  AudioDriverGuard driver("dummy");
  const AudioClip clip = engine::SoundSynthesizer::Render({.name = "beep", .duration = 10.0f});
  engine::SdlAudioDevice device;
  ASSERT_TRUE(device.IsAudible());
  device.Prepare(clip);
  for (int i = 0; i < engine::SdlAudioDevice::channelCount; ++i) device.PlayOneShot(clip, 0.8f);
  EXPECT_EQ(device.DroppedCount(), 0) << "every channel takes one";
  device.PlayOneShot(AudioClip{.name = "empty"}, 1.0f);  // nothing to play, nothing breaks
}

TEST(SdlAudioDevice, WithoutASoundCardItIsSilentAndHarmless) {
  AudioDriverGuard driver("no-such-driver");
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
  AudioDriverGuard driver("alsa");
  setenv("AUDIODEV", "fernhollow-no-such-card", 1);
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
  unsetenv("AUDIODEV");
}

}  // namespace

// SDL's audio start-up talks to D-Bus when a display is there (under xvfb-run),
// and libdbus keeps one allocation for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
