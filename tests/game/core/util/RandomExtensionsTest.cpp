/*
 * Checks that Shuffle repeats its order for the same seed without losing items, that each item can
 * reach each place, and that lists of zero or one item use up no random number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "engine/runtime/Random.h"
#include "game/core/util/RandomExtensions.h"

namespace game {
namespace {

TEST(Shuffle, IsAPermutationThatTheSameSeedReplays) {
  std::vector<int> sorted(20);
  std::iota(sorted.begin(), sorted.end(), 0);
  bool someOrderChanged = false;
  bool seedsDiffer = false;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    engine::Random a(seed), b(seed), other(seed + 100);
    auto first = sorted, replay = sorted, different = sorted;
    Shuffle(a, first);
    Shuffle(b, replay);
    Shuffle(other, different);
    EXPECT_EQ(first, replay) << "seed " << seed;
    EXPECT_TRUE(std::is_permutation(first.begin(), first.end(), sorted.begin())) << "seed " << seed;
    // One seed may happen to keep the sorted order or match its partner, so a single difference
    // across the twenty seeds is enough.
    someOrderChanged |= first != sorted;
    seedsDiffer |= first != different;
  }
  EXPECT_TRUE(someOrderChanged);
  EXPECT_TRUE(seedsDiffer);
}

TEST(Shuffle, EveryElementCanEndAnywhere) {
  // Over many shuffles of four items each item lands in each place.
  engine::Random random(5);
  int seen[4][4] = {};
  for (int i = 0; i < 400; ++i) {
    std::vector<int> list = {0, 1, 2, 3};
    Shuffle(random, list);
    for (int place = 0; place < 4; ++place) ++seen[list[static_cast<std::size_t>(place)]][place];
  }
  // An even shuffle puts each item in each place about 400 / 4 = 100 times; 50 leaves room for
  // chance.
  for (auto& item : seen)
    for (int count : item) EXPECT_GT(count, 50);
}

TEST(Shuffle, ShortListsStayAndDrawNothing) {
  engine::Random random(3), twin(3);
  std::vector<std::string> empty, one = {"x"};
  Shuffle(random, empty);
  Shuffle(random, one);
  EXPECT_EQ(one, std::vector<std::string>{"x"});
  // Equal next numbers show that neither call advanced the generator.
  EXPECT_EQ(random.NextU32(), twin.NextU32());
}

}  // namespace
}  // namespace game
