#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/audio/SoundSynthesizer.h"
#include "engine/runtime/Scene.h"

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

TEST(NullAudioDevice, RecordsEveryPlayUpToItsLimitAndCountsThemAll) {
  const AudioClip a{.name = "a", .samples = {1}};
  const AudioClip b{.name = "b", .samples = {2}};
  engine::NullAudioDevice device(2);
  device.PlayOneShot(a, 1.0f);
  device.PlayOneShot(a, 0.5f);
  device.PlayOneShot(b, 1.0f);
  ASSERT_EQ(device.PlayedClips().size(), 2u);
  EXPECT_EQ(device.PlayedClips()[0].clip, &a);
  EXPECT_EQ(device.PlayedClips()[1].clip, &a) << "the same clip twice: two one-shots";
  EXPECT_FLOAT_EQ(device.PlayedClips()[1].volume, 0.5f);
  EXPECT_EQ(device.PlayCount(), 3u);
  EXPECT_FALSE(device.IsAudible());
  device.Clear();
  EXPECT_TRUE(device.PlayedClips().empty());
  EXPECT_EQ(device.PlayCount(), 0u);
}

TEST(AudioSource, PlaysThroughItsDeviceOnlyWhileActiveAndEnabled) {
  engine::Scene scene;
  engine::NullAudioDevice device;
  const AudioClip own{.name = "own", .samples = {1}};
  const AudioClip other{.name = "other", .samples = {2}};
  engine::GameObject& object = scene.CreateObject("Speaker");
  auto& source = object.AddComponent<engine::AudioSource>(device);
  source.clip = &own;
  source.volume = 0.5f;
  source.Play();
  source.PlayOneShot(other, 0.5f);
  ASSERT_EQ(device.PlayCount(), 2u);
  EXPECT_EQ(device.PlayedClips()[0].clip, &own);
  EXPECT_FLOAT_EQ(device.PlayedClips()[0].volume, 0.5f);
  EXPECT_EQ(device.PlayedClips()[1].clip, &other);
  EXPECT_FLOAT_EQ(device.PlayedClips()[1].volume, 0.25f);

  object.SetActive(false);
  source.Play();
  object.SetActive(true);
  source.SetEnabled(false);
  source.Play();
  EXPECT_EQ(device.PlayCount(), 2u);
}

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

}  // namespace

// SDL's audio start-up talks to D-Bus when a display is there (under xvfb-run),
// and libdbus keeps one allocation for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
