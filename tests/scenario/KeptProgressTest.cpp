// A player's progress survives odd values, files and folders: runs at the edge of the
// number ranges, saves from other versions of the game, links and leftovers in the
// data folder. Each case prepares the files a player could have and plays the real game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Scenario.h"

namespace {

using scenario::Game;
namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kTop = 2147483647;

fs::path SaveFolder(const Game& game) { return game.DataFolder() / "data" / "SysConfig" / "rwd"; }

// The saved run of the fixture (area 4 of the desert at width 10), ready to be changed.
json FixtureRun() {
  std::ifstream in(fs::path(FH_SOURCE_DIR) / "tests" / "fixtures" / "nrbf" / "sysptr.json");
  return json::parse(in);
}

// Writes a saved run with the save tool, as the game would have written it.
void WriteSavedRun(const Game& game, const json& run) {
  fs::create_directories(SaveFolder(game));
  const fs::path input = game.DataFolder() / "run.json";
  std::ofstream(input) << run.dump();
  const std::string write = std::string("'") + FH_SAVE_TOOL + "' write playlater '" +
                            (SaveFolder(game) / "sysptr.fox").string() + "' < '" + input.string() + "'";
  ASSERT_EQ(std::system(write.c_str()), 0);
}

// The saved run on disk, read back with the save tool.
json ReadSavedRun(const Game& game) {
  const fs::path output = game.DataFolder() / "dump.json";
  const std::string dump = std::string("'") + FH_SAVE_TOOL + "' dump '" +
                           (SaveFolder(game) / "sysptr.fox").string() + "' > '" + output.string() + "'";
  if (std::system(dump.c_str()) != 0) return {};
  std::ifstream in(output);
  return json::parse(in, nullptr, false);
}

// Normal carrots every 0.1 s from `from` on.
std::string Carrots(double from, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::to_string(from + 0.1 * i) + " fire game CollectableCollected\n";
  return s;
}

const char* kContinue = "0.5 fire ui StartGameOrLoadGame isLoadGame=true\n";

// A run a few carrots below the top of the score's range plays on: areas still ask
// for their points, the timed collectables' marks stay in range, and the run saved at
// the top is continued at the next start instead of being set aside.
TEST(KeptProgress, ARunAtTheTopOfTheScoreRangePlaysOnAndStaysSaved) {
  Game game;
  json run = FixtureRun();
  run["currentScore"] = kTop - 8;
  run["bonusScore"] = kTop - 3;
  run["fillScore"] = 0;
  run["scoreAddedToNextTarget"] = 12;
  run["nextTargetScore"] = kTop;  // where the target stops
  run["nextAppearanceOfCollectables"] = {kTop - 6, kTop - 2, kTop, kTop - 7};
  WriteSavedRun(game, run);

  const int carrots = 40;
  const auto played = game.Play(std::string(kContinue) + Carrots(1.0, carrots) +
                                "5.5 fire game SaveCurrentProgress\n6 quit\n");
  ASSERT_EQ(played.exitCode, 0) << played.stderrText;
  // An area asks for 8 points or more; a score stuck at the top must not finish one
  // at every carrot.
  const auto areas = played.Events("TargetScoreIsAchieved");
  EXPECT_GE(areas.size(), 1u);
  EXPECT_LE(areas.size(), static_cast<std::size_t>(carrots / 8));
  for (const auto& update : played.Events("UpdateScore")) {
    EXPECT_GE(update["fields"]["score"], 0);
    EXPECT_GE(update["fields"]["normalScore"], 0);
    EXPECT_GE(update["fields"]["fillAmount"], 0.0);
    EXPECT_LE(update["fields"]["fillAmount"], 1.0);
  }
  EXPECT_EQ(played.Messages(), (std::vector<std::string>{"Progress saved !"}));

  const json saved = ReadSavedRun(game);
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved["currentScore"], kTop);
  EXPECT_GE(saved["bonusScore"], kTop - 3);
  for (const auto& mark : saved["nextAppearanceOfCollectables"]) EXPECT_GE(mark, 0) << saved.dump();
  EXPECT_GE(saved["nextTargetScore"], 0);
  EXPECT_LE(saved["fillScore"], saved["scoreAddedToNextTarget"]);

  const auto next = game.Play("1 quit\n");
  ASSERT_EQ(next.exitCode, 0) << next.stderrText;
  EXPECT_FALSE(fs::exists(SaveFolder(game) / "sysptr.fox.bad"));
  const auto disk = next.Events("DiskDataFetchOperationCompleted");
  ASSERT_EQ(disk.size(), 1u);
  EXPECT_EQ(disk[0]["fields"]["lastPlayedGridX"], 10) << "the saved run is on show";
}

// A save from a version with more worlds names worlds this one lacks. The areas of
// the continued run are built in worlds the game has, and the unknown worlds stay in
// the file for the version that knows them.
TEST(KeptProgress, WorldsFromANewerVersionAreSkippedWhenAnAreaPicksAWorldAndKept) {
  Game game;
  json run = FixtureRun();
  run["fillScore"] = 0;
  run["scoreAddedToNextTarget"] = 1;
  run["nextTargetScore"] = run["currentScore"].get<int>() + 1;
  for (int i = 0; i < 60; ++i) run["unlockedWorldsAndGridX"]["x" + std::to_string(100 + i)] = {6, 8, 10};
  WriteSavedRun(game, run);

  // The first carrot finishes the area, the next area asks for at most 14 points: 20
  // carrots finish two or more, each followed by a new world.
  const auto played =
      game.Play(std::string(kContinue) + Carrots(1.0, 20) + "6.5 fire game SaveCurrentProgress\n7 quit\n",
                {"--seed", "7"});
  ASSERT_EQ(played.exitCode, 0) << played.stderrText;
  const auto areas = played.Events("TargetScoreIsAchieved");
  ASSERT_GE(areas.size(), 2u);
  std::size_t builtForPlay = 0;
  for (const auto& build : played.Events("ReadyToReGenerateWorld")) {
    if (build["fields"]["isPreviewMode"] == true) continue;
    ++builtForPlay;
    const std::string world = build["fields"]["worldData"];
    EXPECT_LT(std::atoi(world.c_str() + 1), 100) << world;
  }
  EXPECT_EQ(builtForPlay, areas.size()) << "every area completed builds the next one";
  EXPECT_FALSE(played.HasLog("has no WorldData record"));
  EXPECT_EQ(played.Messages(), (std::vector<std::string>{"Progress saved !"}));

  const json saved = ReadSavedRun(game);
  ASSERT_TRUE(saved.is_object());
  for (int i = 0; i < 60; ++i)
    EXPECT_TRUE(saved["unlockedWorldsAndGridX"].contains("x" + std::to_string(100 + i))) << i;
}

}  // namespace
