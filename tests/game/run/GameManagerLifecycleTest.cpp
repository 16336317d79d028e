// Start-up from disk, saving, best values and the end of a run.
#include <climits>
#include <fstream>

#include "RunFixture.h"
#include "game/core/records/GameEventsCollectables.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsScore.h"
#include "game/core/records/GameEventsServices.h"
#include "game/core/records/UIEventsLeaderboards.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/records/WorldData.h"
#include "game/run/MainObjectsStatusScript.h"

namespace {

using runtest::RunFixture;
using GameManagerLifecycle = RunFixture;

// Two status objects stand in the scene and one is marked as already sent. Exactly one signal in
// 25 further frames means that the marked one stays silent and the other does not repeat itself.
TEST_F(GameManagerLifecycle, TheStartSignalIsFiredOnceAndNeverWhenTheSceneSaysItWasSent) {
  int ready = 0;
  bus->RegisterListener<game::AllMainObjectsAreReady>(this, nullptr, [&](const auto&) { ++ready; });
  scene.CreateObject("status").AddComponent<game::MainObjectsStatusScript>();
  auto& preset = scene.CreateObject("preset").AddComponent<game::MainObjectsStatusScript>();
  preset.isAllSccriptsAreActive = true;
  Start();
  Wait(0.5f);
  EXPECT_EQ(ready, 1);
}

// Score and level are settled separately, and 0 counts as unknown. Memory holds 90 and 0, the file
// 40 and 3, so the result takes 90 from memory and 3 from the file.
TEST_F(GameManagerLifecycle, BestValuesKnownInMemoryStayAndTheFileFillsOnlyUnknownOnes) {
  const game::ScoreData onDisk{.highScore = 40, .highLevel = 3};
  // The fixture's constructor has already pointed DataManager at the test's folder, so a save can
  // be laid down before the manager starts.
  ASSERT_TRUE(game::DataManager::SaveDataToDisk(&onDisk));
  Start();
  game::UiUpdatedStaticValues::bestScore = 90;  // the games service knows better
  game::UiUpdatedStaticValues::bestLevel = 0;
  ui->FireEvent(game::UpdateScoreAndLevelDataComingFromServer{});
  bus->FireEvent(game::AllMainObjectsAreReady{});
  const auto& best = seen.Get<game::UpdateBestScoreAndLevel>();
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best[0].bestScore, 90);
  EXPECT_EQ(best[0].bestLevel, 3);
}

// One health point, so a single hit ends the run with a score of 1 against the stored 100. The
// file is read again at the end because a lower score must not overwrite it.
TEST_F(GameManagerLifecycle, ARunBelowTheBestIsNoNewBest) {
  const game::ScoreData onDisk{.highScore = 100, .highLevel = 1};
  ASSERT_TRUE(game::DataManager::SaveDataToDisk(&onDisk));
  Start(1, 5);
  bus->FireEvent(game::AllMainObjectsAreReady{});
  Collect();
  bus->FireEvent(game::EnemyHit{});
  const auto& over = seen.Get<game::GameOverUI>();
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0].score, 1);
  EXPECT_EQ(over[0].highScore, 100);
  EXPECT_FALSE(over[0].isNewBest);
  EXPECT_FALSE(over[0].isNewWorldUnlocked);
  EXPECT_EQ(game::DataManager::LoadScoreDataFromDisk()->highScore, 100);
}

TEST_F(GameManagerLifecycle, ASavedRunComesBackWithEveryValue) {
  Start();
  const game::WorldData desert{.worldID = "x7"};
  Build(desert, 8);
  for (int i = 0; i < 3; ++i) Collect();
  bus->FireEvent(game::Collectable2Collected{});
  // The fixture's combo period is 1.2 s. Saving earlier would leave a payout pending, and the
  // bonus in the file would be short of it.
  Wait(1.5f);  // the combo pays out before the save
  bus->FireEvent(game::EnemyHit{});
  bus->FireEvent(game::SaveCurrentProgress{});
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Progress saved !"}));
  const auto saved = game::DataManager::LoadPlayLaterDataFromDisk();
  ASSERT_TRUE(saved);
  // Only the three plain collects count here; what the kind 2 collectable earns goes to the bonus.
  EXPECT_EQ(saved->currentScore, 3);
  EXPECT_EQ(saved->bonusScore, gm->BonusScore());
  // The fixture starts with 3 health and the one hit took 1.
  EXPECT_EQ(saved->health, 2);
  EXPECT_EQ(saved->lastPlayedGridX, 8);
  EXPECT_EQ(saved->lastPlayedWorldID, "x7");
  EXPECT_EQ(saved->nextAppearanceOfCollectables.size(), 4u);
  EXPECT_EQ(saved->unlockedWorldsAndGridX, gm->UnlockedWorldsAndGridX());

  // Home: the saved run is put on show with its values.
  seen.Clear();
  ui->FireEvent(game::GoToHome{});
  const auto& disk = seen.Get<game::DiskDataFetchOperationCompleted>();
  ASSERT_EQ(disk.size(), 1u);
  EXPECT_EQ(disk[0].lastPlayedGridX, 8);
  EXPECT_EQ(disk[0].lastPlayedWorldID, "x7");
  EXPECT_EQ(gm->CurrentScore(), 3);
  EXPECT_EQ(gm->Health(), 2);
  EXPECT_TRUE(game::UiUpdatedStaticValues::isPlayLaterAvailable);
  // The score on show is the sum of both parts, while the file keeps them apart.
  EXPECT_EQ(game::UiUpdatedStaticValues::playLaterScore, saved->currentScore + saved->bonusScore);
}

TEST_F(GameManagerLifecycle, AFailedSaveSaysSoInsteadOfProgressSaved) {
  // A file where the save folder should be: the save cannot be written.
  std::filesystem::create_directories(folder / "SysConfig");
  // The folder's name is taken by a plain file, so no save can be created beneath it. The message
  // has to follow the result of the write, and the load afterwards has to come back empty.
  std::ofstream(folder / "SysConfig" / "rwd") << "in the way";
  Start();
  Collect();
  bus->FireEvent(game::SaveCurrentProgress{});
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Progress could not be saved"}));
  EXPECT_FALSE(game::DataManager::LoadPlayLaterDataFromDisk());
}

// A saved run at the top of the int range goes on without wrapping: every sum stops
// at 2^31-1.
TEST_F(GameManagerLifecycle, ScoresNearTheIntLimitSaturateInsteadOfWrapping) {
  // Each value sits at the limit or a few steps below it. The first collect brings the score from
  // INT_MAX - 1 to INT_MAX, which is also the target, so the area completes and the level is asked
  // to rise above INT_MAX as well.
  game::PlayLaterData saved;
  saved.currentScore = INT_MAX - 1;
  saved.bonusScore = INT_MAX - 3;
  saved.nextTargetScore = INT_MAX;
  saved.scoreAddedToNextTarget = 10;
  saved.level = INT_MAX;
  saved.lastPlayedGridX = 6;
  saved.health = 3;
  saved.lastPlayedWorldID = "x1";
  saved.nextAppearanceOfCollectables = {0, 0, 0, 0};
  ASSERT_TRUE(game::DataManager::SavePlayLaterDataToDisk(&saved));
  Start();
  bus->FireEvent(game::AllMainObjectsAreReady{});
  ASSERT_EQ(gm->CurrentScore(), INT_MAX - 1);
  for (int i = 0; i < 3; ++i) Collect();
  // Kind 3 is worth 10 and the bonus has room for only 3 more.
  bus->FireEvent(game::Collectable3Collected{});
  EXPECT_EQ(gm->CurrentScore(), INT_MAX);
  EXPECT_EQ(gm->BonusScore(), INT_MAX);
  EXPECT_EQ(gm->TotalScore(), INT_MAX);
  EXPECT_EQ(gm->CurrentLevel(), INT_MAX);
  // A sum that wrapped would turn negative, so the sign of every score sent on the way is checked
  // too, not just the final values.
  for (const auto& update : seen.Get<game::UpdateScore>()) EXPECT_GE(update.score, 0);
}

TEST_F(GameManagerLifecycle, AfterAGameOverOrGoingHomeHitsCostNothingUntilANewRunStarts) {
  Start(1, 5);
  // These refer to the recorder's own lists, so records fired later show up in them without
  // another Get.
  const auto& over = seen.Get<game::GameOverUI>();
  const auto& revivals = seen.Get<game::ContinuePlaying>();
  bus->FireEvent(game::EnemyHit{});
  ASSERT_EQ(over.size(), 1u);
  // Later probes of the same contact, or a stray enemy, find the run already over.
  bus->FireEvent(game::EnemyHit{});
  bus->FireEvent(game::EnemyHit{});
  EXPECT_EQ(over.size(), 1u);
  EXPECT_TRUE(revivals.empty());
  EXPECT_EQ(gm->Health(), 1) << "the reset run keeps its health";

  // A new run counts hits again; going home ends it like a game over.
  ui->FireEvent(game::StartGameOrLoadGame{.isLoadGame = false, .isGameOver = true});
  // The only hit of the new run. With one health point it must end it, which shows that the block
  // on hits was lifted by the start event.
  bus->FireEvent(game::EnemyHit{});
  EXPECT_EQ(over.size(), 2u);
  ui->FireEvent(game::StartGameOrLoadGame{.isLoadGame = false, .isGameOver = true});
  ui->FireEvent(game::GoToHome{});
  // This run was ended by going home and not by a hit, so the count of game overs stays at 2 and
  // the health at 1.
  bus->FireEvent(game::EnemyHit{});
  EXPECT_EQ(over.size(), 2u);
  EXPECT_EQ(gm->Health(), 1);
}

// The counterpart of a game over, after which a running combo still pays: here the pending 10 is
// dropped. The wait of 2 s is well past the 1.2 s combo period, so a timer left running would have
// paid by then.
TEST_F(GameManagerLifecycle, GoingHomeStopsTheComboItWasCounting) {
  Start();
  Collect();
  Collect();
  Collect();  // +10 waiting to be paid
  ui->FireEvent(game::GoToHome{});
  seen.Clear();
  Wait(2.0f);
  EXPECT_EQ(gm->BonusScore(), 0);
  EXPECT_TRUE(seen.Get<game::UpdateScoreUI>().empty()) << "nothing is paid after home";
}

}  // namespace
