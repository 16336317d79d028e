// The save tool as a developer runs it: dump shows a file's record as the reference JSON
// has it, write makes the file from such JSON (or refuses and writes nothing), and an
// unreadable file is one clear line and exit status 1.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PersistenceTestSupport.h"

namespace game {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Runs the save tool's executable as a child process and judges it only from outside: by exit
// status, by what it prints and by the files it leaves. Arguments go through Tool to the shared
// Run helper, which feeds standard input from a file and collects both outputs. The tests tell two
// refusals apart: status 1 when a save file cannot be read, and status 2 when the input to write
// is not accepted. Expected records and bytes come from the shared reference files, while what a
// test writes stays in its own scratch folder.
class SaveToolTest : public ::testing::Test {
 protected:
  // Without a scratch folder the paths built from it would be relative and land in the working
  // directory, so the test stops here.
  void SetUp() override { ASSERT_FALSE(scratch.path.empty()); }

  // The arguments are pasted into a shell command, so callers must quote paths themselves. With no
  // input given, standard input is an empty file, so the tool never waits on a terminal.
  test::ProgramRun Tool(const std::string& arguments, std::string_view input = {}) {
    return test::Run(test::Quoted(FH_SAVE_TOOL) + " " + arguments, scratch.path, input);
  }

  test::TempFolder scratch;
};

TEST_F(SaveToolTest, DumpShowsEachFileAsItsJson) {
  for (const test::SharedFile& f : test::kSharedFiles) {
    SCOPED_TRACE(f.name);
    const test::ProgramRun run = Tool("dump " + test::Quoted(test::Shared(f.name, ".fox")));
    ASSERT_EQ(run.status, 0) << run.err;
    // Compared as parsed JSON, so spacing is free, but ordered_json compares objects in member
    // order, so the dump must keep the reference's order too.
    EXPECT_EQ(test::Json::parse(run.out), test::ReadJson(test::Shared(f.name, ".json")));
  }
  const test::ProgramRun run = Tool("dump " + test::Quoted(test::FixtureDir() / "sysptr-13worlds.fox"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::Json::parse(run.out), test::ReadJson(test::FixtureDir() / "sysptr-13worlds.json"));
}

TEST_F(SaveToolTest, WriteThenDumpGivesTheSameRecordAndTheGamesBytes) {
  for (const test::SharedFile& f : test::kSharedFiles) {
    SCOPED_TRACE(f.name);
    // The same path serves all kinds, so from the second one on the tool must replace an existing
    // file completely.
    const fs::path out = scratch.path / "out.fox";
    const std::string json = test::ReadBytes(test::Shared(f.name, ".json"));
    const test::ProgramRun write = Tool("write " + std::string(f.kind) + " " + test::Quoted(out), json);
    ASSERT_EQ(write.status, 0) << write.err;
    EXPECT_TRUE(test::ReadBytes(out) == test::ReadBytes(test::Shared(f.name, ".fox")));
    const test::ProgramRun dump = Tool("dump " + test::Quoted(out));
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(test::Json::parse(dump.out), test::Json::parse(json));
  }
}

TEST_F(SaveToolTest, BadInputIsRefusedAndNothingIsWritten) {
  test::Json play = test::ReadJson(test::Shared("sysptr", ".json"));
  // Edits a copy, so each case breaks the play-later record in one place and the next starts from
  // the intact one.
  auto with = [&](const std::function<void(test::Json&)>& edit) {
    test::Json j = play;
    edit(j);
    return j.dump();
  };
  struct Case {
    std::string name;
    std::string kind;
    std::string input;
    std::string message;
  };
  // The messages are matched as substrings, so the empty one for the unknown kind accepts whatever
  // the tool prints. 2147483648 is one more than a signed 32-bit integer holds.
  const Case cases[] = {
      {"not JSON", "score", "{\"highScore\": 1,", "not valid JSON"},
      {"missing member", "score", R"({"highScore": 1})", "'highLevel' is missing"},
      {"wrong type", "leaderboard", R"({"uploadedBestScore": "900", "UploadedMaxLevel": 3})",
       "'uploadedBestScore' must be an integer"},
      {"out of range", "score", R"({"highScore": 2147483648, "highLevel": 1})", "out of range"},
      {"unknown member", "score", R"({"highScore": 1, "highLevel": 1, "hiScore": 2})",
       "unknown member 'hiScore'"},
      {"three collectables", "playlater", with([](test::Json& j) {
         j["nextAppearanceOfCollectables"] = {1, 2, 3};
       }),
       "must hold 4"},
      {"grid width not a number", "playlater",
       with([](test::Json& j) { j["targetScoreReachedPerGrid"]["x1"]["eight"] = 1; }),
       "\"eight\" is not an integer"},
      {"null world id", "playlater", with([](test::Json& j) { j["lastPlayedWorldID"] = nullptr; }),
       "'lastPlayedWorldID' must be a string"},
      {"a piece of the wrong type", "remoteconfig",
       [] {
         // Built in a lambda called on the spot, since the helper above edits only the play-later
         // record.
         test::Json j = test::ReadJson(test::Shared("sysrcg", ".json"));
         j["force_update"]["state"] = 1;
         return j.dump();
       }(),
       "'force_update.state' must be a string or null"},
      {"an array, not a record", "score", "[1, 2]", "not an object"},
      {"unknown kind", "scores", "{}", ""},
  };
  // A valid save that must survive each refusal byte for byte. Opening the output before checking
  // the input would already empty it.
  const fs::path existing = scratch.path / "existing.fox";
  const std::string before = test::ReadBytes(test::Shared("sysr", ".fox"));
  test::WriteBytes(existing, before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path fresh = scratch.path / "fresh.fox";
    const test::ProgramRun run = Tool("write " + c.kind + " " + test::Quoted(fresh), c.input);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(Tool("write " + c.kind + " " + test::Quoted(existing), c.input).status, 2);
    EXPECT_TRUE(test::ReadBytes(existing) == before);
  }
}

TEST_F(SaveToolTest, AnUnreadableFileIsOneLineAndStatusOne) {
  const std::string ptr = test::ReadBytes(test::Shared("sysptr", ".fox"));
  struct Case {
    std::string name;
    std::optional<std::string> bytes;  // none: no file at all
  };
  // The huge case starts as an empty file so that there is one to resize below.
  const Case cases[] = {{"missing", std::nullopt},
                        {"empty", ""},
                        {"truncated", ptr.substr(0, 100)},
                        {"garbage", "{\"json\": 1}"},
                        {"huge", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = scratch.path / (c.name + ".fox");
    if (c.bytes) test::WriteBytes(file, *c.bytes);
    // The 64 needs the wide type: shifted by 30 it is 68719476736 bytes, past a 32-bit int.
    if (c.name == "huge") fs::resize_file(file, std::uintmax_t{64} << 30);  // sparse: read whole, it aborted
    for (const std::string command : {"dump ", "roundtrip "}) {
      const test::ProgramRun run = Tool(command + test::Quoted(file) + (command == "dump " ? "" : " 3"));
      EXPECT_EQ(run.status, 1);
      // Standard output stays empty on failure, so a script that reads it never takes a partial
      // record for a real one.
      EXPECT_TRUE(run.out.empty()) << run.out;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_THAT(run.err, HasSubstr(file.string()));
    }
  }
}

// A file's name reaches the messages: a newline or a terminal escape in it is written out,
// so the message stays one line. Input past any record's size is refused, not read whole.
TEST_F(SaveToolTest, MessagesStayOneLineAndEndlessInputIsRefused) {
  // The name holds a real newline and a real escape byte, which the single quotes carry through
  // the shell. Printed raw, its second half would look like a message of the tool's own.
  const fs::path file = scratch.path / "bad\nfernhollow-save: forged\x1b[2J.fox";
  test::WriteBytes(file, "garbage");
  const test::ProgramRun dump = Tool("dump " + test::Quoted(file));
  EXPECT_EQ(dump.status, 1);
  EXPECT_EQ(std::count(dump.err.begin(), dump.err.end(), '\n'), 1) << dump.err;
  EXPECT_THAT(dump.err, HasSubstr("bad\\nfernhollow-save: forged\\x1b[2J.fox"));

  // Valid JSON as far as it goes: spaces, past what any record could take.
  const test::ProgramRun endless =
      Tool("write score " + test::Quoted(scratch.path / "out.fox"), std::string(std::size_t{5} << 20, ' '));
  EXPECT_EQ(endless.status, 2);
  // Blank input is not valid JSON either, so status 2 alone would not show that size was the
  // reason.
  EXPECT_THAT(endless.err, HasSubstr("larger than"));
  EXPECT_FALSE(fs::exists(scratch.path / "out.fox"));
}

// JSON well within the input's limit can make a save past what the game reads (a save
// holds far more bytes per world than its JSON): the tool refuses it as the game would.
TEST_F(SaveToolTest, ARecordTheGameWouldSetAsideForItsSizeIsNotWritten) {
  std::string input = test::ReadJson(test::Shared("sysptr", ".json")).dump();
  // Matches because dump() without an indent puts no spaces around the colon. The new worlds go
  // right after the brace, and their last comma joins them to the entries already there.
  const std::string table = "\"unlockedWorldsAndGridX\":{";
  std::string worlds;
  for (int i = 0; i < 60000; ++i) worlds += "\"w" + std::to_string(i) + "\":[6],";
  input.insert(input.find(table) + table.size(), worlds);
  // The added worlds take 768890 bytes. Staying under 4194304 keeps the refusal about the size of
  // the save, not of the input.
  ASSERT_LT(input.size(), std::size_t{4} << 20);
  const fs::path out = scratch.path / "big.fox";
  const test::ProgramRun write = Tool("write playlater " + test::Quoted(out), input);
  EXPECT_EQ(write.status, 2) << write.err;
  EXPECT_THAT(write.err, HasSubstr("a save file may hold; nothing written"));
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(SaveToolTest, RoundTripRunsOnEveryRecord) {
  for (const test::SharedFile& f : test::kSharedFiles) {
    const test::ProgramRun run = Tool("roundtrip " + test::Quoted(test::Shared(f.name, ".fox")) + " 3");
    EXPECT_EQ(run.status, 0) << f.name << ": " << run.err;
    // The kind is not on the command line here, so its name in the output shows the tool found it
    // from the file.
    EXPECT_THAT(run.out, HasSubstr("3 round trips of a " + std::string(f.kind)));
  }
  // A count of zero is accepted and counts as success.
  EXPECT_EQ(Tool("roundtrip " + test::Quoted(test::FixtureDir() / "sysptr-13worlds.fox") + " 0").status, 0);
}

}  // namespace
}  // namespace game
