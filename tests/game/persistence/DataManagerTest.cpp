// DataManager against a real folder: where the files go, what a save and a delete do to
// them, and that no damaged file, missing folder or failing disk ends the game.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <functional>

#include "PersistenceTestSupport.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/MyAllRemoteConfigData.h"

namespace game {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
namespace fs = std::filesystem;

class DataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(data.path.empty());
    DataManager::SetPersistentDataPath(data.path);
  }

  [[nodiscard]] fs::path Folder() const { return data.path / "SysConfig" / "rwd"; }
  [[nodiscard]] fs::path File(std::string_view member) const {
    return fs::path(DataManager::scorePath() + std::string(member));
  }
  // The names in the save folder, sorted.
  [[nodiscard]] std::vector<std::string> FolderListing() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempFolder data;
  test::LogCapture log;
};

PlayLaterData SampleRun() {
  PlayLaterData p;
  p.currentScore = 42;
  p.bonusScore = 15;
  p.fillScore = 3;
  p.level = 4;
  p.lastPlayedGridX = 10;
  p.nextTargetScore = 50;
  p.scoreAddedToNextTarget = 13;
  p.health = 2;
  p.lastPlayedWorldID = "x7";
  p.nextAppearanceOfCollectables = {20, 0, 35, 41};
  p.targetScoreReachedPerGrid["x7"] = {{8, 1}, {10, 1}, {12, 0}};
  p.targetScoreReachedPerGrid["x1"] = {{12, 0}, {8, 1}};  // not sorted: the order is kept
  p.unlockedWorldsAndGridX["x7"] = {6, 8, 10, 12};
  p.unlockedWorldsAndGridX["x1"] = {10, 6};
  return p;
}

MyAllRemoteConfigData SampleConfig() {
  MyAllRemoteConfigData c;
  c.last_date = 639020000000000000;
  c.config_version = MyRemoteConfigValues{.state = "3", .content = "Spring", .extras = {}};
  return c;
}

struct RecordFile {
  std::string_view name;
  std::function<bool()> save;
  std::function<bool()> loads;  // whether a record loads
  std::string_view logLine;
  std::string_view file;
};

std::vector<RecordFile> AllRecordFiles() {
  static const ScoreData score{.highScore = 9, .highLevel = 2};
  static const LeaderBoardData board{.uploadedBestScore = 8, .UploadedMaxLevel = 1};
  static const PlayLaterData run = SampleRun();
  static const MyAllRemoteConfigData config = SampleConfig();
  return {
      {"score", [] { return DataManager::SaveDataToDisk(&score); },
       [] { return DataManager::LoadScoreDataFromDisk() == score; }, "Creating subdirectory scorepath",
       DataManager::scrFile()},
      {"leaderboard", [] { return DataManager::SaveLeaderBoardDataToDisk(&board); },
       [] { return DataManager::LoadLBDataFromDisk() == board; }, "Creating subdirectory lbScorePath",
       DataManager::lbFile()},
      {"play later", [] { return DataManager::SavePlayLaterDataToDisk(&run); },
       [] { return DataManager::LoadPlayLaterDataFromDisk() == run; }, "Creating subdirectory playLaterPath",
       DataManager::PltrFile()},
      {"remote config", [] { return DataManager::SaveRemoteConfigDataToDisk(&config); },
       [] { return DataManager::LoadRemoteConfigDataFromDisk() == config; },
       "Creating subdirectory configPath", DataManager::configFile()},
  };
}

TEST_F(DataManagerTest, AllFilesShareOneFolderUnderTheDataPath) {
  const std::string folder = data.path.string() + "/SysConfig/rwd";
  EXPECT_EQ(DataManager::scorePath(), folder);
  EXPECT_EQ(DataManager::lbScorePath(), folder);
  EXPECT_EQ(DataManager::playLaterPath(), folder);
  EXPECT_EQ(DataManager::configPath(), folder);
  EXPECT_EQ(DataManager::scrFile(), "/sysr.fox");
  EXPECT_EQ(DataManager::lbFile(), "/syslbs.fox");
  EXPECT_EQ(DataManager::PltrFile(), "/sysptr.fox");
  EXPECT_EQ(DataManager::configFile(), "/sysrcg.fox");
}

TEST_F(DataManagerTest, FirstSaveCreatesTheFolderLogsItAndWritesTheFile) {
  for (const RecordFile& r : AllRecordFiles()) {
    SCOPED_TRACE(r.name);
    fs::remove_all(data.path / "SysConfig");
    log.Clear();
    ASSERT_TRUE(r.save());
    EXPECT_THAT(log.Lines(), ElementsAre("[info] " + std::string(r.logLine)));
    // Exactly the one file: no temporary left beside it.
    EXPECT_THAT(FolderListing(), ElementsAre(std::string(r.file).substr(1)));
    EXPECT_TRUE(r.loads());
    // Once the folder is there, saving again says nothing.
    log.Clear();
    ASSERT_TRUE(r.save());
    EXPECT_THAT(log.Lines(), IsEmpty());
  }
}

TEST_F(DataManagerTest, LoadingWithNoFileGivesNoneAndCreatesNoFolder) {
  EXPECT_FALSE(DataManager::LoadScoreDataFromDisk());
  EXPECT_FALSE(DataManager::LoadLBDataFromDisk());
  EXPECT_FALSE(DataManager::LoadPlayLaterDataFromDisk());
  EXPECT_FALSE(DataManager::LoadRemoteConfigDataFromDisk());
  EXPECT_FALSE(fs::exists(data.path / "SysConfig"));
  // In an existing folder as well.
  fs::create_directories(Folder());
  EXPECT_FALSE(DataManager::LoadPlayLaterDataFromDisk());
  EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(DataManagerTest, ASavedGameLoadsBackWithAllTwelveFields) {
  const PlayLaterData run = SampleRun();
  ASSERT_TRUE(DataManager::SavePlayLaterDataToDisk(&run));
  const std::optional<PlayLaterData> loaded = DataManager::LoadPlayLaterDataFromDisk();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(test::ToJson(*loaded), test::ToJson(run));  // readable on failure
  EXPECT_EQ(*loaded, run);
}

TEST_F(DataManagerTest, ASmallerRecordOverALargerOneLoads) {
  const std::string original = test::ReadBytes(test::Shared("sysptr", ".fox"));
  PlayLaterData small = SampleRun();
  small.targetScoreReachedPerGrid.clear();
  small.unlockedWorldsAndGridX.clear();
  const std::string smallBytes = *EncodeSaveRecord(small);
  ASSERT_LT(smallBytes.size(), original.size());

  // The game's first versions rewrote the file in place, leaving the old tail behind
  // the new record; such a file still loads as the new record.
  fs::create_directories(Folder());
  test::WriteBytes(File(DataManager::PltrFile()), smallBytes + original.substr(smallBytes.size()));
  EXPECT_EQ(DataManager::LoadPlayLaterDataFromDisk(), small);

  // Our own save over the larger file leaves exactly the new record.
  test::WriteBytes(File(DataManager::PltrFile()), original);
  ASSERT_TRUE(DataManager::SavePlayLaterDataToDisk(&small));
  EXPECT_TRUE(test::ReadBytes(File(DataManager::PltrFile())) == smallBytes);
  EXPECT_EQ(DataManager::LoadPlayLaterDataFromDisk(), small);
  EXPECT_THAT(log.Problems(), IsEmpty());
}

TEST_F(DataManagerTest, ErasingTheBestScoreAlsoForgetsTheLeaderboard) {
  for (const RecordFile& r : AllRecordFiles()) ASSERT_TRUE(r.save());
  ASSERT_TRUE(DataManager::SaveDataToDisk(nullptr));
  EXPECT_THAT(FolderListing(), ElementsAre("sysptr.fox", "sysrcg.fox"));

  for (const RecordFile& r : AllRecordFiles()) ASSERT_TRUE(r.save());
  ASSERT_TRUE(DataManager::SaveLeaderBoardDataToDisk(nullptr));
  EXPECT_THAT(FolderListing(), ElementsAre("sysptr.fox", "sysr.fox", "sysrcg.fox"));
  ASSERT_TRUE(DataManager::SavePlayLaterDataToDisk(nullptr));
  ASSERT_TRUE(DataManager::SaveRemoteConfigDataToDisk(nullptr));
  EXPECT_THAT(FolderListing(), ElementsAre("sysr.fox"));
  EXPECT_FALSE(DataManager::LoadPlayLaterDataFromDisk());
  EXPECT_THAT(log.Problems(), IsEmpty());
}

TEST_F(DataManagerTest, DeletingBeforeTheFolderExistsSucceedsAndCreatesNothing) {
  EXPECT_TRUE(DataManager::SaveDataToDisk(nullptr));
  EXPECT_TRUE(DataManager::SaveLeaderBoardDataToDisk(nullptr));
  EXPECT_TRUE(DataManager::SavePlayLaterDataToDisk(nullptr));
  EXPECT_TRUE(DataManager::SaveRemoteConfigDataToDisk(nullptr));
  EXPECT_FALSE(fs::exists(data.path / "SysConfig"));
  EXPECT_THAT(log.Lines(), IsEmpty());
}

// Each loader meets a file it cannot read: it reports nothing saved, says so once, and
// keeps the file beside for whoever wants to look at it.
TEST_F(DataManagerTest, UnreadableFilesLoadAsNothingSavedAndAreKeptAside) {
  const std::string ptr = test::ReadBytes(test::Shared("sysptr", ".fox"));
  struct Case {
    std::string_view name;
    std::string_view file;
    std::string bytes;
    std::function<bool()> loadsSomething;
  };
  const Case cases[] = {
      {"truncated", DataManager::PltrFile(), ptr.substr(0, ptr.size() / 2),
       [] { return DataManager::LoadPlayLaterDataFromDisk().has_value(); }},
      {"garbage", DataManager::scrFile(), std::string("\x00\x01\x02garbage\xff\xfe", 12),
       [] { return DataManager::LoadScoreDataFromDisk().has_value(); }},
      {"another record's file", DataManager::lbFile(), test::ReadBytes(test::Shared("sysr", ".fox")),
       [] { return DataManager::LoadLBDataFromDisk().has_value(); }},
      {"empty", DataManager::configFile(), "",
       [] { return DataManager::LoadRemoteConfigDataFromDisk().has_value(); }},
  };
  fs::create_directories(Folder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = File(c.file);
    const fs::path kept = file.string() + ".bad";
    test::WriteBytes(file, c.bytes);
    log.Clear();
    EXPECT_FALSE(c.loadsSomething());
    const auto lines = log.Lines();
    ASSERT_THAT(lines, SizeIs(1));
    EXPECT_THAT(lines[0], HasSubstr("[warning]"));
    EXPECT_THAT(lines[0], HasSubstr(file.string()));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(test::ReadBytes(kept) == c.bytes);
    // From now on it is simply nothing saved, and a save does not touch the kept file.
    log.Clear();
    EXPECT_FALSE(c.loadsSomething());
    EXPECT_THAT(log.Lines(), IsEmpty());
  }
  const ScoreData score{.highScore = 1, .highLevel = 1};
  ASSERT_TRUE(DataManager::SaveDataToDisk(&score));
  EXPECT_EQ(DataManager::LoadScoreDataFromDisk(), score);
  EXPECT_TRUE(fs::exists(File(DataManager::scrFile()).string() + ".bad"));
}

TEST_F(DataManagerTest, AFailedSaveIsLoggedAndTheGameGoesOn) {
  const ScoreData score{.highScore = 5, .highLevel = 5};
  // A file where the folder should be: the folder cannot be made.
  test::WriteBytes(data.path / "SysConfig", "in the way");
  EXPECT_FALSE(DataManager::SaveDataToDisk(&score));
  EXPECT_THAT(log.Problems(), SizeIs(1));
  EXPECT_FALSE(DataManager::LoadScoreDataFromDisk());
  EXPECT_TRUE(DataManager::SaveDataToDisk(nullptr));  // nothing there to delete

  // A folder where the file should be: the write cannot replace it.
  fs::remove(data.path / "SysConfig");
  fs::create_directories(File(DataManager::PltrFile()));
  log.Clear();
  const PlayLaterData run = SampleRun();
  EXPECT_FALSE(DataManager::SavePlayLaterDataToDisk(&run));
  EXPECT_THAT(log.Problems(), SizeIs(1));
  EXPECT_THAT(log.Problems()[0], HasSubstr(File(DataManager::PltrFile()).string()));
  EXPECT_FALSE(DataManager::LoadPlayLaterDataFromDisk());   // and cannot be read either, without a crash
  EXPECT_THAT(FolderListing(), ElementsAre("sysptr.fox"));  // no temporary left behind

  // A record the game could not read back is not written.
  PlayLaterData broken = SampleRun();
  broken.nextAppearanceOfCollectables.pop_back();
  log.Clear();
  EXPECT_FALSE(DataManager::SavePlayLaterDataToDisk(&broken));
  EXPECT_THAT(log.Problems(), SizeIs(1));
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Well-formed records the game could not play: each is damaged, kept aside with one
// warning naming the field, and loads as nothing saved.
TEST_F(DataManagerTest, RecordsTheGameCannotPlayAreKeptAsideAsDamaged) {
  struct Case {
    std::string_view name;
    std::function<void(PlayLaterData&)> edit;
    std::string_view field;
  };
  const Case cases[] = {
      {"the widest int as width", [](PlayLaterData& p) { p.lastPlayedGridX = INT_MAX; }, "lastPlayedGridX"},
      {"width 1", [](PlayLaterData& p) { p.lastPlayedGridX = 1; }, "lastPlayedGridX"},
      {"width 7", [](PlayLaterData& p) { p.lastPlayedGridX = 7; }, "lastPlayedGridX"},
      {"width -6", [](PlayLaterData& p) { p.lastPlayedGridX = -6; }, "lastPlayedGridX"},
      {"the narrowest int as width", [](PlayLaterData& p) { p.lastPlayedGridX = INT_MIN; },
       "lastPlayedGridX"},
      {"health above the maximum", [](PlayLaterData& p) { p.health = 1000; }, "health"},
      {"no health", [](PlayLaterData& p) { p.health = 0; }, "health"},
      {"area -1", [](PlayLaterData& p) { p.level = -1; }, "level"},
      {"a negative score", [](PlayLaterData& p) { p.bonusScore = -5; }, "bonusScore"},
      {"an area asking for nothing", [](PlayLaterData& p) { p.scoreAddedToNextTarget = 0; },
       "scoreAddedToNextTarget"},
      {"an unlocked width the game does not build",
       [](PlayLaterData& p) { p.unlockedWorldsAndGridX["x7"].push_back(100000); }, "unlockedWorldsAndGridX"},
      {"a negative completion count", [](PlayLaterData& p) { p.targetScoreReachedPerGrid["x7"][8] = -1; },
       "targetScoreReachedPerGrid"},
  };
  fs::create_directories(Folder());
  const fs::path file = File(DataManager::PltrFile());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayLaterData run = SampleRun();
    c.edit(run);
    const auto bytes = EncodeSaveRecord(run);
    ASSERT_TRUE(bytes);
    test::WriteBytes(file, *bytes);
    log.Clear();
    EXPECT_FALSE(DataManager::LoadPlayLaterDataFromDisk(5));
    ASSERT_THAT(log.Problems(), SizeIs(1));
    EXPECT_THAT(log.Problems()[0], HasSubstr(std::string(c.field)));
    EXPECT_FALSE(fs::exists(file));
  }
  // Every damaged file is still there, none replaced by the next.
  EXPECT_EQ(FolderListing().size(), std::size(cases));
  EXPECT_THAT(FolderListing(), ::testing::Contains("sysptr.fox.bad"));
  EXPECT_THAT(FolderListing(), ::testing::Contains("sysptr.fox.bad.2"));

  // The bounds themselves are playable.
  PlayLaterData edge = SampleRun();
  edge.health = 5;
  edge.level = 1;
  edge.currentScore = INT_MAX;
  edge.lastPlayedGridX = 20;
  ASSERT_TRUE(DataManager::SavePlayLaterDataToDisk(&edge));
  EXPECT_EQ(DataManager::LoadPlayLaterDataFromDisk(5), edge);

  const ScoreData negative{.highScore = -1, .highLevel = 3};
  ASSERT_TRUE(DataManager::SaveDataToDisk(&negative));
  EXPECT_FALSE(DataManager::LoadScoreDataFromDisk());
  EXPECT_TRUE(fs::exists(File(DataManager::scrFile()).string() + ".bad"));
}

// Files that are not what they seem: a file too large for any record is damaged; a link
// or a FIFO in a save file's place is neither followed nor waited on.
TEST_F(DataManagerTest, FilesThatAreNotWhatTheySeemLoadAsNothingSaved) {
  fs::create_directories(Folder());
  const fs::path file = File(DataManager::scrFile());
  { std::ofstream grow(file, std::ios::binary); }
  fs::resize_file(file, std::uintmax_t{64} << 30);  // sparse: no disk space used
  EXPECT_FALSE(DataManager::LoadScoreDataFromDisk());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::exists(file.string() + ".bad"));
  fs::remove(file.string() + ".bad");

  const ScoreData elsewhere{.highScore = 7, .highLevel = 2};
  const fs::path target = data.path / "elsewhere.fox";
  test::WriteBytes(target, *EncodeSaveRecord(elsewhere));
  fs::create_symlink(target, file);
  log.Clear();
  EXPECT_FALSE(DataManager::LoadScoreDataFromDisk());
  ASSERT_THAT(log.Problems(), SizeIs(1));
  EXPECT_THAT(log.Problems()[0], HasSubstr("symbolic link"));
  // A save replaces the link itself, never its target.
  ASSERT_TRUE(DataManager::SaveDataToDisk(&elsewhere));
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(test::ReadBytes(target), *EncodeSaveRecord(elsewhere));

  const fs::path fifo = File(DataManager::lbFile());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  log.Clear();
  EXPECT_FALSE(DataManager::LoadLBDataFromDisk());  // returns at once, no writer needed
  EXPECT_THAT(log.Problems(), SizeIs(1));
}

TEST_F(DataManagerTest, TemporariesOfAKilledSaveAreRemovedAtStart) {
  fs::create_directories(Folder());
  const ScoreData score{.highScore = 3, .highLevel = 1};
  ASSERT_TRUE(DataManager::SaveDataToDisk(&score));
  for (const char* name : {".sysr.fox.tmp-a1B2c3", ".sysptr.fox.tmp-XyZ123"})
    test::WriteBytes(Folder() / name, "half");
  test::WriteBytes(Folder() / "notes.tmp-kept", "not ours");
  EXPECT_EQ(DataManager::RemoveLeftoversOfKilledSaves(), 2);
  EXPECT_THAT(FolderListing(), ElementsAre("notes.tmp-kept", "sysr.fox"));
  EXPECT_EQ(DataManager::LoadScoreDataFromDisk(), score);
}

}  // namespace
}  // namespace game
