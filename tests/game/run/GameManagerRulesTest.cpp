// Scoring, combo, health, areas and unlocking.
#include "RunFixture.h"
#include "game/core/records/GameEventsCollectables.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsScore.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/WorldData.h"

namespace {

using runtest::RunFixture;
using GameManagerRules = RunFixture;

const game::WorldData kForest{.worldID = "x1"};

// 0.125 and 0.375 are exact in binary, so they are true ties: 12.5 goes down to the even 12 and
// 37.5 up to the even 38. Rounding halves upward would give 0.13 for the first.
TEST(GameManagerRounding, RoundsFloatValuesToTwoDecimalsHalvesToEven) {
  struct Case {
    float in, out;
  };
  for (const Case c : {Case{0.125f, 0.12f},
                       {0.375f, 0.38f},
                       {1.0f / 3, 0.33f},
                       {2.0f / 3, 0.67f},
                       {0.5f, 0.5f},
                       {1.0f, 1.0f},
                       {0.0f, 0.0f},
                       {0.6f, 0.6f},
                       {0.8f, 0.8f}})
    EXPECT_EQ(game::GameManager::RoundTo2(c.in), c.out) << c.in;
}

TEST_F(GameManagerRules, TargetIncrementDependsOnTheWidthInForce) {
  struct Case {
    int width, lo, hi;  // hi excluded
  };
  Start();
  for (const Case c : {Case{6, 8, 11},
                       {8, 12, 15},
                       {10, 12, 15},
                       {12, 20, 29},
                       {14, 20, 29},
                       {16, 12, 17},
                       {18, 15, 21},
                       {20, 20, 29}}) {
    // The increment is a draw from a range, so each width is completed twenty times and every draw
    // must fall inside; for width 6 that means 8, 9 or 10.
    for (int round = 0; round < 20; ++round) {
      Build(kForest, c.width);
      CompleteArea();  // the new target is drawn with the completed area's width
      EXPECT_GE(gm->ScoreAddedToNextTarget(), c.lo) << c.width;
      EXPECT_LT(gm->ScoreAddedToNextTarget(), c.hi) << c.width;
      // The new target counts from the score reached: a score of 10 and an increment of 9 give 19.
      EXPECT_EQ(gm->NextTargetScore(), gm->CurrentScore() + gm->ScoreAddedToNextTarget());
    }
  }
}

TEST_F(GameManagerRules, TheCollectThatCompletesTheAreaSendsNormalScoreZeroAndAFullBar) {
  Start();
  const int target = gm->NextTargetScore();
  // Stops one short: for a target of 10 this collects nine times. Clearing the log afterwards
  // leaves only what the last collect sends.
  for (int i = 1; i < target; ++i) Collect();
  seen.Clear();
  Collect();
  const auto& score = seen.Get<game::UpdateScore>();
  ASSERT_EQ(score.size(), 1u);
  // normalScore is already back at zero while score still carries the whole total and the bar
  // shows full. The manager's own FillScore is 0 once the event is over, so the two must not be
  // expected to agree.
  EXPECT_EQ(score[0].normalScore, 0);
  EXPECT_EQ(score[0].fillAmount, 1.0f);
  EXPECT_EQ(score[0].score, target);
  ASSERT_EQ(seen.Get<game::TargetScoreIsAchieved>().size(), 1u);
  // The record points at the manager's own map and holds no copy, so a listener must not keep the
  // pointer longer than the manager lives.
  EXPECT_EQ(seen.Get<game::TargetScoreIsAchieved>()[0].unlockedWorldsAndGridX, &gm->UnlockedWorldsAndGridX());
  EXPECT_EQ(seen.Get<game::UpdateLevel>().back().level, 2);
  EXPECT_EQ(gm->FillScore(), 0);
}

TEST_F(GameManagerRules, WidthsUnlockAfterExactlyTheNeededCompletions) {
  Start();
  Build(kForest, 6);
  for (int i = 0; i < 5; ++i) CompleteArea();
  // Width 8's counter starts at 1: completing width 6 never reaches exactly 1 again.
  EXPECT_EQ(gm->UnlockedWorldsAndGridX().at("x1"), (std::vector<int>{6, 8, 10}));
  EXPECT_EQ(gm->TargetScoreReachedPerGrid().at("x1").at(8), 6);

  // Width 12 needs two completions of width 10: after the first the list is unchanged, after the
  // second 12 is appended.
  Build(kForest, 10);
  CompleteArea();
  EXPECT_EQ(gm->UnlockedWorldsAndGridX().at("x1"), (std::vector<int>{6, 8, 10}));
  Build(kForest, 10);
  CompleteArea();
  EXPECT_EQ(gm->UnlockedWorldsAndGridX().at("x1"), (std::vector<int>{6, 8, 10, 12}));
  // A third completion goes past the needed count, and 12 must not be listed a second time.
  Build(kForest, 10);
  CompleteArea();
  EXPECT_EQ(gm->UnlockedWorldsAndGridX().at("x1"), (std::vector<int>{6, 8, 10, 12}));
}

TEST_F(GameManagerRules, NewWorldsGetTheirFirstWidths) {
  Start();
  const game::WorldData desert{.worldID = "x7"};
  Build(desert, 12);  // met by a build: the first widths, not the width built
  EXPECT_EQ(gm->UnlockedWorldsAndGridX().at("x7"), (std::vector<int>{6, 8, 10}));
  Build(desert, 12);  // known: the width joins its list
  EXPECT_EQ(gm->UnlockedWorldsAndGridX().at("x7"), (std::vector<int>{6, 8, 10, 12}));
  // x7 is known by now and x9 is not. A world met through this event starts with width 6 alone,
  // unlike one met by a build, and its counters get the starting values.
  bus->FireEvent(game::NewUnlockedLevelAsPerScore{.unlockedWorldIDs = {"x7", "x9"}});
  EXPECT_EQ(gm->UnlockedWorldsAndGridX().at("x9"), (std::vector<int>{6}));
  EXPECT_EQ(gm->TargetScoreReachedPerGrid().at("x9"), game::GameManager::StartingCounters());
  EXPECT_EQ(gm->UnlockedWorldsAndGridX().begin()->first, "x1") << "worlds keep the order the run met them";
}

TEST_F(GameManagerRules, ComboChainShowsFiveTenThenPaysTheLastWhenItBreaks) {
  Start();
  // The first collect shows nothing, the second shows 5 and the third 10. Only the last value is
  // paid, so the bonus ends at 10 and not 15.
  Collect();
  Wait(1.0f);
  Collect();
  Wait(1.0f);
  Collect();
  const auto& combo = seen.Get<game::SetComboScoreToUI>();
  ASSERT_EQ(combo.size(), 2u);
  EXPECT_EQ(combo[0].comboScore, 5);
  EXPECT_EQ(combo[1].comboScore, 10);
  EXPECT_EQ(combo[1].type, 0);
  EXPECT_EQ(gm->BonusScore(), 0);
  // The chain outlives 1.1 s without a collect and has ended by 1.3 s, which is why the gaps of
  // 1.0 s above keep it going.
  Wait(1.1f);
  EXPECT_EQ(gm->BonusScore(), 0);
  Wait(0.2f);
  EXPECT_EQ(gm->BonusScore(), 10);
  ASSERT_EQ(seen.Get<game::UpdateScoreUI>().size(), 1u);
  EXPECT_EQ(seen.Get<game::UpdateScoreUI>().back().bonusScore, 10);
  EXPECT_EQ(seen.Get<game::UpdateScoreUI>().back().fillAmount, -1);
}

TEST_F(GameManagerRules, TimedKindsScoreAndOnlyTwoAndThreeJoinACombo) {
  Start(3, 5);
  bus->FireEvent(game::Collectable2Collected{.position = {1, 0, 2}});
  EXPECT_EQ(gm->BonusScore(), 5);
  bus->FireEvent(game::Collectable4Collected{});  // shield: no combo step
  EXPECT_EQ(seen.Get<game::EnableInvulnerablility>().at(0).durationOfEffect, 6);
  bus->FireEvent(game::Collectable3Collected{});
  // Kind 2 paid 5 and kind 3 pays 10 at once, which makes 15. The chain's own 5, shown last, is
  // still pending and not in this sum.
  EXPECT_EQ(gm->BonusScore(), 15);
  const auto& combo = seen.Get<game::SetComboScoreToUI>();
  ASSERT_EQ(combo.size(), 3u);
  EXPECT_EQ(combo[0].type, 2);
  EXPECT_EQ(combo[0].pos, (engine::Vec3{1, 0, 2}));
  EXPECT_EQ(combo[1].type, 3);
  EXPECT_EQ(combo[2].comboScore, 5) << "kind 3 extends the chain kind 2 began";
  for (const auto& s : seen.Get<game::UpdateScore>()) EXPECT_EQ(s.fillAmount, -1);
}

TEST_F(GameManagerRules, HealingCapsAtMaxHealthAndTurnsIntoBonus) {
  Start(4, 5);
  bus->FireEvent(game::Collectable5Collected{});
  EXPECT_EQ(gm->Health(), 5);
  EXPECT_EQ(seen.Get<game::UpdateHealth>().back().fillAmount, 1.0f);
  // Health is already full, so this one raises nothing and pays a bonus instead, somewhere from 25
  // to 49 with both ends included.
  bus->FireEvent(game::Collectable5Collected{});
  EXPECT_EQ(gm->Health(), 5);
  EXPECT_GE(gm->BonusScore(), 25);
  EXPECT_LE(gm->BonusScore(), 49);
  for (const auto& c : seen.Get<game::SetComboScoreToUI>()) {
    EXPECT_EQ(c.type, 5);
    EXPECT_EQ(c.comboScore, 1);
  }
  EXPECT_EQ(game::UiUpdatedStaticValues::currentHealth, 5);
}

TEST_F(GameManagerRules, HitsCostHealthAndTheLastEndsTheRun) {
  Start(2, 5);
  // Zeroed after Start, so the count checked at the end covers only what happens from here on.
  game::UiUpdatedStaticValues::attempts = 0;
  for (int i = 0; i < 4; ++i) Collect();
  bus->FireEvent(game::EnemyHit{});
  EXPECT_EQ(seen.Get<game::UpdateHealth>().back().health, 1);
  // The fill is health over the maximum, 1 / 5, not over the 2 points the run started with.
  EXPECT_EQ(seen.Get<game::UpdateHealth>().back().fillAmount, 0.2f);
  EXPECT_EQ(seen.Get<game::ContinuePlaying>().size(), 1u);
  EXPECT_TRUE(seen.Get<game::GameOverUI>().empty());

  seen.Clear();
  bus->FireEvent(game::EnemyHit{});
  EXPECT_TRUE(seen.Get<game::ContinuePlaying>().empty());
  ASSERT_FALSE(seen.Get<game::UpdateHealth>().empty());
  // The first health record belongs to the fatal hit. The reset runs within the same firing, so a
  // later record may already show the next run's health.
  EXPECT_EQ(seen.Get<game::UpdateHealth>().front().fillAmount, 0.0f);
  ASSERT_EQ(seen.Get<game::GameOverUI>().size(), 1u);
  const game::GameOverUI over = seen.Get<game::GameOverUI>()[0];
  EXPECT_EQ(over.score, 4);
  EXPECT_EQ(over.highScore, 4);
  EXPECT_TRUE(over.isNewBest);
  EXPECT_FALSE(over.isNewBestArea) << "area 1 is no new best area";
  const auto saved = game::DataManager::LoadScoreDataFromDisk();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->highScore, 4);
  EXPECT_EQ(saved->highLevel, 1);
  // The run is reset at once.
  EXPECT_EQ(gm->CurrentScore(), 0);
  EXPECT_EQ(gm->Health(), 2);
  EXPECT_EQ(game::UiUpdatedStaticValues::attempts, 2);
  EXPECT_EQ(seen.Get<game::CollectableNextAppearance>().back().collectableNextAppearanceList,
            (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(GameManagerRules, AComboRunningAtGameOverEndsWithTheRun) {
  Start(1, 5);
  Collect();
  Collect();  // chain of two: +5 pending
  bus->FireEvent(game::EnemyHit{});
  EXPECT_EQ(gm->BonusScore(), 0);
  EXPECT_EQ(gm->ComboScore(), 0);
  // Longer than a chain lasts without a collect, so one that had survived the reset would pay its
  // 5 here.
  Wait(1.3f);
  EXPECT_EQ(gm->BonusScore(), 0) << "the ended run's chain never pays into the next";
}

}  // namespace
