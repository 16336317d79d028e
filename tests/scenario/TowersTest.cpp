// The towers of data/worlds.toml (trees, rocks, houses, cacti, snowmen) block the
// animal and the enemies: no actor ever stands on a tower's cell, and an animal sent
// straight at a tower stops in front of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "Scenario.h"

namespace {

TEST(Towers, NoActorStandsOnATowerInAnyWorld) {
  // Every world at a narrow, a middle and the widest width in turn, the bot playing.
  const char* worlds[] = {"x1", "x2", "x3", "x5", "x6", "x7", "x8", "x9", "x10", "x11", "x12", "x13", "x14"};
  const char* widths[] = {"6", "12", "20"};
  int i = 0;
  for (const char* world : worlds) {
    const char* width = widths[i++ % 3];
    scenario::Game game;
    const auto run = game.Play("", {"--autoplay", "--check-invariants", "--world", world, "--width", width,
                                    "--seed", "3", "--seconds", "60"});
    ASSERT_EQ(run.exitCode, 0) << world << ": " << run.stderrText;
    for (const std::string& line : run.LogLines())
      EXPECT_EQ(line.find("Invariant broken"), std::string::npos)
          << world << " width " << width << ": " << line;
    EXPECT_FALSE(run.Events("CollectableCollected").empty())
        << world << ": the bot found its way round the towers";
  }
}

// The z of the animal in each `state` line.
std::vector<float> AnimalZ(const scenario::Run& run) {
  std::vector<float> out;
  for (const std::string& line : run.LogLines()) {
    float x = 0, y = 0, z = 0;
    if (std::sscanf(line.c_str(), "state: player=%f,%f,%f", &x, &y, &z) == 3) out.push_back(z);
  }
  return out;
}

TEST(Towers, TheAnimalRunningAtATowerStopsInFrontOfIt) {
  // Untouchable for the whole run, so an enemy cannot end the walk early.
  scenario::Game game;
  const auto run = game.Play(
      "0.5 fire ui StartGameOrLoadGame\n"
      "1.5 key UP\n"
      "7.0 state\n"
      "8.0 state\n",
      {"--world", "x1", "--width", "6", "--seconds", "8.5", "--set", "PlayerSpawner.initialSafePeriod=100"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;

  // The first column's free cells, from the last hand-out of free cells: the animal
  // starts in row 0 and runs up the column; the first row missing holds a tower.
  const auto handOuts = run.Events("ReadyToSpawnCarrots");
  ASSERT_FALSE(handOuts.empty());
  std::set<int> freeRows;
  for (const auto& cell : handOuts.back()["fields"]["validPositions"])
    if (std::abs(cell[0].get<float>()) < 0.01f)
      freeRows.insert(static_cast<int>(std::lround(cell[2].get<float>() / 2)));
  int towerRow = 0;
  while (freeRows.count(towerRow)) ++towerRow;
  ASSERT_GT(towerRow, 2) << "the first column's tower never stands in its first three rows";
  ASSERT_LT(towerRow, 12) << "the first column always holds a tower";

  const std::vector<float> z = AnimalZ(run);
  ASSERT_EQ(z.size(), 2u);
  const float towerEdge =
      2.0f * static_cast<float>(towerRow) - 1.0f;  // cells are 2 units, centred on 2 * row
  EXPECT_LT(z[0], towerEdge) << "the animal stands off the tower's cell (row " << towerRow << ")";
  EXPECT_GT(z[0], towerEdge - 2.0f) << "it ran up to the tower";
  EXPECT_FLOAT_EQ(z[1], z[0]) << "and stays stopped there";
}

}  // namespace
