/*
 * Checks how podium names become labels and how their plates are fitted on the screen. The first
 * test fires SpawnNameAtPosList on the UI bus, steps time with Run and reads back label scales and
 * texts, so its checks depend on the running total of seconds. The second calls the static
 * FitPlates on plain points, with no scene at all, and tests the returned boxes against exact
 * values or general rules.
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
    // Reads x alone; the timing checks take 0 as not yet shown and 1 as fully grown.
    return screen->spawnedNameTexts[k]->GetTransform().LocalScale().x;
  }
};

TEST(LeaderboardPlayerNameSpawner, LabelsNameRankAndACutNameThenGrowInTurn) {
  EXPECT_EQ(Spawner::LabelText(21, "Fox 17"), " <b># 21</b> Fox 17");
  EXPECT_EQ(Spawner::LabelText(1, std::string(15, 'a')), " <b># 1</b> " + std::string(15, 'a'));
  // A name of 15 characters is kept whole, while one of 16 is cut to its first 14 plus three dots.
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
  // Brings the total to 3.25 s, which is 0.25 s into the growth: past the 0.2 s of the first
  // label, short of the 0.4 s of the third.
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
  // This label held "b" at full size a moment ago; a page of one name has to take it back to zero.
  EXPECT_EQ(s.LabelScale(1), 0.0f);
  EXPECT_EQ(s.screen->spawnedNameTexts[0]->text, " <b># 11</b> d");
}

// Plates over anchors on a 1000 x 800 screen, at most 300 x 40, 10 apart: where the
// case says, their centres and widths; always on the screen and apart.
TEST(LeaderboardPlayerNameSpawner, PlatesNarrowBetweenCloseNeighboursAndStayOnTheScreen) {
  using V = engine::Vec2;
  struct Case {
    const char* what;
    std::vector<V> anchors;
    std::vector<V> centres;  // empty: only kept apart and on the screen
    std::vector<float> widths;
  };
  // Worked values: anchors 250 apart less the gap of 10 leave 240 for each width; at the corner,
  // 990 is pulled back to 1000 - 150 = 850 and 790 to 800 - 20 = 780.
  const Case cases[] = {
      {"far apart: whole and centred", {{200, 400}, {600, 400}}, {{200, 400}, {600, 400}}, {300, 300}},
      {"close, one height: split the distance",
       {{400, 400}, {650, 400}},
       {{400, 400}, {650, 400}},
       {240, 240}},
      {"close but a row apart: whole", {{400, 400}, {450, 460}}, {{400, 400}, {450, 460}}, {300, 300}},
      {"at the edges: pushed in", {{990, 790}, {5, 10}}, {{850, 780}, {150, 20}}, {300, 300}},
      {"pushed toward a neighbour by the edge", {{980, 400}, {720, 400}}, {}, {}},
      {"a row of three, the last at the edge", {{420, 300}, {700, 310}, {985, 290}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto boxes = Spawner::FitPlates(c.anchors, {300, 40}, {1000, 800}, 10);
    ASSERT_EQ(boxes.size(), c.anchors.size());
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      const auto& b = boxes[k];
      if (!c.centres.empty()) {
        EXPECT_FLOAT_EQ(b.centre.x, c.centres[k].x) << k;
        EXPECT_FLOAT_EQ(b.centre.y, c.centres[k].y) << k;
        EXPECT_FLOAT_EQ(b.size.x, c.widths[k]) << k;
      }
      EXPECT_GT(b.size.x, 100) << k << ": room enough is left for a name";
      EXPECT_GE(b.centre.x - b.size.x / 2, 0) << k;
      EXPECT_LE(b.centre.x + b.size.x / 2, 1000) << k;
      EXPECT_GE(b.centre.y - b.size.y / 2, 0) << k;
      EXPECT_LE(b.centre.y + b.size.y / 2, 800) << k;
      for (std::size_t j = 0; j < k; ++j) {
        const auto& o = boxes[j];
        // Either direction is enough: sideways the gap of 10 is demanded, less a rounding
        // allowance, while rows need only not overlap. Anchors (400, 400) and (450, 460) pass by
        // height, since 60 - 40 = 20.
        const bool apart = std::abs(b.centre.x - o.centre.x) - (b.size.x + o.size.x) / 2 >= 10 - 1e-3f ||
                           std::abs(b.centre.y - o.centre.y) - (b.size.y + o.size.y) / 2 >= 0;
        EXPECT_TRUE(apart) << j << " and " << k;
      }
    }
  }
}

}  // namespace
