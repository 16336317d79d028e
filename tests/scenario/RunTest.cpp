// Flows of a run a player sees, driven through the buses with `fire` lines:
// start, collect, get hit, save, continue, go home.
#include <gtest/gtest.h>

#include "Scenario.h"

namespace {

using scenario::Game;
using scenario::Run;

// The tests use two names: sysr.fox, which is there after a game over and carries the best score
// to the next launch, and sysptr.fox, which exists while a saved run waits to be continued.
std::filesystem::path SaveFile(const Game& game, const char* name) {
  return game.DataFolder() / "data" / "SysConfig" / "rwd" / name;
}

// Collects spaced beyond the combo window, so the score is the number of collects.
std::string Collects(double from, int count) {
  // Collects(0.3, 2) fires at 0.3 and 1.8 s. The last one falls at from + 1.5 * (count - 1), and
  // script lines that rely on the full score have to come after it.
  std::string s;
  for (int i = 0; i < count; ++i) s += std::to_string(from + 1.5 * i) + " fire game CollectableCollected\n";
  return s;
}

// Leaves out isLoadGame, which makes it the start of a new game even when a save exists.
const char* kStart = "0.1 fire ui StartGameOrLoadGame\n";
// Both records carry the same world and grid width. A later save stores them, and the tests
// recognise it by lastPlayedWorldID "x7" and lastPlayedGridX 10, where a fresh run has 0.
const char* kDesertWidth10 =
    "0.2 fire game ReadyToReGenerateWorld worldData=x7 eligibleGridX=10\n"
    "0.2 fire game PlatFormType WorldData=x7 platFormTypeGridX=10\n";

TEST(Run, FromStartToGameOverAndTheBestScoreAtTheNextStart) {
  Game game;
  // Five quick collects chain into a combo shown as +5, +10, +15, +20; the last
  // shown value, 20, is paid 1.2 s after the last collect.
  const auto run =
      game.Play(std::string(kStart) +
                "0.2 fire game CollectableCollected\n0.3 fire game CollectableCollected\n"
                "0.4 fire game CollectableCollected\n0.5 fire game CollectableCollected\n"
                "0.6 fire game CollectableCollected\n"
                "3.0 fire game EnemyHit\n3.1 fire game EnemyHit\n3.2 fire game EnemyHit\n3.5 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  ASSERT_EQ(run.Events("AllMainObjectsAreReady").size(), 1u);
  ASSERT_EQ(run.Events("StartOrLoadGameFromGameManager").size(), 1u);
  const auto health = run.Events("UpdateHealth");
  // At least one update for each of the three hits; further updates are allowed.
  ASSERT_GE(health.size(), 3u);
  const auto over = run.Events("GameOverUI");
  ASSERT_EQ(over.size(), 1u);
  const auto& f = over[0]["fields"];
  // Five collects at one point each plus the 20 of the combo make 25. The hits start at 3.0 s,
  // after the combo is paid at about 1.8 s.
  EXPECT_EQ(f["score"], 25);
  EXPECT_EQ(f["highScore"], 25);
  EXPECT_EQ(f["highLevel"], 1);
  EXPECT_EQ(f["isNewBest"], true);
  EXPECT_EQ(f["isNewBestArea"], false);
  // The first two hits let the run go on, and the third ends it.
  EXPECT_EQ(run.Events("ContinuePlaying").size(), 2u);
  EXPECT_TRUE(run.Messages().empty()) << "no save, so nothing is lost";
  EXPECT_TRUE(std::filesystem::exists(SaveFile(game, "sysr.fox")));

  // The second launch shares the folder and starts no run, so the best values it announces come
  // from disk.
  const auto next = game.Play("0.5 quit\n");
  const auto best = next.Events("UpdateBestScoreAndLevel");
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best[0]["fields"]["bestScore"], 25);
  EXPECT_EQ(best[0]["fields"]["bestLevel"], 1);
}

TEST(Run, SaveThenDieLosesTheSave) {
  Game game;
  // All within the animal's first five safe seconds, so no enemy of the world joins in.
  const auto run =
      game.Play(std::string(kStart) + Collects(0.2, 3) +
                "4.0 fire game SaveCurrentProgress\n"
                "4.3 fire game EnemyHit\n4.4 fire game EnemyHit\n4.5 fire game EnemyHit\n4.8 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  // The order matters: the save is confirmed first and lost only with the third hit.
  EXPECT_EQ(run.Messages(), (std::vector<std::string>{"Progress saved !", "All Progress Lost !"}));
  int saved = 0;
  // Counts just the updates that announce a save, since the record is also fired with the flag
  // false.
  for (const auto& status : run.Events("UpdatePlayLaterStatus"))
    saved += status["fields"]["isDataAvailable"] == true;
  EXPECT_EQ(saved, 1);
  EXPECT_FALSE(std::filesystem::exists(SaveFile(game, "sysptr.fox")));
}

// The run goes on after the first save, so the scores add up: 2 collects, then 3 more, give 5. A
// home screen still showing the first save would have 2.
TEST(Run, SaveTwiceThenGoHomeShowsTheSecondSave) {
  Game game;
  const auto run = game.Play(std::string(kStart) + kDesertWidth10 + Collects(0.3, 2) +
                             "3.5 fire game SaveCurrentProgress\n" + Collects(4.0, 3) +
                             "8.0 fire game SaveCurrentProgress\n"
                             "8.5 fire ui GoToHome\n9 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(run.Messages(), (std::vector<std::string>{"Progress saved !", "Progress saved !"}));
  const auto disk = run.Events("DiskDataFetchOperationCompleted");
  ASSERT_EQ(disk.size(), 2u);  // start-up, then home
  EXPECT_EQ(disk[1]["fields"]["lastPlayedGridX"], 10);
  EXPECT_EQ(disk[1]["fields"]["lastPlayedWorldID"], "x7");
  const auto widgets = run.Events("UpdateScoreUI");
  ASSERT_FALSE(widgets.empty());
  // The last update is the one in force after going home.
  EXPECT_EQ(widgets.back()["fields"]["score"], 5) << "the second save's score is on show";
  EXPECT_TRUE(std::filesystem::exists(SaveFile(game, "sysptr.fox")));
}

// The first launch leaves a save with a score of 4, and the second one shows it, continues it and
// then goes home, which uses the save up.
TEST(Run, StartUpWithASaveThenContinueThenGoHome) {
  Game game;
  const auto first = game.Play(std::string(kStart) + kDesertWidth10 + Collects(0.3, 4) +
                               "6.0 fire game SaveCurrentProgress\n6.5 quit\n");
  ASSERT_EQ(first.exitCode, 0) << first.stderrText;

  const auto second = game.Play(
      "0.5 fire ui StartGameOrLoadGame isLoadGame=true\n"
      "1.0 fire ui GoToHome\n1.5 quit\n");
  ASSERT_EQ(second.exitCode, 0) << second.stderrText;
  const auto disk = second.Events("DiskDataFetchOperationCompleted");
  ASSERT_EQ(disk.size(), 2u);
  // At start-up the saved run is on show, with its score on the widgets.
  EXPECT_EQ(disk[0]["fields"]["lastPlayedGridX"], 10);
  EXPECT_EQ(disk[0]["fields"]["lastPlayedWorldID"], "x7");
  // Takes the first update, which belongs to the start-up display and not to anything fired by the
  // script.
  EXPECT_EQ(second.Events("UpdateScoreUI").front()["fields"]["score"], 4);
  EXPECT_EQ(second.Events("StartOrLoadGameFromGameManager").at(0)["fields"]["isLoadGame"], true);
  // Continuing deleted the save; going home shows a fresh run.
  EXPECT_EQ(disk[1]["fields"]["lastPlayedGridX"], 0);
  EXPECT_FALSE(std::filesystem::exists(SaveFile(game, "sysptr.fox")));
}

// Differs from continuing a save in the missing isLoadGame, and so in the outcome: the file stays,
// and the disk data is read once more for the new game's reset.
TEST(Run, NewGameWhileASaveExistsKeepsTheSaveForLater) {
  Game game;
  // The result of this launch is not kept. Whether it saved shows in the first disk record of the
  // next launch, which must have width 10.
  game.Play(std::string(kStart) + kDesertWidth10 + Collects(0.3, 2) +
            "3.5 fire game SaveCurrentProgress\n4 quit\n");
  const auto run = game.Play(
      "0.5 fire ui StartGameOrLoadGame\n"
      "1.0 fire ui GoToHome\n1.5 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const auto disk = run.Events("DiskDataFetchOperationCompleted");
  ASSERT_EQ(disk.size(), 3u);  // start-up with the save, the new game's reset, home
  EXPECT_EQ(disk[0]["fields"]["lastPlayedGridX"], 10);
  EXPECT_EQ(disk[1]["fields"]["lastPlayedGridX"], 0) << "the new game starts fresh";
  EXPECT_EQ(run.Events("StartOrLoadGameFromGameManager").at(0)["fields"]["isLoadGame"], false);
  EXPECT_EQ(disk[2]["fields"]["lastPlayedGridX"], 10) << "back home the save is on show again";
  EXPECT_TRUE(std::filesystem::exists(SaveFile(game, "sysptr.fox")));
}

}  // namespace
