// Graphs built the way a record mapper builds them (classes, the collection helpers)
// write the same bytes as the reference save files, and the helpers read them back.

#include <gtest/gtest.h>

#include <map>

#include "NrbfTestSupport.h"
#include "engine/serialization/NrbfCollections.h"
#include "engine/serialization/NrbfReader.h"
#include "engine/serialization/NrbfWriter.h"

namespace engine::nrbf {
namespace {

TEST(NrbfBuild, ScoreDataMatchesTheGamesFile) {
  Graph graph;
  const std::int32_t library = graph.AddLibrary(test::kGameLibrary);
  // The order is fixed by what each step hands on: the class needs the library's id, and the
  // object needs the class's index.
  const std::uint32_t cls = graph.DefineClass(
      {"ScoreData",
       library,
       {test::Int32Member(BackingFieldName("highScore")), test::Int32Member(BackingFieldName("highLevel"))}});
  // Values go by position, in the order the members were defined: 1520 is highScore and 7 is
  // highLevel.
  graph.SetRoot(graph.AddClassObject(cls, {Value::Int32(1520), Value::Int32(7)}));
  const auto bytes = Write(graph);
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(test::FirstDifference(*bytes, test::ReadBytes(test::SharedDir() / "sysr.fox")), "same");
}

TEST(NrbfBuild, PlayLaterDataMatchesTheGamesFile) {
  const auto bytes = Write(test::BuildPlayLater({"x1", "x7"}));
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(test::FirstDifference(*bytes, test::ReadBytes(test::SharedDir() / "sysptr.fox")), "same");
}

TEST(NrbfBuild, RemoteConfigMatchesTheGamesFile) {
  // Every text is its own string object here, as in the game's file ("Default" is
  // written again each time, never referred to).
  const auto json = test::ReadBytes(test::SharedDir() / "sysrcg.json");
  // The file is read for its member names and texts only; the graph to be compared is built anew,
  // so a match shows that building gives the same layout as the file.
  const auto original = Read(test::ReadBytes(test::SharedDir() / "sysrcg.fox"));
  ASSERT_TRUE(original);
  Graph graph;
  const std::int32_t library = graph.AddLibrary(test::kGameLibrary);
  const std::string valuesName = "MyRemoteConfigScript+MyRemoteConfigValues";
  const std::uint32_t valuesClass = graph.DefineClass(
      {valuesName,
       library,
       {{"state", TypeInfo::String()}, {"content", TypeInfo::String()}, {"extras", TypeInfo::String()}}});
  // Members and values grow side by side, one entry each per step, because an object's values are
  // matched to its class's members by position.
  std::vector<MemberInfo> members = {{"last_date", TypeInfo::Primitive(PrimitiveType::Int64)}};
  std::vector<Value> values = {Value::Int64(639020000000000000)};
  const ClassObject* root = original->RootClass();
  // Starts at 1 because member 0, last_date, was put in by hand above.
  for (std::size_t i = 1; i < root->members.size(); ++i) {
    members.push_back({original->ClassOf(*root).members[i].name, TypeInfo::Class(valuesName, library)});
    const ClassObject* v = original->ClassAt(root->members[i]);
    std::vector<Value> texts;
    for (const Value& text : v->members) {
      // A missing text stays null instead of becoming an empty string, which would be written
      // differently.
      texts.push_back(text.IsNull() ? Value::Null()
                                    : graph.NewString(std::string(*original->StringOf(text))));
    }
    values.push_back(Value::Object(graph.AddClassObject(valuesClass, texts)));
  }
  // The outer class is defined only now, since its member list is complete only after the loop.
  const std::uint32_t cls =
      graph.DefineClass({"MyRemoteConfigScript+MyAllRemoteConfigData", library, members});
  graph.SetRoot(graph.AddClassObject(cls, values));
  const auto bytes = Write(graph);
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(test::FirstDifference(*bytes, test::ReadBytes(test::SharedDir() / "sysrcg.fox")), "same");
  // The bytes alone don't show that the graph reads correctly, so its JSON form is compared with
  // the reference text too.
  EXPECT_EQ(test::ToJson(graph, Value::Object(graph.Root())), test::Trimmed(json));
}

TEST(NrbfBuild, ThirteenWorldsReadBackThroughTheHelpers) {
  std::vector<std::string> worlds;
  for (int w = 1; w <= 13; ++w) worlds.push_back("x" + std::to_string(w));
  const auto bytes = Write(test::BuildPlayLater(worlds));
  ASSERT_TRUE(bytes) << bytes.error().message;
  const auto graph = Read(*bytes);
  ASSERT_TRUE(graph) << graph.error().message;
  const ClassObject* root = graph->RootClass();
  ASSERT_NE(root, nullptr);
  // The save nests its collections: the root holds dictionaries keyed by world, whose values are
  // lists or further dictionaries, so each level goes through a helper again.
  const auto unlocked = ReadDictionary(*graph, *graph->Member(*root, "unlockedWorldsAndGridX"));
  ASSERT_TRUE(unlocked);
  ASSERT_EQ(unlocked->size(), 13u);
  // Pairs come back in the order they were added, so index 12 is the thirteenth world.
  EXPECT_EQ(graph->StringOf((*unlocked)[12].first), "x13");
  EXPECT_EQ(ReadIntList(*graph, (*unlocked)[12].second), (std::vector<std::int32_t>{6, 8, 10}));
  const auto reached = ReadDictionary(*graph, *graph->Member(*root, "targetScoreReachedPerGrid"));
  ASSERT_TRUE(reached);
  const auto perGrid = ReadDictionary(*graph, (*reached)[1].second);
  ASSERT_TRUE(perGrid);
  ASSERT_EQ(perGrid->size(), 6u);
  // Keys and values of the inner dictionary are plain integers held in the pair itself, so they
  // compare directly without a lookup in the graph.
  EXPECT_EQ((*perGrid)[1], ValuePair(Value::Int32(10), Value::Int32(1)));
  // 13 pairs: the bucket count grew 3 -> 7 -> 17 on the way.
  const ClassObject* dict = graph->ClassAt(*graph->Member(*root, "unlockedWorldsAndGridX"));
  EXPECT_EQ(graph->Member(*dict, "HashSize")->AsInt32(), 17);
  // Writing what was read changes nothing.
  const auto again = Write(*graph);
  ASSERT_TRUE(again);
  EXPECT_EQ(test::FirstDifference(*again, *bytes), "same");
}

TEST(NrbfCollections, GrowthFollowsThePlatform) {
  struct Case {
    std::size_t count;
    std::int32_t capacity;
    std::int32_t hashSize;
  };
  // List capacity starts at 4 and doubles when full, so 5 items need 8 and 18 need 32. The hash
  // size steps through 3, 7, 17, 37, 89 and 197, moving on when the count passes it: 3 pairs still
  // fit in 3, the fourth makes it 7. Empty collections have 0 for both.
  for (const Case c :
       {Case{0, 0, 0}, Case{1, 4, 3}, Case{3, 4, 3}, Case{4, 4, 7}, Case{5, 8, 7}, Case{8, 8, 17},
        Case{13, 16, 17}, Case{18, 32, 37}, Case{38, 64, 89}, Case{90, 128, 197}}) {
    EXPECT_EQ(ListCapacityAfterAdds(c.count), c.capacity) << c.count;
    EXPECT_EQ(DictionaryHashSize(c.count), c.hashSize) << c.count;
  }
}

// The readers return an empty result for a wrong kind of value, be it another collection, a
// string, a plain number or null, so callers must check before using it.
TEST(NrbfCollections, ReadersRefuseWhatIsNotTheirCollection) {
  Graph graph;
  const Value list = MakeIntList(graph, std::vector<std::int32_t>{1, 2});
  const Value text = graph.NewString("x");
  EXPECT_FALSE(ReadDictionary(graph, list));
  EXPECT_FALSE(ReadList(graph, text));
  EXPECT_FALSE(ReadIntList(graph, Value::Int32(3)));
  EXPECT_FALSE(ReadList(graph, Value::Null()));
  // A size beyond the stored items is a broken list, not a read past the end.
  ASSERT_TRUE(graph.SetMember(*list.AsObject(), "_size", Value::Int32(5)));
  EXPECT_FALSE(ReadList(graph, list));
  // A list of strings reads back as string objects.
  const Value names =
      MakeList(graph, StringElement(), std::vector<Value>{graph.NewString("a"), Value::Null()});
  const auto items = ReadList(graph, names);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ(graph.StringOf((*items)[0]), "a");
  EXPECT_TRUE((*items)[1].IsNull());
}

}  // namespace
}  // namespace engine::nrbf
