/*
 * Sends SpawnNameAtPosList events to the podium name screen and reads its labels back after
 * measured waits, pinning both the text and the timing of the growth. LabelText is checked first
 * without a scene. The two events then depend on their order, because the second must find the
 * podium already up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenScene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Label.h"
#include "game/core/records/UIEventsPodium.h"
#include "game/ui/LeaderboardPlayerNameSpawner.h"

namespace {

using Spawner = game::LeaderboardPlayerNameSpawner;

class NamesScene : public test_support::ScreenScene<Spawner> {
 public:
  NamesScene() : ScreenScene("podium.toml") {}
  [[nodiscard]] float LabelScale(int k) const {
    return screen->spawnedNameTexts[k]->GetTransform().LocalScale().x;
  }
};

TEST(LeaderboardPlayerNameSpawner, LabelsNameRankAndACutNameThenGrowInTurn) {
  EXPECT_EQ(Spawner::LabelText(21, "Fox 17"), " <b># 21</b> Fox 17");
  EXPECT_EQ(Spawner::LabelText(1, std::string(15, 'a')), " <b># 1</b> " + std::string(15, 'a'));
  // A name of 15 characters stays whole; one of 16 becomes its first 14 plus three dots.
  EXPECT_EQ(Spawner::LabelText(1, std::string(16, 'a')), " <b># 1</b> " + std::string(14, 'a') + "...");

  NamesScene s;
  s.Open();
  engine::Camera& camera = s.scene.CreateObject("Main Camera").AddComponent<engine::Camera>();
  s.screen->mainCamera = &camera;
  const std::vector<engine::Vec3> anchors = {{0, 4, 64}, {2, 4, 70}, {4, 4, 64}};
  s.ui->FireEvent(game::SpawnNameAtPosList{.posList = anchors,
                                           .nameList = {"a", "b", "c"},
                                           .isShow = true,
                                           .objectsToSpawn = 3,
                                           .startRankFrom = 21});
  // The first showing waits 1 s, then its labels grow 2 s into their sequence.
  s.Run(2.9f);
  EXPECT_EQ(s.LabelScale(0), 0.0f);
  // The clock is now at 3.25 s, between the end of label 0 (3.0 + 0.2) and that of label 2 (3.0 +
  // 0.4).
  s.Run(0.35f);
  EXPECT_EQ(s.LabelScale(0), 1.0f) << "0.2 s";
  EXPECT_NE(s.LabelScale(2), 1.0f) << "0.4 s: still growing";
  s.Run(0.3f);
  EXPECT_EQ(s.LabelScale(2), 1.0f);
  EXPECT_EQ(s.screen->spawnedNameTexts[0]->text, " <b># 21</b> a");
  EXPECT_EQ(s.screen->spawnedNameTexts[2]->text, " <b># 23</b> c");
  EXPECT_EQ(s.LabelScale(3), 0.0f);

  // A page turn while the podium stays up shows the labels right after the wait.
  s.ui->FireEvent(game::SpawnNameAtPosList{
      .posList = anchors, .nameList = {"d"}, .isShow = true, .objectsToSpawn = 1, .startRankFrom = 11});
  s.Run(2.05f);
  EXPECT_EQ(s.LabelScale(0), 1.0f);
  // Three anchors are still sent but objectsToSpawn is 1, so label 1 must be back at zero.
  EXPECT_EQ(s.LabelScale(1), 0.0f);
  EXPECT_EQ(s.screen->spawnedNameTexts[0]->text, " <b># 11</b> d");
}

}  // namespace
