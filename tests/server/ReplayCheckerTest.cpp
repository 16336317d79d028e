// The process that plays an upload's replay, against stand-in players (small shell
// scripts): what their answers mean, the limits they run under, what they inherit, and
// the pool that lets a few play at once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "../support/TempFolder.h"
#include "server/ReplayChecker.h"

namespace {

using server::ReplayChecker;
using server::ReplayCheckerOptions;
using Outcome = server::ReplayVerdict::Outcome;

class ReplayCheckerTest : public ::testing::Test {
 protected:
  // A stand-in player: a shell script with this body.
  std::filesystem::path Player(const std::string& name, const std::string& body) {
    const auto path = folder.path / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
  }
  ReplayCheckerOptions Options(const std::filesystem::path& program) {
    ReplayCheckerOptions o;
    o.program = program;
    o.wallTimeout = std::chrono::seconds(60);
    return o;
  }
  test_support::TempFolder folder;
};

TEST_F(ReplayCheckerTest, ReadsThePlayersAnswer) {
  struct Case {
    const char* output;
    int exitCode;
    Outcome outcome;
  };
  const Case cases[] = {
      {R"({"ok":true,"score":93,"area":4,"hits":3,"seconds":68.6,"world":"x1","width":6,"frames":4116})", 0,
       Outcome::kPlayed},
      {R"({"ok":false,"error":"replay of another build","reason":"other build"})", 1, Outcome::kOtherBuild},
      {R"({"ok":false,"error":"replay of other content","reason":"other content"})", 1, Outcome::kOtherBuild},
      {R"({"ok":false,"error":"damaged replay","reason":"damaged"})", 1, Outcome::kDamaged},
      // What a well-behaved player never says: taken as a player gone wrong, never as a run.
      {R"({"ok":true,"score":93,"area":4,"hits":3})", 1, Outcome::kOverLimits},
      {R"({"ok":false,"reason":"damaged"})", 0, Outcome::kOverLimits},
      {R"({"ok":true,"score":-5,"area":4,"hits":3})", 0, Outcome::kOverLimits},
      {R"({"ok":true,"score":"93","area":4,"hits":3})", 0, Outcome::kOverLimits},
      {R"({"ok":true,"area":4,"hits":3})", 0, Outcome::kOverLimits},
      {"AddressSanitizer: heap-buffer-overflow", 1, Outcome::kOverLimits},
      {"", 0, Outcome::kOverLimits},
  };
  for (const Case& c : cases) {
    const auto v = ReplayChecker::ReadAnswer(c.output, c.exitCode);
    EXPECT_EQ(v.outcome, c.outcome) << c.output;
  }
  const auto played = ReplayChecker::ReadAnswer(cases[0].output, 0);
  EXPECT_EQ(played.summary.score, 93);
  EXPECT_EQ(played.summary.area, 4);
  EXPECT_EQ(played.summary.hits, 3);
  EXPECT_EQ(played.summary.world, "x1");
  EXPECT_EQ(played.summary.width, 6);
  EXPECT_DOUBLE_EQ(played.summary.seconds, 68.6);
}

// The player gets the replay as a file in an empty folder of its own (its working and
// temporary folder, removed afterwards), the content folder it is given, no descriptor
// of the server's and its limits.
TEST_F(ReplayCheckerTest, ThePlayerRunsInAnEmptyFolderWithLimitsAndNothingOfTheServers) {
  const int held = ::open(folder.path.c_str(), O_RDONLY);  // inherited by a careless fork
  ASSERT_GE(held, 0);
  const auto seen = folder.path / "seen";
  const auto player = Player(
      "player",
      "[ \"$1\" = --verify-replay ] || exit 2\n"
      "[ \"$3\" = --content ] && [ \"$4\" = /the/content ] || exit 3\n"
      "[ \"$(pwd)\" = \"$TMPDIR\" ] && [ \"$(dirname \"$2\")\" = \"$TMPDIR\" ] || exit 4\n"
      "ls -A > '" +
          seen.string() +
          "'\n"
          "[ -e /proc/$$/fd/" +
          std::to_string(held) +
          " ] && exit 5\n"
          "echo \"{\\\"ok\\\":true,\\\"score\\\":$(ulimit -t),\\\"area\\\":$(ulimit -c),\\\"hits\\\":0,"
          "\\\"world\\\":\\\"$(cat \"$2\")\\\"}\"\n"
          "echo $TMPDIR >> '" +
          seen.string() + "'");
  auto options = Options(player);
  options.content = "/the/content";
  options.cpuSeconds = 17;
  ReplayChecker checker(options);
  const auto v = checker.Verify("the-replay-bytes");
  ::close(held);
  ASSERT_EQ(v.outcome, Outcome::kPlayed) << v.error;
  EXPECT_EQ(v.summary.world, "the-replay-bytes");
  EXPECT_EQ(v.summary.score, 17) << "the CPU limit";
  EXPECT_EQ(v.summary.area, 0) << "no core";
  std::ifstream in(seen);
  std::string files, scratch;
  std::getline(in, files);
  std::getline(in, scratch);
  EXPECT_EQ(files, "run.replay") << "the folder held the replay alone";
  EXPECT_FALSE(std::filesystem::exists(scratch)) << "the folder is removed";
}

// A player that misbehaves is stopped at its limit and its upload refused; the server's
// own failure to start one is told apart.
TEST_F(ReplayCheckerTest, APlayerThatMisbehavesIsStoppedAtItsLimits) {
  struct Case {
    const char* name;
    std::string body;
    Outcome outcome;
  };
  const Case cases[] = {
      {"hangs", "exec sleep 1000", Outcome::kOverLimits},
      {"spins", "while :; do :; done", Outcome::kOverLimits},
      {"writes",
       "head -c 4000000 /dev/zero > big || exit 3\necho '{\"ok\":true,\"score\":1,\"area\":1,\"hits\":0}'",
       Outcome::kOverLimits},
      {"crashes", "kill -SEGV $$", Outcome::kOverLimits},
      {"babbles", "head -c 300000 /dev/zero | tr '\\0' x", Outcome::kOverLimits},
      {"closes-and-lingers", "exec >&-\nexec sleep 1000", Outcome::kOverLimits},
  };
  for (const Case& c : cases) {
    auto options = Options(Player(c.name, c.body));
    options.cpuSeconds = 1;
    options.wallTimeout = std::chrono::seconds(3);
    options.fileBytes = 1 << 20;
    ReplayChecker checker(options);
    const auto v = checker.Verify("x");
    EXPECT_EQ(v.outcome, c.outcome) << c.name << ": " << v.error;
  }
  ReplayChecker missing(Options(folder.path / "no-such-program"));
  EXPECT_EQ(missing.Verify("x").outcome, Outcome::kUnavailable);
}

// At most atOnce play together; one that finds them busy for longer than its wait is
// told so, and plays once a slot is free.
TEST_F(ReplayCheckerTest, AtMostAFewPlayAtOnce) {
  const auto started = folder.path / "started", go = folder.path / "go";
  const auto player = Player("player", "touch '" + started.string() + "'\nwhile [ ! -e '" + go.string() +
                                           "' ]; do sleep 0.05; done\n"
                                           "echo '{\"ok\":true,\"score\":7,\"area\":1,\"hits\":0}'");
  auto options = Options(player);
  options.atOnce = 1;
  options.waitForSlot = std::chrono::milliseconds(100);
  ReplayChecker checker(options);
  server::ReplayVerdict first;
  std::thread playing([&] { first = checker.Verify("a"); });
  for (int i = 0; i < 600 && !std::filesystem::exists(started); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(std::filesystem::exists(started));
  EXPECT_EQ(checker.Verify("b").outcome, Outcome::kBusy);
  std::ofstream(go).put('1');
  playing.join();
  EXPECT_EQ(first.outcome, Outcome::kPlayed);
  EXPECT_EQ(checker.Verify("c").outcome, Outcome::kPlayed) << "the slot was given back";
}

TEST(Base64, DecodesWhatItEncodesAndRefusesWhatIsNotBase64) {
  for (const std::string& bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                                   std::string("FHRP\x01\x00\xff", 7)}) {
    EXPECT_EQ(server::DecodeBase64(server::EncodeBase64(bytes)), bytes);
  }
  EXPECT_EQ(server::EncodeBase64("foob"), "Zm9vYg==");
  for (const char* bad :
       {"Zm9vYg=", "Zm9v Yg==", "Zm9vYg=a", "Zm=vYg==", "Zm9vYg\n==", "@@@@", "====", "Zg==Zg=="})
    EXPECT_FALSE(server::DecodeBase64(bad)) << bad;
}

}  // namespace
