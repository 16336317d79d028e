// A player's progress survives odd values, files and folders: runs at the edge of the
// number ranges, saves from other versions of the game, links and leftovers in the
// data folder. Each case prepares the files a player could have and plays the real game.
#include <gtest/gtest.h>

#include <algorithm>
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

// A large but legal saved run (52,000 worlds, near the 4 MB a save may take) is read at
// start and on show, its worlds kept when it is saved again. (How the reading time grows
// with the table is the save benchmark's and the table's unit test's to pin.)
TEST(KeptProgress, ASavedRunWithTensOfThousandsOfWorldsLoadsAndIsKept) {
  Game game;
  std::string input = FixtureRun().dump();
  const std::string table = "\"unlockedWorldsAndGridX\":{";
  std::string worlds;
  for (int i = 0; i < 52000; ++i) worlds += "\"w" + std::to_string(i) + "\":[6],";
  input.insert(input.find(table) + table.size(), worlds);
  fs::create_directories(SaveFolder(game));
  const fs::path bigJson = game.DataFolder() / "big.json";
  std::ofstream(bigJson) << input;
  const std::string write = std::string("'") + FH_SAVE_TOOL + "' write playlater '" +
                            (SaveFolder(game) / "sysptr.fox").string() + "' < '" + bigJson.string() + "'";
  ASSERT_EQ(std::system(write.c_str()), 0);

  const auto run = game.Play(std::string(kContinue) + "1 fire game SaveCurrentProgress\n1.5 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const auto disk = run.Events("DiskDataFetchOperationCompleted");
  ASSERT_FALSE(disk.empty());
  EXPECT_EQ(disk[0]["fields"]["lastPlayedGridX"], 10);
  EXPECT_EQ(run.Messages(), (std::vector<std::string>{"Progress saved !"}));
  EXPECT_FALSE(fs::exists(SaveFolder(game) / "sysptr.fox.bad"));
  const json saved = ReadSavedRun(game);
  ASSERT_TRUE(saved.is_object());
  EXPECT_GE(saved["unlockedWorldsAndGridX"].size(), 52000u);
}

// The local service's database refuses a link in its place, as every other file of the
// data folder does: the game's tables must not land in the database the link names.
TEST(KeptProgress, TheLocalServicesDatabaseIsNotFollowedThroughALink) {
  Game game;
  const fs::path data = game.DataFolder() / "data";
  fs::create_directories(data);
  const fs::path elsewhere = game.DataFolder() / "someone-elses.db";
  std::ofstream(elsewhere).close();
  fs::create_symlink(elsewhere, data / "services.db");
  const auto run = game.Play("0.5 service signin\n0.6 service report best_score 40\n1 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(run.HasLog("'services.db' is a symbolic link")) << run.stderrText;
  EXPECT_EQ(fs::file_size(elsewhere), 0u) << "nothing was written through the link";
  EXPECT_TRUE(fs::is_symlink(data / "services.db"));
  EXPECT_EQ(run.LogLinesAfter("service report: "), std::vector<std::string>{"ok"}) << "the run's own store";
}

// A game killed while writing the UI atlas's cache leaves a temporary beside it; the next
// start removes it, whichever version wrote it, and nothing else.
TEST(KeptProgress, TheNextStartRemovesWhatAKilledAtlasWriteLeft) {
  Game game;
  const fs::path data = game.DataFolder() / "data";
  fs::create_directories(data);
  const std::string leftovers[] = {"atlas.cache.tmp29384756102938475", ".atlas.cache.tmp-Ab12Cd"};
  const std::string kept[] = {"atlas.cache", "atlas.cache.tmp", "atlas.cache.tmpx1", "notes.tmp123"};
  for (const std::string& name : leftovers) {
    std::ofstream(data / name) << "half an atlas";
    fs::resize_file(data / name, 2u << 20);
  }
  for (const std::string& name : kept) std::ofstream(data / name) << "kept";
  const auto run = game.Play("", {"--seconds", "0"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(data / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(data / name)) << name;
}

// Where the files go depends on the user, never on the folder the game was started from:
// a relative XDG_DATA_HOME is passed over, and an empty or relative HOME keeps nothing
// and says how to give a folder, while the game plays.
TEST(KeptProgress, AnEmptyOrRelativeHomeKeepsNothingAndSaysSo) {
  const fs::path here = fs::current_path();
  for (const std::string home : {"", "kept-progress-relative-home"}) {
    SCOPED_TRACE("HOME=" + home);
    Game game;
    game.givesDataDir = false;
    game.environment = {"HOME=" + home, "XDG_DATA_HOME="};
    const auto run =
        game.Play("0.1 fire ui StartGameOrLoadGame\n0.5 fire game SaveCurrentProgress\n1 quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_NE(run.stderrText.find("give a folder with --data-dir DIR"), std::string::npos) << run.stderrText;
    const auto messages = run.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Progress cannot be kept on this device"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Progress saved !"), 0);
    if (!home.empty()) {
      EXPECT_FALSE(fs::exists(here / home));
    }
    EXPECT_FALSE(fs::exists("/.local/share/fernhollow/fernhollow/SysConfig"));
  }

  Game game;
  game.givesDataDir = false;
  const fs::path home = game.DataFolder() / "home";
  game.environment = {"HOME=" + home.string(), "XDG_DATA_HOME=kept-progress-relative-data"};
  const auto run = game.Play("0.1 fire ui StartGameOrLoadGame\n0.5 fire game SaveCurrentProgress\n1 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(run.Messages(), (std::vector<std::string>{"Progress saved !"}));
  EXPECT_TRUE(fs::exists(home / ".local/share/fernhollow/fernhollow/SysConfig/rwd/sysptr.fox"));
  EXPECT_FALSE(fs::exists(here / "kept-progress-relative-data"));
}

}  // namespace
