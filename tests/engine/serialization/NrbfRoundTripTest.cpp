// The reference save files of the first versions: each reads to the values of its
// .json and writes back byte for byte.

#include <gtest/gtest.h>

#include "NrbfTestSupport.h"
#include "engine/serialization/NrbfReader.h"
#include "engine/serialization/NrbfWriter.h"

namespace engine::nrbf {
namespace {

// The parameter is a file's base name, from which the tests build the .fox and .json paths.
class SharedFile : public ::testing::TestWithParam<std::string_view> {};

TEST_P(SharedFile, ReadsToTheValuesOfItsJson) {
  const std::string bytes = test::ReadBytes(test::SharedDir() / (std::string(GetParam()) + ".fox"));
  const std::string json = test::ReadBytes(test::SharedDir() / (std::string(GetParam()) + ".json"));
  // ReadBytes gives an empty string for a file it cannot open, so a missing fixture fails here and
  // not as a parse error.
  ASSERT_FALSE(bytes.empty());
  const auto graph = Read(bytes);
  ASSERT_TRUE(graph) << graph.error().message << " at " << graph.error().offset;
  EXPECT_EQ(test::ToJson(*graph, Value::Object(graph->Root())), test::Trimmed(json));
}

TEST_P(SharedFile, WritesBackByteForByte) {
  const std::string bytes = test::ReadBytes(test::SharedDir() / (std::string(GetParam()) + ".fox"));
  const auto graph = Read(bytes);
  ASSERT_TRUE(graph) << graph.error().message;
  const auto written = Write(*graph);
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(test::FirstDifference(*written, bytes), "same");
}

// Names each instance after its file, so a failure shows which one broke; googletest takes only
// letters, digits and underscores here.
INSTANTIATE_TEST_SUITE_P(Nrbf, SharedFile, ::testing::ValuesIn(test::kSharedFiles),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace engine::nrbf
