// The records to and from file bytes: the reference save files read to their values
// and write back to the byte, unusual values survive, and files the game could not use
// are refused with a reason instead of giving a half-read record.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "PersistenceTestSupport.h"
#include "engine/serialization/NrbfCollections.h"
#include "engine/serialization/NrbfReader.h"
#include "engine/serialization/NrbfWriter.h"
#include "game/persistence/SaveRecordCodec.h"

namespace game {
namespace {

using ::testing::HasSubstr;
namespace nrbf = engine::nrbf;

// Ties three things together for a reference pair: the .fox bytes, the .json text and the record
// between them. DecodeAnySaveRecord picks the record type itself, ToJson renders it for comparison
// with the .json file, and encoding the same record must give the original bytes again. A codec
// change that still reads old files but lays them out differently fails on the last step.
TEST(SaveRecordCodec, TheGamesFilesReadToTheirValuesAndWriteBackByteForByte) {
  for (const test::SharedFile& f : test::kSharedFiles) {
    SCOPED_TRACE(f.name);
    const std::string bytes = test::ReadBytes(test::Shared(f.name, ".fox"));
    auto record = DecodeAnySaveRecord(bytes);
    ASSERT_TRUE(record) << record.error().message;
    EXPECT_EQ(test::ToJson(*record), test::ReadJson(test::Shared(f.name, ".json")));
    const auto again = EncodeSaveRecord(*record);
    ASSERT_TRUE(again) << again.error().message;
    // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes; EXPECT_EQ would print
    // both binary strings.
    EXPECT_TRUE(*again == bytes) << "sizes " << again->size() << " and " << bytes.size();
  }
  // The typed readers agree with the one that picks by class name.
  const auto score = DecodeSaveRecord<ScoreData>(test::ReadBytes(test::Shared("sysr", ".fox")));
  ASSERT_TRUE(score);
  // Literal numbers check the decoder without going through ToJson or the .json file.
  EXPECT_EQ(*score, (ScoreData{.highScore = 1520, .highLevel = 7}));
  const auto config =
      DecodeSaveRecord<MyAllRemoteConfigData>(test::ReadBytes(test::Shared("sysrcg", ".fox")));
  ASSERT_TRUE(config);
  ASSERT_TRUE(config->config_version);
  EXPECT_EQ(config->config_version->content, "Spring notice");
  // A null piece in the file must stay std::nullopt, distinct from a piece that holds text.
  EXPECT_EQ(config->config_version->extras, std::nullopt);
}

TEST(SaveRecordCodec, ThirteenWorldFixtureHoldsItsJson) {
  const std::string bytes = test::ReadBytes(test::FixtureDir() / "sysptr-13worlds.fox");
  const auto record = DecodeSaveRecord<PlayLaterData>(bytes);
  ASSERT_TRUE(record) << record.error().message;
  EXPECT_EQ(test::ToJson(*record), test::ReadJson(test::FixtureDir() / "sysptr-13worlds.json"));
  // The JSON comparison would also pass if both fixture files lost a world, so the count is pinned
  // here.
  EXPECT_EQ(record->unlockedWorldsAndGridX.size(), 13u);
  const auto again = EncodeSaveRecord(*record);
  ASSERT_TRUE(again);
  EXPECT_TRUE(*again == bytes);
}

// A configuration that mixes entries left unset, an entry that is present with default pieces, and
// entries with only some pieces filled. The lowest 64-bit last_date checks that the sign and the
// full width are kept.
MyAllRemoteConfigData SparseConfig() {
  MyAllRemoteConfigData c;
  c.last_date = INT64_MIN;
  c.config_version = MyRemoteConfigValues{.state = "1", .content = std::nullopt, .extras = ""};
  c.leaderboard_fetch_limit = MyRemoteConfigValues{};
  // Multi-byte text, quotes and a line break in one string. In UTF-8 "Grüße" is 5 characters but 7
  // bytes, so a length counted in characters would cut the text short.
  c.hide_dev_quotes =
      MyRemoteConfigValues{.state = "0", .content = "Grüße, 世界 \"quoted\"\n", .extras = "x"};
  return c;
}

// Extreme and negative numbers together with odd keys and containers that hold nothing. The
// collectable list still has exactly four entries, because the encoder refuses a list of another
// length such as three.
PlayLaterData UnusualPlayLater() {
  PlayLaterData p;
  p.currentScore = INT_MAX;
  p.bonusScore = INT_MIN;
  p.health = -1;
  p.lastPlayedWorldID = "";  // one of the keys below is empty too: one string object for both
  p.nextAppearanceOfCollectables = {0, -5, INT_MAX, 7};
  // Indexing creates the world and then the width, so this one line adds a world whose single
  // width is negative.
  p.targetScoreReachedPerGrid[""][-3] = 2;
  p.targetScoreReachedPerGrid["wörld"] = {};  // a world with no widths yet
  p.unlockedWorldsAndGridX["wörld"] = {};
  p.unlockedWorldsAndGridX[""] = {6, 6, 6, 8, 10, 12, 14, 16, 18};  // past the list's first growth
  return p;
}

// Encodes and decodes in memory and compares the records themselves with ==. JSON serves here just
// for the trace and the failure text, so a slip in ToJson cannot make a wrong record pass.
TEST(SaveRecordCodec, UnusualValuesSurviveARoundTrip) {
  PlayLaterData manyWorlds;
  manyWorlds.nextAppearanceOfCollectables = {1, 2, 3, 4};
  for (int w = 0; w < 40; ++w) {  // past several growths of the dictionaries
    // The world's number is also its content, so mixed-up entries show: for w = 7 the key "w7"
    // holds the list {7} here and the width 7 with count 7 below.
    manyWorlds.unlockedWorldsAndGridX["w" + std::to_string(w)] = {w};
    manyWorlds.targetScoreReachedPerGrid["w" + std::to_string(w)][w] = w;
  }
  const SaveRecord cases[] = {
      ScoreData{.highScore = INT_MIN, .highLevel = INT_MAX},
      LeaderBoardData{.uploadedBestScore = -1, .UploadedMaxLevel = 0},
      UnusualPlayLater(),
      manyWorlds,
      MyAllRemoteConfigData{},  // every entry null
      SparseConfig(),
  };
  for (const SaveRecord& record : cases) {
    SCOPED_TRACE(test::ToJson(record).dump());
    const auto bytes = EncodeSaveRecord(record);
    ASSERT_TRUE(bytes) << bytes.error().message;
    const auto back = DecodeAnySaveRecord(*bytes);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_TRUE(*back == record) << test::ToJson(*back).dump();
  }
}

// The reference PlayLaterData graph, changed by `edit`, as bytes.
std::string EditedPlayLater(const std::function<void(nrbf::Graph&, nrbf::ObjectIndex)>& edit) {
  // Editing the parsed graph, not a record, lets a test build files that the record types cannot
  // express or that the encoder would refuse.
  auto graph = nrbf::Read(test::ReadBytes(test::Shared("sysptr", ".fox")));
  EXPECT_TRUE(graph);
  edit(*graph, graph->Root());
  auto bytes = nrbf::Write(*graph);
  // EXPECT and not ASSERT, since ASSERT returns without a value and so does not compile in a
  // function that returns a string. If writing fails, the caller gets an empty string.
  EXPECT_TRUE(bytes) << bytes.error().message;
  return bytes ? *bytes : std::string();
}

TEST(SaveRecordCodec, NullsInAFileReadAsEmpty) {
  const std::string bytes = EditedPlayLater([](nrbf::Graph& g, nrbf::ObjectIndex root) {
    for (const char* member : {"lastPlayedWorldID", "targetScoreReachedPerGrid", "unlockedWorldsAndGridX"}) {
      // The lambda returns void, so ASSERT is allowed, but a failure leaves just the lambda;
      // EditedPlayLater still writes the graph.
      ASSERT_TRUE(g.SetMember(root, member, nrbf::Value::Null())) << member;
    }
  });
  const auto record = DecodeSaveRecord<PlayLaterData>(bytes);
  ASSERT_TRUE(record) << record.error().message;
  EXPECT_EQ(record->lastPlayedWorldID, "");
  EXPECT_TRUE(record->targetScoreReachedPerGrid.empty());
  EXPECT_TRUE(record->unlockedWorldsAndGridX.empty());
  // The level comes from the reference file and shows that the members around the nulls are still
  // read.
  EXPECT_EQ(record->level, 4);
}

nrbf::MemberInfo Member(std::string name, nrbf::PrimitiveType type) {
  return {std::move(name), nrbf::TypeInfo::Primitive(type)};
}

// A ScoreData-named root with the given members.
std::string ScoreWith(std::vector<nrbf::MemberInfo> members, std::vector<nrbf::Value> values) {
  // Builds the smallest file around one object: library, class, object, root. Members and values
  // are matched by position, so both lists must have the same order and length.
  nrbf::Graph g;
  const auto cls = g.DefineClass({"ScoreData", g.AddLibrary(kSaveLibraryName), std::move(members)});
  g.SetRoot(g.AddClassObject(cls, std::move(values)));
  return *nrbf::Write(g);
}

// A file that decodes when it should not yields a marker text, so the substring check fails with a
// readable message.
template <class T>
std::string ErrorOf(const nrbf::Result<T>& result) {
  return result ? "<read without error>" : result.error().message;
}

// Each case pairs a file with the part of the message that names its problem. Matching the reason,
// not just the failure, proves that the file was refused for the intended fault and not for some
// earlier one.
TEST(SaveRecordCodec, RefusesFilesTheGameCouldNotUse) {
  using nrbf::PrimitiveType;
  using nrbf::Value;
  // ScoreData's members are stored under backing field names such as "<highLevel>k__BackingField",
  // while the PlayLaterData edits here use the plain member names.
  const std::string highScore = nrbf::BackingFieldName("highScore");
  const std::string highLevel = nrbf::BackingFieldName("highLevel");
  const nrbf::ElementType intType = nrbf::PrimitiveElement(PrimitiveType::Int32);
  struct Case {
    std::string name;
    std::string bytes;
    bool asPlayLater;  // else as ScoreData
    std::string reason;
  };
  const Case cases[] = {
      {"another record's file", test::ReadBytes(test::Shared("syslbs", ".fox")), false,
       "holds a 'LeaderBoardData', not a 'ScoreData'"},
      {"member missing", ScoreWith({Member(highScore, PrimitiveType::Int32)}, {Value::Int32(1)}), false,
       "'<highLevel>k__BackingField' is missing"},
      {"member of another type",
       ScoreWith({Member(highScore, PrimitiveType::Int32), Member(highLevel, PrimitiveType::Int64)},
                 {Value::Int32(1), Value::Int64(2)}),
       false, "'<highLevel>k__BackingField' is not an Int32"},
      {"three collectable entries", EditedPlayLater([](nrbf::Graph& g, nrbf::ObjectIndex root) {
         ASSERT_TRUE(g.SetMember(root, "nextAppearanceOfCollectables",
                                 nrbf::MakeIntList(g, std::vector<int>{1, 2, 3})));
       }),
       true, "holds 3 entries, not 4"},
      {"a world twice", EditedPlayLater([&](nrbf::Graph& g, nrbf::ObjectIndex root) {
         const nrbf::ElementType intList = nrbf::ListElement(intType);
         // The dictionary is built from a list of pairs, so "x1" can appear twice; the record's
         // own map could not hold that.
         const std::vector<nrbf::ValuePair> pairs = {
             {g.InternedString("x1"), nrbf::MakeIntList(g, std::vector<int>{6})},
             {g.InternedString("x1"), nrbf::MakeIntList(g, std::vector<int>{8})}};
         ASSERT_TRUE(g.SetMember(root, "unlockedWorldsAndGridX",
                                 nrbf::MakeDictionary(g, nrbf::StringElement(), intList, pairs)));
       }),
       true, "unlockedWorldsAndGridX repeats the key \"x1\""},
      {"a list where a dictionary belongs", EditedPlayLater([](nrbf::Graph& g, nrbf::ObjectIndex root) {
         ASSERT_TRUE(
             g.SetMember(root, "targetScoreReachedPerGrid", nrbf::MakeIntList(g, std::vector<int>{1})));
       }),
       true, "targetScoreReachedPerGrid is not a dictionary"},
      {"cut short", test::ReadBytes(test::Shared("sysptr", ".fox")).substr(0, 2000), true, "at byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = c.asPlayLater ? ErrorOf(DecodeSaveRecord<PlayLaterData>(c.bytes))
                                            : ErrorOf(DecodeSaveRecord<ScoreData>(c.bytes));
    EXPECT_THAT(error, HasSubstr(c.reason));
  }
  // What could not be read back is not written either.
  PlayLaterData shortList;
  // Three entries are the same fault as in the decoding case above, now on the encoding side.
  shortList.nextAppearanceOfCollectables = {1, 2, 3};
  const auto bytes = EncodeSaveRecord(shortList);
  ASSERT_FALSE(bytes);
  EXPECT_THAT(bytes.error().message, HasSubstr("nextAppearanceOfCollectables"));
}

// The first versions read a longer collectable list by its first four entries.
TEST(SaveRecordCodec, ALongerCollectableListLoadsWithItsFirstFour) {
  // Six entries go in; 7, 8, 9 and 10 are kept, 11 and 12 are dropped. A longer list is accepted,
  // while a shorter one is an error.
  const std::string bytes = EditedPlayLater([](nrbf::Graph& g, nrbf::ObjectIndex root) {
    ASSERT_TRUE(g.SetMember(root, "nextAppearanceOfCollectables",
                            nrbf::MakeIntList(g, std::vector<int>{7, 8, 9, 10, 11, 12})));
  });
  const auto record = DecodeSaveRecord<PlayLaterData>(bytes);
  ASSERT_TRUE(record) << record.error().message;
  EXPECT_EQ(record->nextAppearanceOfCollectables, (std::vector<int>{7, 8, 9, 10}));
  EXPECT_EQ(record->level, 4);
}

// The file itself is well formed, so the refusal must come from the class name lookup, and the
// message has to quote the name it found.
TEST(SaveRecordCodec, AClassThatIsNoRecordIsNamed) {
  nrbf::Graph g;
  const auto cls = g.DefineClass({"GameManager", g.AddLibrary(kSaveLibraryName), {}});
  g.SetRoot(g.AddClassObject(cls));
  const auto record = DecodeAnySaveRecord(*nrbf::Write(g));
  ASSERT_FALSE(record);
  EXPECT_THAT(record.error().message, HasSubstr("'GameManager'"));
}

}  // namespace
}  // namespace game
