// Editor-set values: the data file is the schema, overrides keep its types.
#include <gtest/gtest.h>

#include "Tunables.h"

namespace {

// Parse returns either the tunables or an error text. EXPECT_TRUE prints that text but does not
// stop, so on a failure the std::get below throws and ends the test.
app::Tunables Parse(std::string_view text) {
  auto parsed = app::Tunables::Parse(text, "test.toml");
  EXPECT_TRUE(std::holds_alternative<app::Tunables>(parsed)) << std::get<std::string>(parsed);
  return std::get<app::Tunables>(std::move(parsed));
}

TEST(Tunables, OverridesTakeTheTypeTheFileGives) {
  app::Tunables t = Parse(
      "[GameManager]\ninitialhealth = 3\ncomboPeriod = 1.2\neraseScoreData = false\n"
      "[Menu]\ntitle = \"Fernhollow\"\n[WorldGeneratorScript]\nheights = [0, 0.1, 0.2]\n");
  struct Case {
    const char* assignment;
    bool ok;
  };
  // ok means the override is accepted, that is, Override returns no error. Refused are 5.5 for a
  // whole number, "inf", "yes" for a bool, an empty value, a trailing comma, a key the file lacks
  // and a text without "=".
  const Case cases[] = {
      {"GameManager.initialhealth=5", true},   {"GameManager.initialhealth=5.5", false},
      {"GameManager.initialhealth=", false},   {"GameManager.comboPeriod=0.8", true},
      {"GameManager.comboPeriod=fast", false}, {"GameManager.comboPeriod=inf", false},
      {"GameManager.eraseScoreData=true", true}, {"GameManager.eraseScoreData=yes", false},
      {"Menu.title=Hollow Fern", true},        {"WorldGeneratorScript.heights=0.5,1", true},
      {"WorldGeneratorScript.heights=0.5,", false}, {"GameManager.speed=3", false},
      {"GameManager.initialhealth", false},
  };
  // All cases run on the same t, so the refused 5.5 and empty value must leave the earlier 5 in
  // place for the check below.
  for (const Case& c : cases) EXPECT_EQ(!t.Override(c.assignment).has_value(), c.ok) << c.assignment;
  EXPECT_EQ(t.Int("GameManager.initialhealth", 1, 9), 5);
  EXPECT_FLOAT_EQ(t.Float("GameManager.comboPeriod", 0, 9), 0.8f);
  EXPECT_TRUE(t.Bool("GameManager.eraseScoreData"));
  EXPECT_EQ(t.String("Menu.title"), "Hollow Fern");
  // An override may change the length of a list: three numbers in the file, two here.
  EXPECT_EQ(t.Floats("WorldGeneratorScript.heights", 0, 1), (std::vector<float>{0.5f, 1.0f}));
  EXPECT_TRUE(t.Problems().empty());
}

TEST(Tunables, TheShippedFileLoads) {
  auto loaded = app::Tunables::Load(std::string(FH_SOURCE_DIR) + "/data/tunables.toml");
  // ASSERT rather than EXPECT, since the next line cannot read the tunables out of an error.
  ASSERT_TRUE(std::holds_alternative<app::Tunables>(loaded)) << std::get<std::string>(loaded);
  EXPECT_TRUE(std::get<app::Tunables>(loaded).Has("GameManager.initialhealth"));
}

}  // namespace
