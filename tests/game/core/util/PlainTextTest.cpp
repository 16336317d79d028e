#include <gtest/gtest.h>

#include <string>

#include "game/core/util/PlainText.h"

namespace {

TEST(PlainLabelText, KeepsWhatTheFontsDrawAndNeutralisesTheRest) {
  struct Case {
    std::string in;
    std::size_t max;
    std::string out;
  };
  const Case cases[] = {
      {"Fox 17", 64, "Fox 17"},
      {"<b>Boss</b>", 64, "\u00ABb>Boss\u00AB/b>"},  // no tag can open
      {"Zo\u00EB", 64, "Zo\u00EB"},                  // Latin-1 is drawn
      {"\u0416\u4E2D.", 64, "??."},                  // scripts the fonts lack stay visible
      {"a\nb\tc", 64, "a?b?c"},                      // no line breaks from outside
      {"\xC3", 64, "?"},                             // a cut sequence
      {"\xE2\x82", 64, "??"},
      {"abcdef", 3, "abc"},
      {"\u00E9\u00E9\u00E9\u00E9", 2, "\u00E9\u00E9"},  // characters, not bytes
  };
  for (const Case& c : cases) EXPECT_EQ(game::PlainLabelText(c.in, c.max), c.out) << c.in;
}

TEST(PlainLabelText, CountsAndCutsByCharacters) {
  EXPECT_EQ(game::CharacterCount("\u00E9t\u00E9"), 3U);
  EXPECT_EQ(game::CharacterCount("\xFF"), 1U);
  EXPECT_EQ(game::FirstCharacters("\u00E9t\u00E9", 2), "\u00E9t");
  EXPECT_EQ(game::FirstCharacters("ab", 5), "ab");
}

}  // namespace
