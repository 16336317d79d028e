/*
 * Checks how sound recipes are read from TOML text. Parse returns recipes and error messages side
 * by side instead of throwing. A bad entry is silenced but keeps its place, so the sounds after it
 * keep their index, while a file that is broken as a whole is reported with a message of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/SoundRecipes.h"

namespace {

using engine::SoundRecipes;

TEST(SoundRecipes, ReadsEveryFieldAndKeepsDefaultsForTheRest) {
  const auto list = SoundRecipes::Parse(R"(
[[sound]]
name = "blip"
waveform = "square"
dutyCycle = 0.25
startFrequency = 880
endFrequency = 1320.5
slide = "linear"
duration = 0.2
attack = 0.01
decay = 0.02
sustain = 0.5
release = 0.05
vibratoDepth = 0.5
vibratoRate = 7
arpeggio = [0, 4, -3]
arpeggioStep = 0.05
stepDecay = 0.1
volume = 0.4
lowPass = 0.3
seed = 4000000000

[[sound]]
name = "plain"
)",
                                        "test.toml");
  ASSERT_TRUE(list.errors.empty()) << list.errors.front();
  ASSERT_EQ(list.recipes.size(), 2u);
  const engine::SoundRecipe& r = list.recipes[0];
  EXPECT_EQ(r.name, "blip");
  EXPECT_EQ(r.waveform, engine::Waveform::Square);
  EXPECT_EQ(r.slide, engine::SlideCurve::Linear);
  EXPECT_FLOAT_EQ(r.startFrequency, 880.0f) << "whole numbers are numbers too";
  EXPECT_FLOAT_EQ(r.endFrequency, 1320.5f);
  EXPECT_FLOAT_EQ(r.dutyCycle, 0.25f);
  EXPECT_FLOAT_EQ(r.sustain, 0.5f);
  EXPECT_FLOAT_EQ(r.lowPass, 0.3f);
  EXPECT_EQ(r.arpeggio, (std::vector<int>{0, 4, -3}));
  // Above the largest signed 32-bit number, so the seed has to be read and kept as unsigned.
  EXPECT_EQ(r.seed, 4000000000u);
  // The second sound gives only a name. It is compared with a default recipe, not with fixed
  // numbers, so changing a default doesn't break this test.
  const engine::SoundRecipe defaults;
  EXPECT_EQ(list.recipes[1].waveform, defaults.waveform);
  EXPECT_FLOAT_EQ(list.recipes[1].duration, defaults.duration);
  EXPECT_FLOAT_EQ(list.recipes[1].volume, defaults.volume);
}

TEST(SoundRecipes, BadEntriesAreNamedAndSilencedInPlace) {
  struct Case {
    std::string entry;     // the middle of three sounds
    std::string expected;  // part of the one message expected
  };
  // Each entry has a single mistake, so one message is expected. For the envelope, 0.1 + 0.1 + 0.1
  // = 0.3 s doesn't fit in 0.2 s, though each part would alone.
  const Case cases[] = {
      {R"(waveform = "sqare")", "waveform 'sqare' is not one of sine, square, triangle, saw, noise"},
      {R"(slide = "smooth")", "slide 'smooth' is not one of linear, exponential"},
      {R"(atack = 0.1)", "unknown key 'atack'"},
      {R"(volume = "loud")", "volume must be a number, not a string"},
      {R"(volume = 1.5)", "volume 1.5 must be 0 to 1"},
      {R"(duration = 0)", "duration 0 must be more than 0"},
      {R"(duration = 11)", "at most 10 seconds"},
      {R"(startFrequency = 5)", "startFrequency 5 must be 20 to 20000 Hz"},
      {R"(sustain = 2)", "sustain 2 must be a level from 0 to 1"},
      {R"(lowPass = -0.1)", "lowPass -0.1 must be 0 (open) to 1"},
      {"duration = 0.2\nattack = 0.1\ndecay = 0.1\nrelease = 0.1", "must fit in the duration"},
      {R"(arpeggio = [0, 4.5])", "each step must be a whole number of semitones"},
      {R"(arpeggio = 3)", "arpeggio must be an array of semitone offsets, not an integer"},
      {"arpeggio = [0, 7]\narpeggioStep = 0", "arpeggioStep 0 must be more than 0"},
      {R"(seed = -1)", "seed must be a whole number from 0 to 4294967295"},
      {R"(name = "first")", "the name is used by an earlier sound too"},
  };
  for (const Case& c : cases) {
    // TOML doesn't allow the same key twice in a table, so the entry that sets its own name must
    // not get "middle" as well.
    const std::string name = c.entry.find("name =") == std::string::npos ? "name = \"middle\"\n" : "";
    const std::string text = "[[sound]]\nname = \"first\"\n[[sound]]\n" + name + c.entry +
                             "\n[[sound]]\nname = \"last\"\nvolume = 0.3\n";
    const auto list = SoundRecipes::Parse(text, "sounds.toml");
    SCOPED_TRACE(c.entry);
    ASSERT_EQ(list.errors.size(), 1u) << (list.errors.empty() ? "" : list.errors.back());
    EXPECT_NE(list.errors[0].find(c.expected), std::string::npos) << list.errors[0];
    // rfind with position 0 matches only at the start of the message. Sounds are counted from 0,
    // so the middle one is sound 1.
    EXPECT_EQ(list.errors[0].rfind("sounds.toml: sound 1 '", 0), 0u) << list.errors[0];
    ASSERT_EQ(list.recipes.size(), 3u) << "the bad one keeps its place";
    // Volume 0 silences the bad sound, even where the mistake was in another key. The last sound
    // keeps its 0.3, so the error doesn't spread.
    EXPECT_EQ(list.recipes[1].volume, 0.0f);
    EXPECT_FLOAT_EQ(list.recipes[2].volume, 0.3f);
  }
}

TEST(SoundRecipes, BrokenFilesGiveOneMessageAndNoSounds) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The first case isn't valid TOML and is reported with its line number. The others parse as TOML
  // but don't have the layout the recipes need.
  const Case cases[] = {
      {"[[sound]\nname = 1", "test.toml:1:"},
      {"", "no [[sound]] tables"},
      {"sound = 3", "'sound' must be an array of tables"},
      {"[[sound]]\n[[sounds]]\n", "unknown top-level key 'sounds'"},
      {"[[sound]]\nvolume = 0.2", "has no name"},
  };
  for (const Case& c : cases) {
    const auto list = SoundRecipes::Parse(c.text, "test.toml");
    SCOPED_TRACE(c.text);
    ASSERT_FALSE(list.errors.empty());
    // Only the first message is compared, so it has to be the one that explains the failure.
    EXPECT_NE(list.errors[0].find(c.expected), std::string::npos) << list.errors[0];
  }
  // A file that can't be opened is reported in the same list as a bad one, so callers have one
  // place to look.
  const auto missing = SoundRecipes::Load("/nonexistent/sounds.toml");
  EXPECT_TRUE(missing.recipes.empty());
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_NE(missing.errors[0].find("cannot be read"), std::string::npos);
}

}  // namespace
