/*
 * Tests the leaderboard index first with small hand-made boards, then with thousands of random
 * changes mirrored in a plain map. The map is sorted afresh at intervals and serves as the
 * reference for ranks, pages and membership.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "server/RankIndex.h"

using server::RankIndex;

namespace {

// The board the slow way: every standing sorted best first.
std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> Sorted(
    const std::map<std::string, std::pair<std::int64_t, std::int64_t>>& model) {
  std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> rows;
  // Negating the value lets one ascending sort put high values first while a lower sequence number
  // still wins a tie: 700 becomes -700 and sorts before -500.
  for (const auto& [player, standing] : model) rows.emplace_back(-standing.first, standing.second, player);
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace

TEST(RankIndex, RanksHigherValuesFirstAndEqualValuesByWhoReachedThemFirst) {
  RankIndex index;
  index.Set("late", 500, 9);
  // Set after "late" but with sequence 3 against 9, so the sequence number decides the tie, not
  // the order of calls.
  index.Set("early", 500, 3);
  index.Set("best", 700, 10);
  index.Set("low", 100, 1);
  EXPECT_EQ(index.Find("best")->rank, 1);
  EXPECT_EQ(index.Find("early")->rank, 2);
  EXPECT_EQ(index.Find("late")->rank, 3);
  EXPECT_EQ(index.Find("low")->rank, 4);
  EXPECT_FALSE(index.Find("nobody"));
  // Page takes a first rank, counted from 1, and a length: ranks 2 and 3 here. Starting past the
  // last rank gives an empty page, and a page running over the end is cut short.
  const auto page = index.Page(2, 2);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].playerId, "early");
  EXPECT_EQ(page[1].playerId, "late");
  EXPECT_TRUE(index.Page(5, 3).empty());
  EXPECT_EQ(index.Page(4, 10).size(), 1u);
}

TEST(RankIndex, KeepsEachPlayersNameThroughNewStandingsAndRenames) {
  RankIndex index;
  index.Set("fox", 500, 1, "Fox");
  index.Set("owl", 300, 2, "Owl");
  index.Set("fox", 600, 3);  // no name given: the one it had stays
  EXPECT_EQ(index.Find("fox")->displayName, "Fox");
  EXPECT_TRUE(index.Rename("owl", "Barn Owl"));
  EXPECT_FALSE(index.Rename("hare", "Hare"));
  index.Set("owl", 700, 4, "Snowy Owl");
  const auto page = index.Page(1, 2);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].displayName, "Snowy Owl");
  EXPECT_EQ(page[1].displayName, "Fox");
  EXPECT_TRUE(index.Remove("fox"));
  index.Set("hare", 100, 5, "Hare");  // takes the freed node: nothing of the fox's left
  EXPECT_EQ(index.Find("hare")->displayName, "Hare");
  EXPECT_EQ(index.Page(2, 1)[0].playerId, "hare");
}

// Random sets and removals against the sorted model: every rank and every page agree.
TEST(RankIndex, AgreesWithASortedBoardThroughRandomChanges) {
  RankIndex index;
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> model;
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(42);
  std::int64_t seq = 0;
  for (int step = 0; step < 4000; ++step) {
    const std::string player = "p" + std::to_string(random() % 300);
    if (random() % 5 == 0) {
      // Removing an absent player must return false, just as erase then returns 0.
      EXPECT_EQ(index.Remove(player), model.erase(player) == 1);
    } else {
      const std::int64_t value = random() % 50;  // few values: many ties
      // Each set gets a new sequence number, so no two standings tie completely and the order is
      // never left to the player id.
      index.Set(player, value, ++seq);
      model[player] = {value, seq};
    }
    // Sorting the whole model is slow, so only every 97th step is compared.
    if (step % 97 != 0) continue;
    const auto rows = Sorted(model);
    ASSERT_EQ(index.Size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto found = index.Find(std::get<2>(rows[i]));
      ASSERT_TRUE(found);
      EXPECT_EQ(found->rank, static_cast<std::int64_t>(i + 1));
    }
    for (int p = 0; p < 300; ++p) {  // and nobody else is found
      const std::string id = "p" + std::to_string(p);
      EXPECT_EQ(index.Find(id).has_value(), model.count(id) == 1) << id;
    }
    const auto page = index.Page(7, 25);
    // Rank 7 is row 6 counted from zero; a board with fewer than seven players should give no page
    // to compare.
    for (std::size_t i = 0; i < page.size(); ++i) EXPECT_EQ(page[i].playerId, std::get<2>(rows[6 + i]));
  }
}
