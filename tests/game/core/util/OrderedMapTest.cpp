#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/core/util/OrderedMap.h"

namespace {

// A key that counts how often keys are compared, so a test can tell a table that
// looks keys up one by one from one that finds them at once.
struct CountedKey {
  int id = 0;
  static inline long long comparisons = 0;
  bool operator==(const CountedKey& other) const {
    ++comparisons;
    return id == other.id;
  }
};

}  // namespace

template <>
struct std::hash<CountedKey> {
  std::size_t operator()(const CountedKey& key) const noexcept { return std::hash<int>{}(key.id); }
};

namespace {

TEST(OrderedMap, KeepsTheOrderKeysWereFirstAddedIn) {
  game::OrderedMap<std::string, int> map;
  map["x7"] = 1;
  map["x1"] = 2;
  map["x7"] += 10;
  map["x3"] = 3;
  std::vector<std::pair<std::string, int>> seen(map.begin(), map.end());
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"x7", 11}, {"x1", 2}, {"x3", 3}}));
  EXPECT_TRUE(map.contains("x1"));
  EXPECT_FALSE(map.contains("x2"));
  EXPECT_EQ(map.find("x3") - map.begin(), 2);
  EXPECT_EQ(map.find("x2"), map.end());

  game::OrderedMap<std::string, int> copy = map;
  copy["x9"] = 9;
  EXPECT_FALSE(copy == map);
  EXPECT_EQ(copy.find("x9") - copy.begin(), 3);
  EXPECT_FALSE(map.contains("x9")) << "a copy has its own index";
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_FALSE(map.contains("x7"));
  map["x1"] = 5;
  EXPECT_EQ(map.at("x1"), 5);
}

// A saved table of tens of thousands of worlds is filled key by key: each look-up must
// not walk the keys already there.
TEST(OrderedMap, FillingATableTakesComparisonsInProportionToItsSize) {
  constexpr int kKeys = 20000;
  game::OrderedMap<CountedKey, int> map;
  CountedKey::comparisons = 0;
  for (int i = 0; i < kKeys; ++i) {
    if (!map.contains(CountedKey{i})) map[CountedKey{i}] = i;
  }
  for (int i = 0; i < kKeys; ++i) EXPECT_NE(map.find(CountedKey{i}), map.end());
  EXPECT_EQ(map.size(), static_cast<std::size_t>(kKeys));
  EXPECT_LT(CountedKey::comparisons, 8LL * kKeys);
}

}  // namespace
