/*
 * Checks the silent audio device and the source that plays through it. The device makes no sound
 * but records clips and volumes, and the source tests read that record to see what would have been
 * heard.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/runtime/Scene.h"

namespace {

using engine::AudioClip;

TEST(NullAudioDevice, RecordsEveryPlayUpToItsLimitAndCountsThemAll) {
  const AudioClip a{.name = "a", .samples = {1}};
  const AudioClip b{.name = "b", .samples = {2}};
  // Room for two records. The third play is left out of the list but still counted.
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
  // The source's volume scales the one-shot's: 0.5 × 0.5 = 0.25.
  EXPECT_FLOAT_EQ(device.PlayedClips()[1].volume, 0.25f);

  object.SetActive(false);
  source.Play();
  // Active again before the source is disabled, so each of the two silent plays has just one
  // cause.
  object.SetActive(true);
  source.SetEnabled(false);
  source.Play();
  EXPECT_EQ(device.PlayCount(), 2u);
}

}  // namespace
