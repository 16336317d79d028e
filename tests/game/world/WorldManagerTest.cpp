/*
 * Checks how the world manager picks a world and decides when it is built, and whether the player
 * is spawned into it. The tests set up a WorldScene, fire records on its game bus or UI bus, and
 * then read from the scene's recorder what was fired in answer. Waits move on only when a test
 * runs frames, at 0.02 s each, so a test can stop just before or just after a wait ends. A list
 * taken from the recorder by reference stays live: later records appear in it, and Clear empties
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "WorldTestScene.h"

namespace {

using worldtest::WorldScene;

bool IsStartingWidth(int w) { return w == 6 || w == 8 || w == 10; }

TEST(WorldCatalogue, EligibleWorldsRunFromLastCatalogueWorldToX1) {
  WorldScene s;
  const std::vector<std::string> all = {"x14", "x13", "x12", "x11", "x10", "x9", "x8",
                                        "x7",  "x6",  "x5",  "x3",  "x2",  "x1"};
  struct Case {
    int best;
    std::vector<std::string> ids;
  };
  // Every threshold is 0: any best score from 0 opens all thirteen; below 0 only
  // the first world, which is never tested, is left.
  for (const Case& c : {Case{0, all}, Case{123456, all}, Case{-1, {"x1"}}}) {
    const auto ids = s.manager->GetEligibleWorldTypes(c.best);
    EXPECT_EQ(ids, c.ids) << "best " << c.best;
    EXPECT_EQ(ids.back(), "x1");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "x4"), 0);
  }
}

TEST(WorldCatalogue, LookUpsFindTheFirstRecordAndFallBackToNothingAndIndexZero) {
  WorldScene s;
  std::vector<game::WorldData> worlds = {{.worldID = "x1"}, {.worldID = "x5"}, {.worldID = "x5"}};
  // The look-ups must return addresses inside this local vector, so the manager refers to these
  // records and the vector has to outlive its use.
  s.manager->worlds = worlds;
  EXPECT_EQ(s.manager->GetWorldDataFromWorldID("x5"), &worlds[1]);
  EXPECT_EQ(s.manager->GetWorldIndexFromWorldID("x5"), 1);
  EXPECT_EQ(s.manager->GetWorldDataFromWorldID("x4"), nullptr);
  // Index 0 is also the right answer for x1, the first record, so only the null pointer from the
  // other look-up tells an unknown id from a hit.
  EXPECT_EQ(s.manager->GetWorldIndexFromWorldID("x4"), 0);
  // Ids are compared exactly.
  EXPECT_EQ(s.manager->GetWorldDataFromWorldID("X5"), nullptr);
}

TEST(WorldManager, StartUpWithoutSavedGameShowsARandomWorldThenStartSpawnsIntoIt) {
  WorldScene s;
  // A last played width of 0 and no world id mean that there is no saved game, which leads to the
  // random world.
  s.bus->FireEvent(game::DiskDataFetchOperationCompleted{.highScore = 0, .lastPlayedGridX = 0});
  auto& builds = s.seen.Get<game::ReadyToReGenerateWorld>();
  ASSERT_EQ(builds.size(), 1u);
  EXPECT_TRUE(builds[0].isPreviewMode);
  EXPECT_TRUE(IsStartingWidth(builds[0].eligibleGridX));
  ASSERT_EQ(s.seen.Get<game::NewUnlockedLevelAsPerScore>().size(), 1u);
  EXPECT_EQ(s.seen.Get<game::NewUnlockedLevelAsPerScore>()[0].unlockedWorldIDs.size(), 13u);
  EXPECT_TRUE(s.seen.Get<game::SpawnPlayer>().empty());
  ASSERT_EQ(s.seen.Get<game::UpdatePlayLaterStatus>().size(), 1u);
  EXPECT_FALSE(s.seen.Get<game::UpdatePlayLaterStatus>()[0].isDataAvailable);
  EXPECT_EQ(s.manager->EligibleWorldIds().size(), 13u);
  const game::WorldData* shown = builds[0].worldData;

  s.bus->FireEvent(game::StartOrLoadGameFromGameManager{.isLoadGame = false});
  EXPECT_EQ(builds.size(), 1u) << "the world on screen is played, not rebuilt";
  ASSERT_EQ(s.seen.Get<game::SpawnPlayer>().size(), 1u);
  EXPECT_EQ(s.seen.Get<game::SpawnPlayer>()[0].player, shown->player);
  EXPECT_TRUE(s.manager->isPreviewMode);
}

TEST(WorldManager, SavedGameIsShownAndEitherResumedOrReplacedByAFreshWorld) {
  WorldScene s;
  auto& builds = s.seen.Get<game::ReadyToReGenerateWorld>();
  // A saved world the scene lacks falls back to the record at startFrom, at the saved width.
  s.bus->FireEvent(game::DiskDataFetchOperationCompleted{.lastPlayedGridX = 12, .lastPlayedWorldID = "x99"});
  ASSERT_EQ(builds.size(), 1u);
  // The scene sets startFrom to 2, so the third record, x3, takes the place of the unknown x99.
  EXPECT_EQ(builds[0].worldData, &s.worlds[2]);
  EXPECT_EQ(builds[0].eligibleGridX, 12);
  EXPECT_TRUE(builds[0].isPreviewMode);
  EXPECT_TRUE(s.seen.Get<game::UpdatePlayLaterStatus>().back().isDataAvailable);
  EXPECT_TRUE(s.seen.Get<game::NewUnlockedLevelAsPerScore>().empty());

  // Resuming plays the saved world as it stands.
  s.bus->FireEvent(game::DiskDataFetchOperationCompleted{.lastPlayedGridX = 16, .lastPlayedWorldID = "x7"});
  EXPECT_EQ(builds.back().worldData, &s.World("x7"));
  EXPECT_EQ(s.generator->gridX, 16);
  s.bus->FireEvent(game::StartOrLoadGameFromGameManager{.isLoadGame = true});
  EXPECT_EQ(builds.size(), 2u);
  ASSERT_EQ(s.seen.Get<game::SpawnPlayer>().size(), 1u);
  EXPECT_EQ(s.seen.Get<game::SpawnPlayer>()[0].player, s.World("x7").player);

  // A new game while a saved one exists builds a fresh random world, with the player.
  s.seen.Clear();
  s.bus->FireEvent(game::StartOrLoadGameFromGameManager{.isLoadGame = false});
  // Clear emptied the list that builds refers to, so this counts what the new game built and not
  // the two earlier builds.
  ASSERT_EQ(builds.size(), 1u);
  EXPECT_FALSE(builds[0].isPreviewMode);
  EXPECT_TRUE(IsStartingWidth(builds[0].eligibleGridX));
  ASSERT_EQ(s.seen.Get<game::SpawnPlayer>().size(), 1u);
  EXPECT_EQ(s.seen.Get<game::SpawnPlayer>()[0].player, builds[0].worldData->player);
  EXPECT_TRUE(s.seen.Get<game::SpawnPlayerForLoadOrStartGame>().empty());
  EXPECT_TRUE(s.manager->isPreviewMode);
}

TEST(WorldManager, CompletedAreaBuildsFromTheRunsTableAfterTheDelay) {
  struct Case {
    const char* name;
    bool gameOverDuringWait;
  };
  for (const Case& c : {Case{"plain", false}, Case{"game over during the wait", true}}) {
    SCOPED_TRACE(c.name);
    WorldScene s;
    // The fired record carries only a pointer to this table, so the table has to live until the
    // delayed build has read it.
    game::UnlockedWorldsTable table;
    table["x3"] = {12};
    s.bus->FireEvent(
        game::TargetScoreIsAchieved{.currentScore = 50, .highScore = 10, .unlockedWorldsAndGridX = &table});
    EXPECT_EQ(s.seen.Get<game::NewUnlockedLevelAsPerScore>().size(), 1u);
    EXPECT_FALSE(s.manager->isPreviewMode);
    // The table is read when the wait ends: a width unlocked meanwhile counts.
    table["x3"] = {16};
    // Game over does not cancel the wait: the next area is still built, but as a preview without a
    // spawned player, and DeActivatePlayer is fired once.
    if (c.gameOverDuringWait) s.ui->FireEvent(game::GameOverUI{});
    s.Frames(45);  // 0.9 s of the 1 s wait
    EXPECT_TRUE(s.seen.Get<game::ReadyToReGenerateWorld>().empty());
    s.Frames(10);
    auto& builds = s.seen.Get<game::ReadyToReGenerateWorld>();
    ASSERT_EQ(builds.size(), 1u);
    // One world with one width leaves nothing to chance. A width of 12 below would mean that the
    // table was read when the score was reached.
    EXPECT_EQ(builds[0].worldData, &s.World("x3"));
    EXPECT_EQ(builds[0].eligibleGridX, 16);
    EXPECT_EQ(builds[0].isPreviewMode, c.gameOverDuringWait);
    EXPECT_EQ(s.seen.Get<game::SpawnPlayer>().size(), c.gameOverDuringWait ? 0u : 1u);
    EXPECT_EQ(s.seen.Get<game::DeActivatePlayer>().size(), c.gameOverDuringWait ? 1u : 0u);
  }
}

// A preview request is outside input (the worlds screen, or a script): a width the
// game does not build is refused and the world on show stays.
TEST(WorldManager, APreviewAtAWidthTheGameDoesNotBuildIsRefused) {
  WorldScene s;
  for (const int width : {100000, 7, 1, 0, -6, INT_MIN}) {
    SCOPED_TRACE(width);
    s.ui->FireEvent(game::ShowPreviewWorld{.worldID = "x11", .previewGridX = width});
  }
  EXPECT_TRUE(s.seen.Get<game::ReadyToReGenerateWorld>().empty());
  // The same world is built at a width of 20, so it was the width and not the id that had the
  // others refused.
  s.ui->FireEvent(game::ShowPreviewWorld{.worldID = "x11", .previewGridX = 20});
  EXPECT_EQ(s.seen.Get<game::ReadyToReGenerateWorld>().size(), 1u);
}

TEST(WorldManager, GoingHomeDuringTheWaitDropsTheNextAreaAndShowsTheHomeWorldAsAPreview) {
  WorldScene s;
  game::UnlockedWorldsTable table;
  table["x3"] = {12};
  s.bus->FireEvent(
      game::TargetScoreIsAchieved{.currentScore = 50, .highScore = 10, .unlockedWorldsAndGridX = &table});
  // This is 0.2 s into the 1 s wait, so the next area is still pending when the player goes home.
  s.Frames(10);
  s.ui->FireEvent(game::GoToHome{});
  // The run then puts its saved world on show.
  s.bus->FireEvent(game::DiskDataFetchOperationCompleted{.lastPlayedGridX = 16, .lastPlayedWorldID = "x7"});
  // Another 2 s go well past the moment the dropped area was due; had it survived, x3 would show
  // up as a second build.
  s.Frames(100);
  auto& builds = s.seen.Get<game::ReadyToReGenerateWorld>();
  ASSERT_EQ(builds.size(), 1u);
  EXPECT_EQ(builds[0].worldData, &s.World("x7"));
  EXPECT_TRUE(builds[0].isPreviewMode);
  EXPECT_TRUE(s.seen.Get<game::SpawnPlayer>().empty());
}

TEST(WorldManager, PreviewsBuildWithoutPlayerAndLeavingOneTakesThePlayerOff) {
  WorldScene s;
  // Set to false first, so that the checks below can tell a preview that leaves the flag alone
  // from a BackFromPreview that sets it.
  s.manager->isPreviewMode = false;
  s.ui->FireEvent(game::ShowPreviewWorld{.worldID = "x11", .previewGridX = 18});
  auto& builds = s.seen.Get<game::ReadyToReGenerateWorld>();
  ASSERT_EQ(builds.size(), 1u);
  EXPECT_EQ(builds[0].worldData, &s.World("x11"));
  EXPECT_EQ(builds[0].eligibleGridX, 18);
  EXPECT_TRUE(builds[0].isPreviewMode);
  EXPECT_TRUE(s.seen.Get<game::SpawnPlayer>().empty());
  EXPECT_FALSE(s.manager->isPreviewMode) << "a preview leaves the manager's own flag alone";
  s.ui->FireEvent(game::BackFromPreview{});
  EXPECT_TRUE(s.manager->isPreviewMode);
  EXPECT_EQ(s.seen.Get<game::DeActivatePlayer>().size(), 1u);
}

TEST(WorldManager, UnderwaterSpecialPieceIsScaledByWidthAndNeverDoubled) {
  WorldScene s;
  const game::WorldData& aqua = s.World("x9");
  auto specialPieces = [&] {
    int n = 0;
    for (std::size_t i = 0; i < s.scene.RootCount(); ++i) n += s.scene.Root(i).Name() == "Seaweed" ? 1 : 0;
    return n;
  };
  struct Case {
    int width;
    float scaleX;
  };
  // 0.35 per column; widths without an entry keep the template's 1.5.
  for (const Case& c : {Case{6, 1.5f}, Case{12, 4.2f}, Case{8, 2.8f}, Case{20, 7.0f}}) {
    s.Build(aqua, c.width, true);
    engine::GameObject* piece = s.manager->SpecialWorldObject();
    ASSERT_NE(piece, nullptr);
    const engine::Vec3 scale = piece->GetTransform().LocalScale();
    // For 12 columns, 12 × 0.35 = 4.2. For 6 the product would be 2.1, but that width has no
    // entry, so 1.5 stays. Only X is stretched; Y and Z keep the template's 2 and 3.
    EXPECT_FLOAT_EQ(scale.x, c.scaleX) << "width " << c.width;
    EXPECT_FLOAT_EQ(scale.y, 2);
    EXPECT_FLOAT_EQ(scale.z, 3);
    EXPECT_EQ(piece->GetTransform().Position(), (engine::Vec3{3, -1, 20}));
    // The count is taken after a frame, so that the piece this build replaced has had time to
    // leave the scene.
    s.Frames(1);
    EXPECT_EQ(specialPieces(), 1);
  }
  // The index counts from 0 in catalogue order, which has no x4: x1, x2, x3, x5, x6, x7, x8, x9
  // puts x9 at 7. In the same way x2 is 1 below.
  EXPECT_EQ(s.seen.Get<game::PostProcessingEffectChange>().back().worldIndex, 7);
  // Two builds in one frame, then a world without a piece.
  s.Build(aqua, 10, true);
  s.Build(aqua, 12, true);
  s.Frames(1);
  EXPECT_EQ(specialPieces(), 1);
  s.Build(s.World("x2"), 10, true);
  EXPECT_EQ(s.manager->SpecialWorldObject(), nullptr);
  s.Frames(1);
  EXPECT_EQ(specialPieces(), 0);
  EXPECT_EQ(s.seen.Get<game::PostProcessingEffectChange>().back().worldIndex, 1);
}

}  // namespace
