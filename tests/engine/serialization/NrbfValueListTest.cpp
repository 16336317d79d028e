#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/serialization/NrbfValueList.h"

namespace engine::nrbf {
namespace {

std::vector<Value> Ints(std::size_t count) {
  std::vector<Value> values;
  for (std::size_t i = 0; i < count; ++i) values.push_back(Value::Int32(static_cast<std::int32_t>(i) + 1));
  return values;
}

std::vector<Value> Contents(const ValueList& list) { return std::vector<Value>(list.begin(), list.end()); }

// Sizes on both sides of the inline room, where copies and moves change how they work.
class ValueListSizes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ValueListSizes, CopiesMovesAndGrowsKeepTheValues) {
  const std::vector<Value> expected = Ints(GetParam());
  ValueList built;
  for (const Value& v : expected) built.push_back(v);
  EXPECT_EQ(Contents(built), expected);

  const ValueList copy = built;
  EXPECT_EQ(Contents(copy), expected);
  ValueList moved = std::move(built);
  EXPECT_EQ(Contents(moved), expected);
  EXPECT_TRUE(built.empty());  // NOLINT(bugprone-use-after-move): a moved-from list is empty

  ValueList assigned = {Value::Boolean(true)};
  assigned = moved;
  EXPECT_EQ(assigned, copy);
  assigned = std::move(moved);
  EXPECT_EQ(assigned, copy);

  // Growing past the end pads with the filler and keeps what was there.
  assigned.resize(GetParam() + 3, Value::Int32(-1));
  std::vector<Value> padded = expected;
  padded.insert(padded.end(), 3, Value::Int32(-1));
  EXPECT_EQ(Contents(assigned), padded);
  assigned.resize(1);
  EXPECT_EQ(assigned.size(), std::min<std::size_t>(1, padded.size()));
}

INSTANTIATE_TEST_SUITE_P(Nrbf, ValueListSizes,
                         ::testing::Values(0, 1, ValueList::kInlineCapacity, ValueList::kInlineCapacity + 1,
                                           40));

TEST(NrbfValueList, NewSlotsAreNull) {
  ValueList list(6);
  for (const Value& v : list) EXPECT_TRUE(v.IsNull());
  list.assign(list.begin(), list.begin());
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace engine::nrbf
