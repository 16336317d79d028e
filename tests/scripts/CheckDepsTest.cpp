// scripts/check-deps on small trees of its own: each wrong link is named with the
// include behind it, a game library that reaches a backend is named with the chain, and
// a tree whose targets link what they include passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The default status of -1 also stands for a script that could not be started or did not exit
// normally, so such a run matches neither the 0 nor the 1 the tests expect.
struct Outcome {
  int status = -1;
  std::string output;
};

Outcome CheckDeps(const fs::path& root) {
  // The single quotes keep a path with spaces in one argument. popen hands back only standard
  // output, so 2>&1 is what brings error messages into the text the tests search and print.
  const std::string command =
      "python3 '" FH_SOURCE_DIR "/scripts/check-deps' --root '" + root.string() + "' 2>&1";
  Outcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  // A line longer than the buffer arrives in pieces, which the appending joins again.
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) outcome.output += buffer;
  // pclose waits for the child and returns a wait status, not the exit code: an exit with 1 has to
  // be unpacked by WEXITSTATUS before it compares equal to 1.
  const int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// Two libraries and a test program: low/ (headers and a source), top/ over it, and the
// tests of top/ with a helper header of no library.
std::map<std::string, std::string> GoodTree() {
  // Each link here has exactly one reason: lib_low is PUBLIC in lib_top because top/Top.h includes
  // it, while spdlog and SDL2 are PRIVATE because only a .cpp does. The line an include stands on
  // matters too, as the expected messages quote places such as tests/top/Helper.h:2.
  return {
      {"low/Low.h", "#pragma once\nint Low();\n"},
      {"low/Low.cpp", "#include \"low/Low.h\"\n#include <spdlog/spdlog.h>\nint Low() { return 1; }\n"},
      {"top/Top.h", "#pragma once\n#include \"low/Low.h\"\n"},
      {"top/Top.cpp", "#include \"top/Top.h\"\n#include <SDL.h>\n"},
      {"tests/top/Helper.h", "#pragma once\n#include \"low/Low.h\"\n"},
      {"tests/top/TopTest.cpp", "#include <gtest/gtest.h>\n#include \"Helper.h\"\n#include \"top/Top.h\"\n"},
      {"CMakeLists.txt",
       "fh_library(lib_low low PRIVATE spdlog::spdlog)\n"
       "fh_library(lib_top top PUBLIC lib_low PRIVATE SDL2::SDL2)  # a comment (with parentheses)\n"
       "fh_tests(test_top tests/top DEPS lib_top lib_low)\n"},
  };
}

void Write(const fs::path& root, const std::map<std::string, std::string>& files) {
  for (const auto& [name, text] : files) {
    fs::create_directories((root / name).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // script runs.
    std::ofstream(root / name) << text;
  }
}

TEST(CheckDeps, ATreeThatLinksWhatItIncludesPasses) {
  test_support::TempFolder folder;
  Write(folder.path, GoodTree());
  const Outcome outcome = CheckDeps(folder.path);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  // The three are lib_low, lib_top and test_top; another target in GoodTree changes this number.
  EXPECT_NE(outcome.output.find("each of 3 targets links what its files include"), std::string::npos)
      << outcome.output;
}

TEST(CheckDeps, NamesEachWrongLinkAndTheIncludeBehindIt) {
  struct Case {
    const char* what;
    std::string file, text;  // replaces one file of the good tree
    std::vector<std::string> said;
  };
  const std::string cmake = GoodTree()["CMakeLists.txt"];
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = cmake;
    // The text to replace must occur in the good CMakeLists.txt: otherwise find gives npos and
    // replace throws std::out_of_range.
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each case spoils one file and leaves the rest good. Without lib_low in its DEPS, test_top
  // still gets it through lib_top's PUBLIC link, yet Helper.h includes it directly, so the script
  // must ask for a direct link.
  const Case cases[] = {
      {"a library included but not linked",
       "CMakeLists.txt",
       replaced("fh_tests(test_top tests/top DEPS lib_top lib_low)",
                "fh_tests(test_top tests/top DEPS lib_top)"),
       {"test_top: includes lib_low (tests/top/Helper.h:2) but does not link it"}},
      {"a library linked but never included",
       "top/Top.cpp",
       "#include \"top/Top.h\"\n",
       {"lib_top: links SDL2::SDL2 (CMakeLists.txt) but none of its files includes it"}},
      {"a header's library linked PRIVATE",
       "CMakeLists.txt",
       replaced("PUBLIC lib_low PRIVATE SDL2::SDL2", "PRIVATE lib_low SDL2::SDL2"),
       {"lib_top: links lib_low PRIVATE, wants PUBLIC (its headers include it, top/Top.h:2)"}},
      {"a source's library linked PUBLIC",
       "CMakeLists.txt",
       replaced("PRIVATE spdlog::spdlog", "PUBLIC spdlog::spdlog"),
       {"lib_low: links spdlog::spdlog PUBLIC, wants PRIVATE (only its sources include it, low/Low.cpp:2)"}},
      {"a third-party header without its target",
       "low/Low.cpp",
       "#include \"low/Low.h\"\n#include <spdlog/spdlog.h>\n#include <epoxy/gl.h>\n",
       {"lib_low: includes PkgConfig::EPOXY (low/Low.cpp:3) but does not link it"}},
      {"a dependency's dependency used as if linked",
       "top/Top.cpp",
       "#include \"top/Top.h\"\n#include <SDL.h>\n#include <spdlog/spdlog.h>\n",
       {"lib_top: includes spdlog::spdlog (top/Top.cpp:3) but does not link it"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case keeps one case's files out of the next.
    test_support::TempFolder folder;
    auto files = GoodTree();
    files[c.file] = c.text;
    Write(folder.path, files);
    const Outcome outcome = CheckDeps(folder.path);
    // Python also exits with 1 on an uncaught exception, so the expected lines are needed to show
    // that the script found the wrong link.
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    for (const std::string& line : c.said)
      EXPECT_NE(outcome.output.find(line), std::string::npos) << outcome.output;
  }
}

// top/ links SDL: a library of game/ over it reaches SDL too, which the game never may.
TEST(CheckDeps, AGameLibraryReachesNoBackendThroughWhatItLinks) {
  test_support::TempFolder folder;
  auto files = GoodTree();
  // The new library links just what it includes, so its direct link is right and the complaint
  // must come from following lib_top's links, PRIVATE ones included.
  files["game/world/World.cpp"] = "#include \"top/Top.h\"\n";
  files["CMakeLists.txt"] += "fh_library(game_world game/world PRIVATE lib_top)\n";
  Write(folder.path, files);
  const Outcome outcome = CheckDeps(folder.path);
  EXPECT_EQ(outcome.status, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("game_world: reaches SDL2::SDL2 through game_world -> lib_top -> SDL2::SDL2"),
            std::string::npos)
      << outcome.output;
}

}  // namespace
