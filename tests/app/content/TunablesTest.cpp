// Editor-set values: the data file is the schema, overrides keep its types.
#include <gtest/gtest.h>

#include "app/content/Tunables.h"

namespace {

// A failed parse is reported by the EXPECT, whose message is built only on failure. ASSERT can't
// be used in a function that returns a value, so what ends the test then is the last std::get,
// which throws on the wrong alternative.
app::Tunables Parse(std::string_view text) {
  auto parsed = app::Tunables::Parse(text, "test.toml");
  EXPECT_TRUE(std::holds_alternative<app::Tunables>(parsed)) << std::get<std::string>(parsed);
  return std::get<app::Tunables>(std::move(parsed));
}

TEST(Tunables, OverridesTakeTheTypeTheFileGives) {
  // The kinds of value set here (integer, float, bool, text, list) decide which overrides below
  // are taken.
  app::Tunables t = Parse(
      "[GameManager]\ninitialhealth = 3\ncomboPeriod = 1.2\neraseScoreData = false\n"
      "[Menu]\ntitle = \"Fernhollow\"\n[WorldGeneratorScript]\nheights = [0, 0.1, 0.2]\n");
  struct Case {
    const char* assignment;
    bool ok;
  };
  // The cases run in order on one object, so a refused line must also leave the value before it
  // alone: initialhealth becomes 5, and neither 5.5 nor the empty text may change that.
  const Case cases[] = {
      {"GameManager.initialhealth=5", true},
      {"GameManager.initialhealth=5.5", false},
      {"GameManager.initialhealth=", false},
      {"GameManager.comboPeriod=0.8", true},
      {"GameManager.comboPeriod=fast", false},
      {"GameManager.comboPeriod=inf", false},
      {"GameManager.eraseScoreData=true", true},
      {"GameManager.eraseScoreData=yes", false},
      {"Menu.title=Hollow Fern", true},
      {"WorldGeneratorScript.heights=0.5,1", true},
      {"WorldGeneratorScript.heights=0.5,", false},
      {"GameManager.speed=3", false},
      {"GameManager.initialhealth", false},
  };
  // Override returns an error or nothing, so an empty result means the assignment was taken.
  for (const Case& c : cases) EXPECT_EQ(!t.Override(c.assignment).has_value(), c.ok) << c.assignment;
  EXPECT_EQ(t.Int("GameManager.initialhealth", 1, 9), 5);
  EXPECT_FLOAT_EQ(t.Float("GameManager.comboPeriod", 0, 9), 0.8f);
  EXPECT_TRUE(t.Bool("GameManager.eraseScoreData"));
  EXPECT_EQ(t.String("Menu.title"), "Hollow Fern");
  // An override replaces the whole list and may change its length: three heights become two.
  EXPECT_EQ(t.Floats("WorldGeneratorScript.heights", 0, 1), (std::vector<float>{0.5f, 1.0f}));
  EXPECT_TRUE(t.Problems().empty());
}

TEST(Tunables, TheShippedFileLoads) {
  auto loaded = app::Tunables::Load(std::string(FH_SOURCE_DIR) + "/data/tunables.toml");
  ASSERT_TRUE(std::holds_alternative<app::Tunables>(loaded)) << std::get<std::string>(loaded);
  EXPECT_TRUE(std::get<app::Tunables>(loaded).Has("GameManager.initialhealth"));
}

}  // namespace

// Every read names its range; what is outside it, of another type or missing becomes a
// problem naming the value, and the read still gives a value inside the range, so the
// assembly can finish and report everything at once.
TEST(Tunables, ReadsOutsideTheirRangeAreProblemsThatNameTheValue) {
  // Each bad value breaks one rule; huge, for example, is one more than the largest 32-bit int.
  // The double 0.001 lies just below 0.001f, so comparing edge with its bound in double would
  // refuse it.
  app::Tunables t = Parse(
      "[A]\nhealth = -2\nhuge = 2147483648\nrate = nan\nfar = inf\nname = \"\"\nflag = 1\n"
      "spot = [0, 1]\nbright = [0, 0, 2, 1]\nwidth = 7\nheights = [0.1, 5]\nedge = 0.001\nedges = [0.3]\n");
  // A bound written in the file is inside the range.
  EXPECT_FLOAT_EQ(t.Float("A.edge", 0.001f, 0.1f), 0.001f);
  EXPECT_EQ(t.Floats("A.edges", 0, 0.3f), std::vector<float>{0.3f});
  // A refused number gives the low end of the range, not the nearest bound: 2147483648 reads as 1
  // and not 99, and inf below reads as -1.
  EXPECT_EQ(t.Int("A.health", 1, 99), 1);
  EXPECT_EQ(t.Int("A.huge", 1, 99), 1);
  EXPECT_FLOAT_EQ(t.Float("A.rate", 0.5f, 2), 0.5f);
  EXPECT_FLOAT_EQ(t.Float("A.far", -1, 1), -1);
  EXPECT_EQ(t.String("A.name"), "");
  EXPECT_FALSE(t.Bool("A.flag"));
  EXPECT_EQ(t.Vec3("A.spot"), (engine::Vec3{}));
  EXPECT_EQ(t.Colors("A.bright").size(), 1u);
  const int widths[] = {6, 8};
  // 7 lies between the allowed widths but is not one of them, so the read gives the first, 6.
  EXPECT_EQ(t.IntOf("A.width", widths), 6);
  EXPECT_EQ(t.Floats("A.heights", 0, 1).size(), 1u);
  EXPECT_EQ(t.Int("A.gone", 3, 5), 3);
  // Problems are compared by index, so this list follows the order of the failing reads above; a
  // read added there needs its entry at the same place. The two edge reads leave none.
  const char* expected[] = {
      "test.toml: A.health is -2; it must be an integer from 1 to 99",
      "A.huge is 2147483648",
      "A.rate is nan; it must be a number from 0.5 to 2",
      "A.far is inf",
      "A.name is \"\"; it must be a text that is not empty",
      "A.flag is 1; it must be true or false",
      "A.spot is [0, 1]; it must be three numbers",
      "A.bright is [0, 0, 2, 1]",
      "A.width is 7; it must be one of 6, 8",
      "A.heights is [0.1, 5]",
      "test.toml: A.gone is missing; add it as an integer from 3 to 5",
  };
  // The count must match before the loop indexes Problems().
  ASSERT_EQ(t.Problems().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i)
    EXPECT_NE(t.Problems()[i].find(expected[i]), std::string::npos) << t.Problems()[i];
}

TEST(Tunables, AnOverrideIsNamedAsOneAndValuesNothingReadsAreListed) {
  app::Tunables t = Parse("[A]\nhealth = 3\nleftover = 1\n");
  // 0 is an integer like the file's 3, so the override passes and only the ranged read below
  // refuses it.
  ASSERT_FALSE(t.Override("A.health=0").has_value()) << "the range is the reader's to check";
  EXPECT_EQ(t.Int("A.health", 1, 5), 1);
  ASSERT_EQ(t.Problems().size(), 1u);
  EXPECT_EQ(t.Problems()[0], "--set A.health is 0; it must be an integer from 1 to 5");
  // health counts as read although its value was refused; only leftover was never asked for.
  EXPECT_EQ(t.Unread(), std::vector<std::string>{"A.leftover"});
}
