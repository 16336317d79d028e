/*
 * Renders recipes to 16-bit clips and checks the samples themselves: their count, peak, loudness
 * and whether two renders are equal. Recipes come from two sources, a hand-filled one with many
 * knobs turned and the game's own list loaded from data/sounds.toml. Two small meters, one for
 * peak and one for average level, turn a clip into numbers that can be held against limits in
 * units of full scale, 32767. Rendered game sounds also pass through the WAV writer, whose byte
 * layout has its own test at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "WavWriter.h"
#include "engine/audio/SoundRecipes.h"
#include "engine/audio/SoundSynthesizer.h"

namespace {

using engine::AudioClip;
using engine::SoundRecipe;
using engine::SoundSynthesizer;
using engine::Waveform;

// Widening to int lets -32768 count as 32768, so a clip that touches the negative extreme fails a
// limit of 32767. An empty clip gives 0.
int Peak(const AudioClip& clip) {
  int peak = 0;
  for (const std::int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// Root of the mean square, as a share of full scale: a clip that stays at 3277 gives about 0.1.
// The squares are summed as doubles, and an empty clip gives 0 instead of dividing by zero.
double Rms(const AudioClip& clip) {
  double sum = 0;
  for (const std::int16_t s : clip.samples) sum += static_cast<double>(s) * s;
  return clip.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(clip.samples.size())) / 32767.0;
}

// Fields not named here, such as slide, dutyCycle and release, keep the defaults of SoundRecipe.
// The edits further down rely on that: each must set a value that differs from this recipe or from
// a default.
SoundRecipe Busy(Waveform waveform) {
  return {.name = "busy",
          .waveform = waveform,
          .startFrequency = 300,
          .endFrequency = 2000,
          .duration = 0.4f,
          .vibratoDepth = 1,
          .vibratoRate = 9,
          .arpeggio = {0, 7, -5},
          .arpeggioStep = 0.1f,
          .stepDecay = 0.1f,
          .volume = 0.8f,
          .lowPass = 0.3f,
          .seed = 42};
}

engine::SoundRecipeList GameSounds() {
  return engine::SoundRecipes::Load(std::filesystem::path(FH_SOURCE_DIR) / "data/sounds.toml");
}

TEST(SoundSynthesizer, SameRecipeGivesTheSameSamplesAndEveryKnobChangesThem) {
  for (const Waveform w :
       {Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Saw, Waveform::Noise}) {
    const SoundRecipe recipe = Busy(w);
    const AudioClip first = SoundSynthesizer::Render(recipe);
    EXPECT_EQ(first.samples, SoundSynthesizer::Render(recipe).samples) << static_cast<int>(w);
    // 0.4 * 44100 = 17640, so the float duration must not lose or gain a sample in rounding.
    EXPECT_EQ(first.samples.size(), 17640u) << "0.4 s at 44.1 kHz";
    // 0.8 * 32767 is 26213.6, rounded to 26214. The lower bound below, about 9830, keeps a silent
    // clip from passing.
    EXPECT_LE(Peak(first), std::lround(0.8 * 32767)) << "the peak never passes the recipe's volume";
    EXPECT_GT(Peak(first), 0.3 * 32767);

    SoundRecipe other = recipe;
    other.seed = 43;
    // Only noise listens to the seed.
    EXPECT_EQ(SoundSynthesizer::Render(other).samples == first.samples, w != Waveform::Noise);
  }
  const AudioClip base = SoundSynthesizer::Render(Busy(Waveform::Square));
  // Each call edits a fresh copy, so the changes do not add up and a difference can come only from
  // the one knob that was turned.
  auto changed = [&](auto edit) {
    SoundRecipe r = Busy(Waveform::Square);
    edit(r);
    return SoundSynthesizer::Render(r).samples != base.samples;
  };
  EXPECT_TRUE(changed([](SoundRecipe& r) { r.endFrequency = 1000; }));
  EXPECT_TRUE(changed([](SoundRecipe& r) { r.slide = engine::SlideCurve::Linear; }));
  EXPECT_TRUE(changed([](SoundRecipe& r) { r.arpeggio = {0, 4}; }));
  EXPECT_TRUE(changed([](SoundRecipe& r) { r.vibratoDepth = 0; }));
  EXPECT_TRUE(changed([](SoundRecipe& r) { r.lowPass = 0; }));
  EXPECT_TRUE(changed([](SoundRecipe& r) { r.dutyCycle = 0.25f; }));
  EXPECT_TRUE(changed([](SoundRecipe& r) { r.release = 0.2f; }));
}

TEST(SoundSynthesizer, FullVolumeSquareStaysInRangeAndStartsAndEndsSilent) {
  // The harshest case: full scale, no filter, instant attack, no release.
  const AudioClip clip = SoundSynthesizer::Render({.waveform = Waveform::Square,
                                                   .duration = 0.2f,
                                                   .attack = 0,
                                                   .decay = 0,
                                                   .sustain = 1,
                                                   .release = 0,
                                                   .volume = 1});
  // Exactly full scale: the loudest sample is neither scaled down nor wrapped round to a negative
  // value.
  EXPECT_EQ(Peak(clip), 32767);
  // With no attack the envelope would let a square wave start at full height, so the silent first
  // sample has to come from a fade at the edge. The 400 allowed at the end is about 1.2 % of full
  // scale.
  EXPECT_EQ(clip.samples.front(), 0);
  EXPECT_LE(std::abs(clip.samples.back()), 400) << "the edge fade leaves no click at the end";
}

TEST(SoundSynthesizer, OutOfRangeRecipeStillRendersSafely) {
  const AudioClip clip = SoundSynthesizer::Render(
      {.startFrequency = -5, .endFrequency = NAN, .duration = 60, .attack = 100, .volume = 3, .lowPass = 7});
  // Sixty seconds are cut to maxDuration, which bounds the memory a recipe can ask for.
  EXPECT_EQ(clip.samples.size(),
            static_cast<std::size_t>(SoundSynthesizer::maxDuration * AudioClip::sampleRate));
  EXPECT_LE(Peak(clip), 32767);
  EXPECT_TRUE(SoundSynthesizer::Render({.duration = 0}).samples.empty());
}

// The game's own sounds: every one loads cleanly, is short, audible, below full
// scale and unlike the others. Each is also written to build/.../sounds/ as a WAV
// file for listening and for measuring with sox.
TEST(GameSounds, EveryRecipeIsShortAudibleUnclippedAndDistinct) {
  const engine::SoundRecipeList list = GameSounds();
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(list.errors.empty()) << list.errors.front();
  ASSERT_EQ(list.recipes.size(), 9u) << "one sound per sound id 0..8";
  const std::filesystem::path folder = std::filesystem::path(FH_BINARY_DIR) / "sounds";
  std::filesystem::create_directories(folder);
  std::vector<AudioClip> clips;
  for (std::size_t i = 0; i < list.recipes.size(); ++i) {
    const SoundRecipe& recipe = list.recipes[i];
    const AudioClip clip = SoundSynthesizer::Render(recipe);
    SCOPED_TRACE(recipe.name);
    EXPECT_GE(clip.LengthSeconds(), 0.1f);
    EXPECT_LE(clip.LengthSeconds(), 1.2f);
    EXPECT_LE(Peak(clip), std::lround(recipe.volume * 32767));
    EXPECT_LE(Peak(clip), 0.6 * 32767) << "headroom for a few effects at once";
    EXPECT_GT(Peak(clip), 0.25 * 32767);
    // About 1311 on the sample scale. A clip with one loud spike and silence around it could pass
    // the peak check but not this one.
    EXPECT_GT(Rms(clip), 0.04);
    // Comparing with the clips kept so far covers each pair once, 36 comparisons for nine sounds.
    for (const AudioClip& earlier : clips) EXPECT_NE(clip.samples, earlier.samples) << earlier.name;
    // The recipe's name becomes part of the file name, so it must not hold a path separator.
    EXPECT_TRUE(audiotest::WriteWav(clip, folder / (std::to_string(i) + "-" + recipe.name + ".wav")));
    clips.push_back(clip);
  }
}

TEST(WavWriter, WritesAHeaderThatDescribesTheSamples) {
  const AudioClip clip{.name = "two", .samples = {1, -2}};
  const auto path = std::filesystem::path(FH_BINARY_DIR) / "wav_writer_test.wav";
  ASSERT_TRUE(audiotest::WriteWav(clip, path));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 44 header bytes and two samples of two bytes each.
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(static_cast<unsigned char>(bytes[40]), 4u);  // data bytes
  // The length is given because the text holds a zero byte. Low byte first, 1 is 01 00 and -2 is
  // FE FF.
  EXPECT_EQ(bytes.substr(44), std::string("\x01\x00\xFE\xFF", 4));
  std::filesystem::remove(path);
}

}  // namespace
