/*
 * Checks the podium that stands figures on a grid of blocks, one per name for the leaderboard and
 * in a fixed pattern for the About screen. The first test calls the two static index functions
 * directly. The others use PodiumScene, which fires BuildStaticWorld on the UI bus and collects
 * the SpawnNameAtPosList records that come back. One podium serves successive requests by
 * switching its blocks and figures on and off, so a test can follow one page with another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsPodium.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/world/StaticWorldGenerator.h"

namespace {

using S = game::Constants::ScreenIDs;
using Shared = game::UiUpdatedStaticValues;

// PlayerBlocks starts at the first argument and steps by half as much again: from 12 by 18, from 4
// by 6. It stops at the count in the second argument, at the number of figures or at the last
// block, whichever comes first. With 50 blocks, 66 is out of range and three places remain.
TEST(StaticWorldGenerator, PlayerFiguresStandOnEveryStepFromPosIndexAndTheAboutPatternSkipsTheRowEnds) {
  EXPECT_EQ(game::StaticWorldGenerator::PlayerBlocks(12, 5, 1000, 15),
            (std::vector<int>{12, 30, 48, 66, 84}));
  EXPECT_EQ(game::StaticWorldGenerator::PlayerBlocks(4, 10, 96, 15),
            (std::vector<int>{4, 10, 16, 22, 28, 34, 40, 46, 52, 58}));
  EXPECT_EQ(game::StaticWorldGenerator::PlayerBlocks(12, 10, 50, 15), (std::vector<int>{12, 30, 48}))
      << "stops when the blocks run out";
  EXPECT_EQ(game::StaticWorldGenerator::PlayerBlocks(4, 10, 96, 3).size(), 3U) << "or the figures";
  // Takes odd indices from 3 on and passes over 13 and 25, which are second in their row of 12 (13
  // % 12 = 1). The last argument ends the list after eleven entries.
  EXPECT_EQ(game::StaticWorldGenerator::AboutBlocks(96, 12, 11),
            (std::vector<int>{3, 5, 7, 9, 11, 15, 17, 19, 21, 23, 27}));
}

// The podium over a 4 x 3 grid with figures on every second block, fed on the UI bus.
class PodiumScene {
 public:
  // The podium's object stays inactive until all its fields are set, and the label listener is
  // registered before that, so records sent on activation would be logged too.
  PodiumScene() {
    Shared::ResetToInitialValues();
    ui = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    ui->RegisterListener<game::SpawnNameAtPosList>(
        this, nullptr, [this](const game::SpawnNameAtPosList& r) { labels.push_back(r); });
    engine::GameObject& tile = scene.CreateTemplate("Tile");
    tile.AddComponent<engine::MeshRenderer>("block", nullptr);
    for (const char* mesh : {"fox", "bear", "pig", "goat"}) {
      engine::GameObject& figure = scene.CreateTemplate(mesh);
      figure.AddComponent<engine::MeshRenderer>(mesh, nullptr);
      figures.push_back(&figure);
    }
    engine::GameObject& object = scene.CreateObject("Podium", nullptr, false);
    podium = &object.AddComponent<game::StaticWorldGenerator>();
    podium->tileTemplate = &tile;
    podium->gridX = 4;
    podium->gridZ = 3;
    podium->posIndex = 2;  // step 3: blocks 2, 5, 8, 11
    podium->groundBlockOrigin = {0, 0, 60};
    podium->staticObjectsFoCredits = figures;
    // Shares the fox template with the first figure but is spawned apart from the figures, so
    // ActiveFigures does not count the developer.
    podium->Objdeveloper = figures.front();
    podium->textOffset = {0, 2, 0};
    podium->groundBlockMaterials = {&meadow};
    podium->groundBlockMaterials2 = {&evening};
    object.SetActive(true);
  }
  // The score list a test puts into the shared statics would otherwise reach the tests that
  // follow.
  ~PodiumScene() { Shared::ResetToInitialValues(); }
  [[nodiscard]] int ActiveFigures() const {
    int n = 0;
    for (engine::GameObject* figure : podium->SpawnedTrees()) n += figure->ActiveSelf() ? 1 : 0;
    return n;
  }

  // Declared before the scene and so destroyed after it: the renderers hold pointers to these
  // materials.
  engine::Material meadow{.name = "meadow"};
  engine::Material evening{.name = "evening"};
  engine::Scene scene;
  game::UIEventManager* ui = nullptr;
  game::StaticWorldGenerator* podium = nullptr;
  std::vector<engine::GameObject*> figures;
  std::vector<game::SpawnNameAtPosList> labels;
};

TEST(StaticWorldGenerator, APageStandsOneFigurePerNameAndAnnouncesTheLabelAnchors) {
  PodiumScene s;
  Shared::topPlayerScoreList = {{"a", 3}, {"b", 2}, {"c", 1}};
  // The grid has places for four figures, so with three names the fourth figure must stay off.
  s.ui->FireEvent(game::BuildStaticWorld{.screenId = S::LEADERBOARD,
                                         .isBuild = true,
                                         .objectsToSpawn = 3,
                                         .rankStartFrom = 21,
                                         .nameList = {"a", "b", "c"}});
  ASSERT_EQ(s.podium->SpawnedGroundBlocks().size(), 12U);
  EXPECT_EQ(s.podium->ValidPosList()[5], (engine::Vec3{2 * 1, 0, 60 + 2 * 2})) << "block 5: column 1, row 2";
  EXPECT_EQ(s.ActiveFigures(), 3);
  ASSERT_EQ(s.labels.size(), 1U);
  EXPECT_TRUE(s.labels[0].isShow);
  EXPECT_EQ(s.labels[0].startRankFrom, 21);
  ASSERT_EQ(s.labels[0].posList.size(), 3U);
  // Block 2 is column 0, row 2, which gives x = 0 and z = 60 + 2 * 2. The height is the figure's
  // 1.6 plus the offset of 2, so 3.6.
  EXPECT_EQ(s.labels[0].posList[0], (engine::Vec3{0, 1.6f + 2, 60 + 4})) << "block 2 raised by textOffset";
  EXPECT_EQ(s.podium->SpawnedGroundBlocks()[0]->GetComponent<engine::MeshRenderer>()->GetMaterial(),
            &s.meadow);
  EXPECT_FALSE(s.podium->SpawnDev()->ActiveSelf());

  // Taking the page down switches blocks and figures off without removing them, and sends one more
  // label record with isShow false so that the names go as well.
  s.ui->FireEvent(game::BuildStaticWorld{.screenId = S::LEADERBOARD, .isBuild = false});
  EXPECT_EQ(s.ActiveFigures(), 0);
  EXPECT_FALSE(s.podium->SpawnedGroundBlocks()[0]->ActiveSelf());
  EXPECT_FALSE(s.labels.back().isShow);
}

TEST(StaticWorldGenerator, AnEmptyListShowsTheBlocksAloneAndTheAboutSceneShowsThePatternAndTheDeveloper) {
  PodiumScene s;
  s.ui->FireEvent(game::BuildStaticWorld{.screenId = S::LEADERBOARD, .isBuild = true, .objectsToSpawn = 0});
  EXPECT_TRUE(s.podium->SpawnedGroundBlocks()[0]->ActiveSelf());
  EXPECT_EQ(s.ActiveFigures(), 0);
  EXPECT_TRUE(s.labels.empty());

  // Follows the empty page without taking it down first, so the blocks already standing must
  // change to the evening material. The odd candidates within 12 blocks are 3, 5, 7, 9 and 11, of
  // which two are left.
  s.ui->FireEvent(game::BuildStaticWorld{.screenId = S::ABOUT, .isBuild = true});
  EXPECT_EQ(s.ActiveFigures(), 2)
      << "blocks 5 and 11 of a 3-row grid: 3 and 9 start a column, 7 is second in one";
  EXPECT_TRUE(s.podium->SpawnDev()->ActiveSelf());
  EXPECT_EQ(s.podium->SpawnedGroundBlocks()[0]->GetComponent<engine::MeshRenderer>()->GetMaterial(),
            &s.evening);
  EXPECT_TRUE(s.labels.empty()) << "no names on the About scene";
}

}  // namespace
