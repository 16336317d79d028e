// Save files go both ways between DataManager and the platform's own binary formatter
// (the Mono runtime's), driven by tests/engine/serialization/peer/Peer.cs with the game's
// record classes. Skipped where Mono is not installed (scripts/deps installs it).

#include <gtest/gtest.h>
#include <unistd.h>

#include "PersistenceTestSupport.h"
#include "game/persistence/DataManager.h"

namespace game {
namespace {

namespace fs = std::filesystem;

class PeerInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch.path.empty());
    if (test::Run("command -v mcs && command -v mono", scratch.path).status != 0) {
      GTEST_SKIP() << "mcs or mono is missing: install mono-mcs and mono-runtime (scripts/deps does) to run "
                      "the interoperability tests";
    }
    const fs::path source = fs::path(FH_SOURCE_DIR) / "tests/engine/serialization/peer/Peer.cs";
    const fs::path dir = fs::path(FH_BINARY_DIR) / "persistence_peer";
    exe = dir / "Fernhollow.exe";
    std::error_code ec;
    if (!fs::exists(exe) || fs::last_write_time(exe) < fs::last_write_time(source)) {
      // Built aside and moved into place, so test processes running in parallel never
      // see half an assembly. The output name makes the assembly name the game's.
      const fs::path staging = dir / ("build-" + std::to_string(getpid()));
      fs::create_directories(staging);
      const test::ProgramRun build = test::Run(
          "mcs -nologo -out:" + test::Quoted(staging / "Fernhollow.exe") + " " + test::Quoted(source),
          scratch.path);
      ASSERT_EQ(build.status, 0) << build.out << build.err;
      fs::rename(staging / "Fernhollow.exe", exe, ec);
      ASSERT_FALSE(ec) << ec.message();
      fs::remove_all(staging, ec);
    }
    DataManager::SetPersistentDataPath(data.path);
  }

  test::ProgramRun Peer(const std::string& arguments) {
    return test::Run("mono " + test::Quoted(exe) + " " + arguments, scratch.path);
  }

  fs::path exe;
  test::TempFolder scratch;
  test::TempFolder data;
  test::LogCapture log;
};

// Records beyond the reference files: the thirteen-world game and a configuration with
// null entries and null pieces.
struct Sample {
  std::string name;
  std::string peerType;
  test::Json json;
};

std::vector<Sample> Samples() {
  std::vector<Sample> samples;
  for (const test::SharedFile& f : test::kSharedFiles) {
    samples.push_back(
        {std::string(f.name), std::string(f.peerType), test::ReadJson(test::Shared(f.name, ".json"))});
  }
  samples.push_back(
      {"sysptr-13worlds", "PlayLaterData", test::ReadJson(test::FixtureDir() / "sysptr-13worlds.json")});
  test::Json sparse = test::ReadJson(test::Shared("sysrcg", ".json"));
  sparse["other_data"] = nullptr;
  sparse["leaderboard_fetch_limit"] = nullptr;
  sparse["config_version"]["content"] = nullptr;
  sparse["any_announcement"]["state"] = "";
  sparse["promote_new_app"]["extras"] = "";
  samples.push_back({"sparse config", "MyAllRemoteConfigData", sparse});
  return samples;
}

// Each record goes from the peer to DataManager (the peer writes it from the JSON, the
// game loads the file) and back (the game saves it, the peer reads the file); both
// sides must see the JSON's values, and both must write the same bytes.
TEST_F(PeerInteropTest, DataManagerLoadsWhatThePeerWritesAndThePeerReadsWhatDataManagerSaves) {
  for (const Sample& s : Samples()) {
    SCOPED_TRACE(s.name);
    const fs::path json = scratch.path / "record.json";
    test::WriteBytes(json, s.json.dump());
    const fs::path peerFile = scratch.path / "peer.fox";
    const test::ProgramRun write =
        Peer("write " + s.peerType + " " + test::Quoted(json) + " " + test::Quoted(peerFile));
    ASSERT_EQ(write.status, 0) << write.err;
    const std::string peerBytes = test::ReadBytes(peerFile);

    // Peer to us: put the peer's file where the game keeps it and load it.
    fs::create_directories(DataManager::scorePath());
    std::optional<SaveRecord> loaded;
    if (s.peerType == "ScoreData") {
      test::WriteBytes(DataManager::scorePath() + std::string(DataManager::scrFile()), peerBytes);
      if (auto r = DataManager::LoadScoreDataFromDisk()) loaded = *r;
    } else if (s.peerType == "LeaderBoardData") {
      test::WriteBytes(DataManager::lbScorePath() + std::string(DataManager::lbFile()), peerBytes);
      if (auto r = DataManager::LoadLBDataFromDisk()) loaded = *r;
    } else if (s.peerType == "PlayLaterData") {
      test::WriteBytes(DataManager::playLaterPath() + std::string(DataManager::PltrFile()), peerBytes);
      if (auto r = DataManager::LoadPlayLaterDataFromDisk()) loaded = *r;
    } else {
      test::WriteBytes(DataManager::configPath() + std::string(DataManager::configFile()), peerBytes);
      if (auto r = DataManager::LoadRemoteConfigDataFromDisk()) loaded = *r;
    }
    ASSERT_TRUE(loaded) << (log.Lines().empty() ? "" : log.Lines()[0]);
    EXPECT_EQ(test::ToJson(*loaded), s.json);

    // Us to peer: save the loaded record through DataManager and let the peer read it.
    fs::path ours;
    std::visit(
        [&](const auto& record) {
          using Record = std::decay_t<decltype(record)>;
          if constexpr (std::is_same_v<Record, ScoreData>) {
            ASSERT_TRUE(DataManager::SaveDataToDisk(&record));
            ours = DataManager::scorePath() + std::string(DataManager::scrFile());
          } else if constexpr (std::is_same_v<Record, LeaderBoardData>) {
            ASSERT_TRUE(DataManager::SaveLeaderBoardDataToDisk(&record));
            ours = DataManager::lbScorePath() + std::string(DataManager::lbFile());
          } else if constexpr (std::is_same_v<Record, PlayLaterData>) {
            ASSERT_TRUE(DataManager::SavePlayLaterDataToDisk(&record));
            ours = DataManager::playLaterPath() + std::string(DataManager::PltrFile());
          } else {
            ASSERT_TRUE(DataManager::SaveRemoteConfigDataToDisk(&record));
            ours = DataManager::configPath() + std::string(DataManager::configFile());
          }
        },
        *loaded);
    const test::ProgramRun read = Peer("read " + test::Quoted(ours));
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(test::Json::parse(read.out), s.json);
    // And the two write the same bytes.
    EXPECT_TRUE(test::ReadBytes(ours) == peerBytes);
  }
}

}  // namespace
}  // namespace game
