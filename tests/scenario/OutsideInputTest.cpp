// The real program meeting outside input that is well formed but hostile or odd, and
// files that are not what they seem: each ends in a clear error or plays on soundly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Scenario.h"

namespace {

using scenario::Game;
namespace fs = std::filesystem;

bool StderrHas(const scenario::Run& run, const std::string& text) {
  return run.stderrText.find(text) != std::string::npos;
}

TEST(OutsideInput, AScriptThatCannotBeReadIsAnErrorWithExitCode2) {
  Game game;
  const fs::path huge = game.DataFolder() / "huge-script.txt";
  std::ofstream(huge) << "0 quit\n";
  fs::resize_file(huge, std::uintmax_t{64} << 30);  // sparse
  const std::pair<std::string, std::string> cases[] = {
      {"/dev/zero", "not a regular file"},
      {huge.string(), "more than the"},
  };
  for (const auto& [script, message] : cases) {
    const scenario::Run run = game.Play("", {"--script", script});
    EXPECT_EQ(run.exitCode, 2) << script;
    EXPECT_TRUE(StderrHas(run, script + ": cannot be read (")) << run.stderrText;
    EXPECT_TRUE(StderrHas(run, message)) << run.stderrText;
  }
  const scenario::Run unclosed = game.Play("0.1 key UP\n0.2 shot \"a.png\n");
  EXPECT_EQ(unclosed.exitCode, 2);
  EXPECT_TRUE(StderrHas(unclosed, "line 2: a quote is opened and never closed")) << unclosed.stderrText;
}

TEST(OutsideInput, ATraceThatCannotBeWrittenWholeIsAnErrorWithExitCode4) {
  Game game;
  const scenario::Run run = game.Play("0.5 quit\n", {"--trace", "/dev/full"});
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_TRUE(StderrHas(run, "the trace file /dev/full could not be written whole")) << run.stderrText;
}

// A trace file that cannot be opened is refused with the system's reason.
TEST(OutsideInput, ATraceThatCannotBeOpenedSaysWhy) {
  Game game;
  fs::create_directories(game.DataFolder() / "a-folder");
  const std::pair<fs::path, std::string> cases[] = {
      {game.DataFolder() / "a-folder", "(Is a directory)"},
      {"/proc/version/trace.jsonl", "(Not a directory)"},
  };
  for (const auto& [path, reason] : cases) {
    const scenario::Run run = game.Play("0.5 quit\n", {"--trace", path.string()});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(StderrHas(run, "cannot write the trace file " + path.string() + " " + reason))
        << run.stderrText;
  }
}

// Progress that cannot be kept is told once, in the game's banner, and the game plays:
// a save folder blocked by a file, and a data folder on a read-only file system.
TEST(OutsideInput, ASaveFolderThatCannotBeWrittenIsToldOnceAndTheGamePlays) {
  for (const bool readOnlyRoot : {false, true}) {
    SCOPED_TRACE(readOnlyRoot ? "read-only data folder" : "save folder blocked");
    Game game;
    std::vector<std::string> args = {"--seconds", "3"};
    if (readOnlyRoot) {
      if (!fs::is_directory("/proc/sys")) GTEST_SKIP() << "no read-only folder to play in";
      args.insert(args.end(), {"--data-dir", "/proc/sys"});
    } else {
      fs::create_directories(game.DataFolder() / "data");
      std::ofstream(game.DataFolder() / "data" / "SysConfig") << "in the way";
    }
    const scenario::Run run = game.Play("0.1 fire ui StartGameOrLoadGame\n", args);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    const auto messages = run.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Progress cannot be kept on this device"), 1);
  }
}

// A preview at a width the game does not build is refused at once instead of building
// for minutes; the world on show stays.
TEST(OutsideInput, APreviewAtAHugeWidthIsRefusedAndTheRunGoesOn) {
  Game game;
  const scenario::Run run =
      game.Play("0.5 fire ui ShowPreviewWorld worldID=x1 previewGridX=100000\n1 quit\n", {"--seconds", "5"});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  for (const auto& build : run.Events("ReadyToReGenerateWorld"))
    EXPECT_NE(build["fields"]["eligibleGridX"], 100000);
  EXPECT_TRUE(run.HasLog("100000 blocks wide"));
}

// A well-formed saved run the game cannot play (a width of 2^31-1 hung every start) is
// set aside at start with one warning, and the game starts as if nothing were saved.
TEST(OutsideInput, ASavedRunTheGameCannotPlayIsSetAsideAtStart) {
  Game game;
  std::ifstream in(fs::path(FH_SOURCE_DIR) / "tests" / "fixtures" / "nrbf" / "sysptr.json");
  nlohmann::json run = nlohmann::json::parse(in);
  run["lastPlayedGridX"] = 2147483647;
  const fs::path folder = game.DataFolder() / "data" / "SysConfig" / "rwd";
  fs::create_directories(folder);
  const fs::path json = game.DataFolder() / "run.json";
  std::ofstream(json) << run.dump();
  const std::string write = std::string("'") + FH_SAVE_TOOL + "' write playlater '" +
                            (folder / "sysptr.fox").string() + "' < '" + json.string() + "'";
  ASSERT_EQ(std::system(write.c_str()), 0);

  const scenario::Run result = game.Play("1 quit\n", {"--seconds", "5"});
  EXPECT_EQ(result.exitCode, 0) << result.stderrText;
  EXPECT_FALSE(fs::exists(folder / "sysptr.fox"));
  EXPECT_TRUE(fs::exists(folder / "sysptr.fox.bad"));
  int warned = 0;
  for (const std::string& line : result.LogLines())
    warned += line.find("lastPlayedGridX is 2147483647") != std::string::npos;
  EXPECT_EQ(warned, 1);
  for (const auto& build : result.Events("ReadyToReGenerateWorld"))
    EXPECT_LE(build["fields"]["eligibleGridX"], 20);
}

}  // namespace
