// Files go both ways between the engine and the platform's own binary formatter (the
// Mono runtime's), which peer/Peer.cs drives with the game's record classes. Skipped
// where Mono is not installed (scripts/deps installs it).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "NrbfTestSupport.h"
#include "engine/serialization/NrbfCollections.h"
#include "engine/serialization/NrbfReader.h"
#include "engine/serialization/NrbfWriter.h"

namespace engine::nrbf {
namespace {

namespace fs = std::filesystem;

struct ShellRun {
  int status = -1;
  std::string output;  // stdout and stderr
};

ShellRun Shell(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The compiled peer, shared by the test processes of one build folder: built when
// missing or older than its source, in a folder of its own and moved into place, so
// tests running in parallel never see half an assembly.
class PeerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Shell("command -v mcs && command -v mono").status != 0) {
      GTEST_SKIP()
          << "mcs or mono is missing: install mono-mcs and mono-runtime (scripts/deps does) to run the "
             "interoperability tests";
    }
    const fs::path source = fs::path(FH_SOURCE_DIR) / "tests/engine/serialization/peer/Peer.cs";
    const fs::path dir = fs::path(FH_BINARY_DIR) / "nrbf_peer";
    peerExe = dir / "Fernhollow.exe";
    std::error_code ec;
    if (!fs::exists(peerExe) || fs::last_write_time(peerExe) < fs::last_write_time(source)) {
      const fs::path staging = dir / ("build-" + std::to_string(getpid()));
      fs::create_directories(staging);
      // The output name makes the assembly name: the game's library is "Fernhollow".
      const ShellRun build =
          Shell("mcs -nologo -out:" + Quoted(staging / "Fernhollow.exe") + " " + Quoted(source));
      ASSERT_EQ(build.status, 0) << build.output;
      fs::rename(staging / "Fernhollow.exe", peerExe, ec);
      ASSERT_FALSE(ec) << ec.message();
      fs::remove_all(staging, ec);
    }
    char pattern[] = "/tmp/nrbf_peer_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    temp_ = pattern;
  }

  void TearDown() override {
    std::error_code ec;
    if (!temp_.empty()) fs::remove_all(temp_, ec);
  }

  ShellRun Peer(const std::string& arguments) { return Shell("mono " + Quoted(peerExe) + " " + arguments); }

  // What the peer reads from `bytes`, as JSON.
  std::string PeerRead(const std::string& bytes) {
    const fs::path file = temp_ / "ours.fox";
    std::ofstream(file, std::ios::binary) << bytes;
    const ShellRun run = Peer("read " + Quoted(file));
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
  }

  // The bytes the peer writes for `arguments` (a command whose last argument is the output).
  std::string PeerWrite(const std::string& arguments) {
    const fs::path file = temp_ / "peer.fox";
    const ShellRun run = Peer(arguments + " " + Quoted(file));
    EXPECT_EQ(run.status, 0) << run.output;
    return test::ReadBytes(file);
  }

  fs::path peerExe;
  fs::path temp_;
};

struct Record {
  std::string_view file;
  std::string_view type;
};
constexpr Record kRecords[] = {
    {"sysr", "ScoreData"},
    {"syslbs", "LeaderBoardData"},
    {"sysptr", "PlayLaterData"},
    {"sysrcg", "MyAllRemoteConfigData"},
};

fs::path Shared(std::string_view name, std::string_view ext) {
  return test::SharedDir() / (std::string(name) + std::string(ext));
}

TEST_F(PeerFixture, ReadsTheGamesFilesAndOurs) {
  for (const Record& r : kRecords) {
    const std::string original = test::ReadBytes(Shared(r.file, ".fox"));
    const std::string json = test::Trimmed(test::ReadBytes(Shared(r.file, ".json")));
    EXPECT_EQ(PeerRead(original), json) << r.file << " as the game wrote it";
    const auto graph = Read(original);
    ASSERT_TRUE(graph) << graph.error().message;
    const auto ours = Write(*graph);
    ASSERT_TRUE(ours) << ours.error().message;
    EXPECT_EQ(PeerRead(*ours), json) << r.file << " as we write it";
  }
}

TEST_F(PeerFixture, WritesWhatWeReadAndWrite) {
  for (const Record& r : kRecords) {
    const std::string json = test::Trimmed(test::ReadBytes(Shared(r.file, ".json")));
    const std::string peer =
        PeerWrite("write " + std::string(r.type) + " " + Quoted(Shared(r.file, ".json")));
    const auto graph = Read(peer);
    ASSERT_TRUE(graph) << r.file << ": " << graph.error().message;
    EXPECT_EQ(test::ToJson(*graph, Value::Object(graph->Root())), json) << r.file;
    // The runtime writes the game's files to the byte, and so do we.
    EXPECT_EQ(test::FirstDifference(peer, test::ReadBytes(Shared(r.file, ".fox"))), "same") << r.file;
    const auto ours = Write(*graph);
    ASSERT_TRUE(ours);
    EXPECT_EQ(test::FirstDifference(*ours, peer), "same") << r.file;
  }
}

TEST_F(PeerFixture, ReadsABuiltThirteenWorldRecord) {
  std::vector<std::string> worlds;
  for (int w = 1; w <= 13; ++w) worlds.push_back("x" + std::to_string(w));
  const Graph graph = test::BuildPlayLater(worlds);
  const auto ours = Write(graph);
  ASSERT_TRUE(ours) << ours.error().message;
  EXPECT_EQ(PeerRead(*ours), test::ToJson(graph, Value::Object(graph.Root())));
}

TEST_F(PeerFixture, DictionariesOfAnySizeMatch) {
  const ElementType intType = PrimitiveElement(PrimitiveType::Int32);
  for (const int count : {0, 1, 2, 3, 4, 7, 8, 13, 17, 18, 37, 38, 89, 90, 200}) {
    const std::string peer = PeerWrite("dict " + std::to_string(count));
    const auto read = Read(peer);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->Member(*read->RootClass(), "HashSize")->AsInt32(), DictionaryHashSize(count)) << count;
    Graph graph;
    std::vector<ValuePair> pairs;
    for (int i = 0; i < count; ++i) pairs.emplace_back(Value::Int32(i), Value::Int32(i * i));
    graph.SetRoot(*MakeDictionary(graph, intType, intType, pairs).AsObject());
    const auto ours = Write(graph);
    ASSERT_TRUE(ours);
    EXPECT_EQ(test::FirstDifference(*ours, peer), "same") << count << " pairs";
  }
}

TEST_F(PeerFixture, NullRunsAndSharedEmptyListsMatch) {
  {
    Graph graph;
    ArrayObject strings;
    strings.record = ArrayRecord::SingleString;
    strings.element = TypeInfo::String();
    strings.elements = {graph.NewString("a"), Value::Null(), graph.NewString("b"),
                        Value::Null(),        Value::Null(), graph.NewString("c")};
    strings.elements.resize(strings.elements.size() + 255);
    strings.elements.push_back(graph.NewString("d"));
    strings.elements.resize(strings.elements.size() + 300);
    graph.SetRoot(graph.AddArray(std::move(strings)));
    const auto ours = Write(graph);
    ASSERT_TRUE(ours);
    EXPECT_EQ(test::FirstDifference(*ours, PeerWrite("nulls")), "same");
  }
  {
    // Two lists that never held anything share the runtime's one empty array.
    Graph graph;
    ArrayObject lists;
    lists.record = ArrayRecord::Binary;
    lists.element = TypeInfo::SystemClass(ListClassName(PrimitiveElement(PrimitiveType::Int32)));
    lists.elements = {MakeIntList(graph, {}), MakeIntList(graph, {})};
    graph.SetRoot(graph.AddArray(std::move(lists)));
    const auto ours = Write(graph);
    ASSERT_TRUE(ours);
    EXPECT_EQ(test::FirstDifference(*ours, PeerWrite("emptylist")), "same");
  }
}

}  // namespace
}  // namespace engine::nrbf
