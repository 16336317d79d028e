// The quality settings screen through the real program: the resolutions offered for the
// window's size (--size, headless too), the stored choice, Apply, Reset and leaving
// without applying, read back from the log's "<w>x<h> is set" lines, the labels and the
// settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Scenario.h"

namespace {

using scenario::Game;

std::vector<std::string> Lines(const scenario::Run& run, const std::string& part) {
  std::vector<std::string> out;
  for (const std::string& line : run.LogLines())
    if (line.find(part) != std::string::npos) out.push_back(line);
  return out;
}

// The line start-up logs before the trace is open: the terminal has it.
bool StartedAt(const scenario::Run& run, const std::string& size) {
  return run.stderrText.find(size + " is set") != std::string::npos;
}

void StoreQuality(const Game& game, int index) {
  std::filesystem::create_directories(game.DataFolder() / "data");
  std::ofstream(game.DataFolder() / "data" / "settings.toml") << "\"Quality\" = " << index << "\n";
}

// Opens the screen, reads the four labels once the options have grown and the choice
// is marked, then runs `then`.
std::string OpenQuality(const std::string& then) {
  return "2.5 press BtnQualityClicked\n"
         "4.0 read txtRes1\n4.0 read txtRes2\n4.0 read txtRes3\n4.0 read txtRes4\n" +
         then;
}

TEST(Quality, ATallPhoneSizedWindowOffersThreeAndStartsAtTheLowest) {
  Game game;
  const scenario::Run run = game.Play(
      OpenQuality("5.0 press BtnRes4Clicked\n6.0 press BtnBackClicked\n6.5 quit\n"), {"--size", "1080x2340"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  // Three choices: the fourth option is not there to be read or pressed.
  EXPECT_EQ(Lines(run, "read txtRes"),
            (std::vector<std::string>{"read txtRes1: 756", "read txtRes2: 918", "read txtRes3: 1080",
                                      "read txtRes4: no label of that name on screen"}));
  EXPECT_TRUE(run.HasLog("press BtnRes4Clicked: no clickable button with that handler on screen"));
  EXPECT_TRUE(StartedAt(run, "756x1638")) << run.stderrText;
  // Once as the game starts (the trace begins with the scene's assembly), once more as the
  // screen marks it.
  EXPECT_EQ(Lines(run, "is set"), (std::vector<std::string>{"756x1638 is set", "756x1638 is set"}))
      << "the screen marks it too";
  EXPECT_EQ(game.SettingsText().find("Quality"), std::string::npos) << "nothing applied, nothing stored";
}

TEST(Quality, AStoredChoiceOutOfRangeFallsBackWithoutBeingRewritten) {
  // A fourth entry, which a 1080-wide display does not have; a negative one, which only an
  // edited settings file holds.
  for (const int stored : {3, -3}) {
    SCOPED_TRACE(stored);
    Game game;
    StoreQuality(game, stored);
    const scenario::Run run = game.Play("1.0 quit\n", {"--size", "1080x2340"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(StartedAt(run, "756x1638")) << run.stderrText;
    EXPECT_NE(game.SettingsText().find("\"Quality\" = " + std::to_string(stored)), std::string::npos);
  }
}

TEST(Quality, ApplyStoresTheChoiceAndOptionsPastTheListAreHidden) {
  Game game;
  StoreQuality(game, 1);
  const scenario::Run run = game.Play(OpenQuality("4.5 press BtnRes3Clicked\n"
                                                  "4.5 press BtnRes4Clicked\n"
                                                  "4.5 press BtnRes1Clicked\n"
                                                  "4.6 press ApplyAndRestartClicked\n"
                                                  "6.0 press BtnBackClicked\n"
                                                  "6.5 quit\n"),
                                      {"--size", "720x1600"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(StartedAt(run, "720x1600")) << run.stderrText;
  EXPECT_EQ(Lines(run, "read txtRes"),
            (std::vector<std::string>{"read txtRes1: 612", "read txtRes2: 720",
                                      "read txtRes3: no label of that name on screen",
                                      "read txtRes4: no label of that name on screen"}));
  EXPECT_TRUE(run.HasLog("press BtnRes3Clicked: no clickable button with that handler on screen"));
  EXPECT_NE(game.SettingsText().find("\"Quality\" = 0"), std::string::npos) << game.SettingsText();
  const auto messages = run.Messages();
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Settings Applied !"), messages.end());
  const auto reports = run.Reports("Quality");
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().value("value", ""), "Q1 total_options : 2");
}

TEST(Quality, LeavingWithoutApplyKeepsTheStoredChoiceAndResetStoresTheDefault) {
  Game game;
  StoreQuality(game, 2);
  const scenario::Run leave = game.Play(OpenQuality("4.5 press BtnRes1Clicked\n"
                                                    "6.0 press BtnBackClicked\n"
                                                    "6.5 quit\n"),
                                        {"--size", "1440x3200"});
  ASSERT_EQ(leave.exitCode, 0) << leave.stderrText;
  EXPECT_NE(game.SettingsText().find("\"Quality\" = 2"), std::string::npos);
  const scenario::Run reset =
      game.Play(OpenQuality("4.5 press ResetClicked\n5.0 quit\n"), {"--size", "1440x3200"});
  ASSERT_EQ(reset.exitCode, 0) << reset.stderrText;
  EXPECT_TRUE(StartedAt(reset, "1224x2720")) << reset.stderrText;
  EXPECT_NE(game.SettingsText().find("\"Quality\" = 1"), std::string::npos);
}

}  // namespace
