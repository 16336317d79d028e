// The game played headless: worlds on show, a run in a world, the animal on the
// grid, hits and revivals, area changes and the timed collectables.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "Scenario.h"

namespace {

using scenario::Game;
using scenario::Run;

// Reads one axis out of the "player" entry, three numbers split by single characters: "1.5,0,-2"
// with axis 2 gives -2. The axis must be 0, 1 or 2, and at() throws when the state has no such
// entry.
float Coordinate(const std::map<std::string, std::string>& state, int axis) {
  std::istringstream p(state.at("player"));
  float v[3] = {};
  char comma;
  p >> v[0] >> comma >> v[1] >> comma >> v[2];
  return v[axis];
}

TEST(World, StartUpShowsARandomWorldAtAStartingWidthWithoutAPlayer) {
  Game game;
  const auto run = game.Play("2 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const auto builds = run.Events("ReadyToReGenerateWorld");
  ASSERT_EQ(builds.size(), 1u);
  EXPECT_EQ(builds[0]["fields"]["isPreviewMode"], true);
  const int width = builds[0]["fields"]["eligibleGridX"];
  EXPECT_TRUE(width == 6 || width == 8 || width == 10) << width;
  EXPECT_TRUE(run.Events("SpawnPlayer").empty()) << "a world on show has no player";
  // The whole build, in its order, inside the one request.
  std::vector<std::string> order;
  // Lines with a depth of 0 are left out, so the order check looks only at events raised inside
  // another one.
  for (const auto& line : run.trace)
    if (line.contains("event") && line["depth"] >= 1) order.push_back(line["event"]);
  const std::vector<std::string> expected = {"PlatFormType", "ReadyToSpawnEnemies", "EnemiesSpawned",
                                             "ReadyToSpawnCarrots"};
  // Each search starts at the previous match, so other events may lie in between but a swapped
  // pair fails. Once a name is missing, the iterator stays at the end and the names after it fail
  // too.
  auto it = order.begin();
  for (const auto& e : expected) {
    it = std::find(it, order.end(), e);
    EXPECT_NE(it, order.end()) << e << " missing or out of order";
  }
}

TEST(World, AStartedGameSpawnsThePlayerIntoTheWorldOnShow) {
  Game game;
  const auto run =
      game.Play("1 fire ui StartGameOrLoadGame\n2 state\n2.1 quit\n", {"--world", "x8", "--width", "10"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(run.Events("ReadyToReGenerateWorld").size(), 1u) << "no second build";
  ASSERT_EQ(run.Events("SpawnPlayer").size(), 1u);
  ASSERT_EQ(run.Events("PlayerSpawned").size(), 1u);
  EXPECT_EQ(run.Events("SpawnPlayer")[0]["fields"]["player"], "Reindeer");
  const auto states = run.States();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].at("world"), "x8");
  EXPECT_EQ(states[0].at("width"), "10");
  EXPECT_EQ(states[0].at("active"), "1");
}

// The second run gets no --world or --width, so x9 and 16 can only come from what the first run
// saved through the same Game. Width 16 is also none of the random starting widths 6, 8 and 10, so
// a fresh world cannot pass for the saved one.
TEST(World, StartUpWithASaveShowsTheSavedWorldAtItsWidth) {
  Game game;
  game.Play("1 fire ui StartGameOrLoadGame\n2 fire game SaveCurrentProgress\n2.5 quit\n",
            {"--world", "x9", "--width", "16"});
  const auto run = game.Play("2 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const auto builds = run.Events("ReadyToReGenerateWorld");
  ASSERT_EQ(builds.size(), 1u);
  EXPECT_EQ(builds[0]["fields"]["worldData"], "x9");
  EXPECT_EQ(builds[0]["fields"]["eligibleGridX"], 16);
  EXPECT_EQ(builds[0]["fields"]["isPreviewMode"], true);
  EXPECT_TRUE(run.Events("SpawnPlayer").empty());
  EXPECT_EQ(run.Events("UpdatePlayLaterStatus").back()["fields"]["isDataAvailable"], true);
}

TEST(World, ASwipeIntoTheGridsEdgeStopsTheAnimalOnTheLastBlock) {
  Game game;
  // The spawn cell is the first cell of the first column: left is the edge at x = -1.
  const auto run =
      game.Play("1 fire ui StartGameOrLoadGame\n1.5 swipe 600 900 200 900\n3 state\n4 state\n4.1 quit\n",
                {"--world", "x1", "--width", "6"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(run.Events("TouchRegistered").at(0)["fields"]["touchDirection"], 104);  // LEFT
  const auto states = run.States();
  ASSERT_EQ(states.size(), 2u);
  // The two states are taken a second apart. The first must lie strictly between -1 and 0, and the
  // second must equal it exactly, since even a slow drift would mean the animal is still moving.
  const float x = Coordinate(states[0], 0);
  EXPECT_LT(x, 0.0f) << "it moved";
  EXPECT_GT(x, -1.0f) << "it stopped on the block";
  EXPECT_EQ(Coordinate(states[1], 0), x) << "and stays stopped";
}

// The hit comes at 2 s, so the states at 2.1, 3.45 and 3.6 lie 0.1, 1.45 and 1.6 s after it. The
// last two enclose the revival at 1.5 s, and moving the hit means moving them as well.
TEST(World, AHitCostsHealthAndTheAnimalComesBackAfterOneAndAHalfSeconds) {
  Game game;
  const auto run = game.Play(
      // Left runs into the edge at once, so the animal stands where the hit finds it.
      "1 fire ui StartGameOrLoadGame\n1.5 key LEFT\n2 fire game EnemyHit\n2.1 state\n3.45 state\n3.6 state\n"
      "3.7 quit\n",
      {"--world", "x1", "--width", "6"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const auto states = run.States();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].at("health"), "2");
  // The animal has to be away from x = 0 before the hit; otherwise the later check for the spawn
  // point would hold without any revival.
  EXPECT_LT(Coordinate(states[0], 0), 0.0f) << "it had run left";
  EXPECT_EQ(Coordinate(states[1], 0), Coordinate(states[0], 0)) << "not yet back at 1.45 s";
  EXPECT_EQ(Coordinate(states[2], 0), 0.0f) << "back at the spawn point after 1.5 s";
  EXPECT_EQ(states[2].at("active"), "1");
  EXPECT_EQ(run.Events("ContinuePlaying").size(), 1u);
}

TEST(World, ACompletedAreaRebuildsAWorldAfterTheDelay) {
  Game game;
  std::string script = "1 fire ui StartGameOrLoadGame\n";
  // Eleven is one more than the highest target, so the area is completed whichever target was
  // drawn.
  for (int i = 0; i < 11; ++i)
    script += "2 fire game CollectableCollected\n";  // targets at width 6 are 8..10
  script += "6 quit\n";
  const auto run = game.Play(script, {"--width", "6"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const auto done = run.Events("TargetScoreIsAchieved");
  ASSERT_GE(done.size(), 1u);
  const auto builds = run.Events("ReadyToReGenerateWorld");
  ASSERT_EQ(builds.size(), 2u);
  // The first build is the one at start-up and the second belongs to the new area. The delay runs
  // from the first time the target is reached, as collects beyond the target may report it again.
  const double delay = builds[1]["t"].get<double>() - done[0]["t"].get<double>();
  EXPECT_NEAR(delay, 2.5, 0.05);
  EXPECT_EQ(builds[1]["fields"]["isPreviewMode"], false);
  // One spawn comes from starting the game and one from the rebuilt area.
  EXPECT_EQ(run.Events("SpawnPlayer").size(), 2u) << "the new area gets its player";
  EXPECT_EQ(run.Events("UpdateLevel").back()["fields"]["level"], 2);
}

// The forty collects fall every half second from 2 s to 21.5 s, and quitting at 25 s leaves time
// for a late countdown. The test walks the trace in order, remembers the latest score and notes it
// when a kind's timer first runs.
TEST(World, TimedCollectablesAppearOnTheirMarks) {
  Game game;
  std::string script = "1 fire ui StartGameOrLoadGame\n";
  // Collects far enough apart to keep areas coming, and time for each kind to show.
  for (int i = 0; i < 40; ++i) script += std::to_string(2 + i * 0.5) + " fire game CollectableCollected\n";
  script += "25 quit\n";
  const auto run = game.Play(script, {"--world", "x1", "--width", "20"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  // The normal score in force when each kind's countdown started.
  int normal = 0;
  std::map<std::string, int> firstAt;
  for (const auto& line : run.trace) {
    if (!line.contains("event")) continue;
    // A score of 0 is passed over, so the last count above zero stays in force for a countdown
    // that starts after it.
    if (line["event"] == "UpdateScore" && line["fields"]["normalScore"] != 0)
      normal = line["fields"]["normalScore"];
    // emplace leaves an existing key alone, so later ticks and later appearances of the same kind
    // do not replace the score at its first one.
    if (line["event"] == "TimerRunning") firstAt.emplace(line["fields"]["AttachedObject"], normal);
  }
  // This has to come before the lookups below, because operator[] would add a missing kind with a
  // score of 0 and hide that it never appeared.
  ASSERT_TRUE(firstAt.contains("Golden Carrot"));
  EXPECT_GE(firstAt["Golden Carrot"], 6);  // kind 2 comes after 6 to 11 carrots
  EXPECT_LT(firstAt["Golden Carrot"], 12);
  ASSERT_TRUE(firstAt.contains("Diamond Carrot"));
  EXPECT_GE(firstAt["Diamond Carrot"], 12);  // kind 3 after 12 to 19
  EXPECT_LT(firstAt["Diamond Carrot"], 20);
}

TEST(World, UnknownWorldsAndWidthsAreClearErrors) {
  Game game;
  const auto world = game.Play("", {"--world", "x4"});
  EXPECT_EQ(world.exitCode, 2);
  EXPECT_NE(world.stderrText.find("--world x4: no such world"), std::string::npos) << world.stderrText;
  const auto width = game.Play("", {"--width", "7"});
  EXPECT_EQ(width.exitCode, 2);
  EXPECT_NE(width.stderrText.find("--width"), std::string::npos) << width.stderrText;
}

}  // namespace
