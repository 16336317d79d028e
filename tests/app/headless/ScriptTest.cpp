// Script lines as the parser reads them: quoted words, comments, and the lines it must
// refuse with their number instead of guessing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/headless/Script.h"

namespace app {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(Script, QuotesHoldSpacesHashesAndEscapedQuotes) {
  // After C++ unescaping, the second line reads `"say \"hi\" # still"`: the escaped quotes do not
  // end the word, so the # behind them is still text. On the first line the # after the closing
  // quote starts a comment.
  const auto parsed = ParseScript("1 shot \"a b#c\"  # a comment\n2 shot \"say \\\"hi\\\" # still\"\n");
  ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << std::get<std::string>(parsed);
  const Script& script = std::get<Script>(parsed);
  ASSERT_EQ(script.actions.size(), 2u);
  // The time and the verb are not among the args, so a shot with one quoted word has exactly one.
  EXPECT_THAT(script.actions[0].args, ElementsAre("a b#c"));
  EXPECT_THAT(script.actions[1].args, ElementsAre("say \"hi\" # still"));
}

TEST(Script, AnUnclosedQuoteIsAnErrorNamingItsLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"0 key \"UP\n", "line 1: a quote is opened and never closed"},
      {"0 quit\n\n2 shot \"a.png # not a comment\n", "line 3: a quote is opened and never closed"},
      {"0 shot \"ends with an escaped quote\\\"\n", "line 1: a quote is opened and never closed"},
  };
  for (const auto& [text, message] : cases) {
    const auto parsed = ParseScript(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << text;
    EXPECT_THAT(std::get<std::string>(parsed), HasSubstr(message));
  }
}

TEST(Script, AKeyNameNoKeyHasIsAnErrorNamingItsLine) {
  // One bad line refuses the whole script, though the line before it is good.
  const auto parsed = ParseScript("0 key UP\n1 key SIDEWAYS\n");
  ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
  EXPECT_EQ(std::get<std::string>(parsed), "line 2: unknown key 'SIDEWAYS'");
  EXPECT_TRUE(std::holds_alternative<Script>(ParseScript("0 key space\n1 key LEFT\n")));
}

TEST(Script, KeysJoinedByPlusArePressedTogetherInTheirOrder) {
  using engine::Key;
  // The vectors compare in order, so Shift must come before Tab. An empty part, as between the
  // pluses of "SHIFT++TAB", voids the whole chord, valid keys included.
  const std::pair<const char*, std::optional<std::vector<Key>>> cases[] = {
      {"TAB", std::vector{Key::Tab}},
      {"shift+tab", std::vector{Key::Shift, Key::Tab}},
      {"SHIFT+ESC", std::vector{Key::Shift, Key::Escape}},
      {"SHIFT+", std::nullopt},
      {"+TAB", std::nullopt},
      {"SHIFT++TAB", std::nullopt},
      {"SHIFT+SIDEWAYS", std::nullopt},
  };
  for (const auto& [text, keys] : cases) EXPECT_EQ(ParseKeyChord(text), keys) << text;
  // The message quotes the chord as written, not just the part that failed.
  EXPECT_EQ(std::get<std::string>(ParseScript("0 key SHIFT+TAB\n1 key SHIFT+\n")),
            "line 2: unknown key 'SHIFT+'");
}

TEST(Script, ServiceLinesNeedTheirWords) {
  EXPECT_TRUE(std::holds_alternative<Script>(
      ParseScript("0 service signin\n0 service signin silent\n1 service report best_score 10\n"
                  "2 service scores max_area around 5\n3 service name \"Fox Fan\"\n")));
  // In turn: no verb, an unknown option, no number, a word for a number, an unknown range, no
  // name, an unknown verb. All get the same usage text.
  for (const char* line : {"0 service\n", "0 service signin loudly\n", "0 service report best_score\n",
                           "0 service report best_score many\n", "0 service scores best_score middle 5\n",
                           "0 service name\n", "0 service fly\n"}) {
    const auto parsed = ParseScript(line);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << line;
    EXPECT_THAT(std::get<std::string>(parsed), HasSubstr("expected service signin")) << line;
  }
}

}  // namespace
}  // namespace app
