// A keyboard alone plays the game from launch to a third run, through every screen: the
// script holds `key` lines only, no press or tap. Escape is each screen's way back (in
// play pause and resume, at home the power button), Enter the main button or the
// focused one, Tab and Shift+Tab move the focus in layout order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Scenario.h"

namespace {

using scenario::Game;
using scenario::Run;

// "TAB" n times from `at`, a tenth of a second apart, then the key `then`.
std::string Keys(double at, const char* key, int times, const char* then = nullptr) {
  std::string s;
  for (int i = 0; i < times; ++i) s += std::to_string(at + 0.1 * i) + " key " + key + "\n";
  if (then) s += std::to_string(at + 0.1 * times) + " key " + then + "\n";
  return s;
}

// The screen ids on show (`shown=`) and the time scale of each state line.
std::vector<std::string> ShownAndTimeScale(const Run& run) {
  std::vector<std::string> out;
  for (const auto& state : run.States()) out.push_back(state.at("shown") + "@" + state.at("timeScale"));
  return out;
}

TEST(Keyboard, PlaysFromLaunchThroughEveryScreenToAThirdRun) {
  Game game;
  // The dialog's Yes shares to the desktop's pictures folder: keep it in the test's folder.
  const std::filesystem::path home = game.DataFolder() / "home";
  game.environment = {"HOME=" + home.string(), "XDG_CONFIG_HOME="};
  const std::string script =
      // Home: Enter starts once the menu takes keys (2 s); in play Escape pauses and resumes.
      "1.0 key ENTER\n"
      "2.5 key ENTER\n3.0 state\n4.0 key ESCAPE\n4.2 state\n4.5 key ESCAPE\n4.7 state\n"
      // One life on a small grid: an enemy ends the run well before 58 s; game over
      // waits for the player. Enter there is New Game.
      "58 state\n60 key ENTER\n61 state\n" +
      // In play, Tab to the home button (pause, sound, home) and Enter.
      Keys(62.5, "TAB", 3, "ENTER") + "63.2 state\n" +
      // Escape at home arms the power button; it disarms after 3 s on home.
      "65 key ESCAPE\n68.5 state\n" +
      // Worlds (the third menu entry); Up browses; Escape goes back.
      Keys(69, "TAB", 3, "ENTER") + "69.8 state\n71.5 key UP\n73.5 key ESCAPE\n74 state\n" +
      // Quality: Enter applies, Escape goes back.
      Keys(76.5, "TAB", 5, "ENTER") + "77.5 state\n79 key ENTER\n80 key ESCAPE\n80.5 state\n" +
      // About, backwards from the end (plus, sound, power, About); its way back grows in at 4 s.
      Keys(83, "SHIFT+TAB", 4, "ENTER") + "84 state\n88.5 key ESCAPE\n89 state\n" +
      // Plus, the last button.
      Keys(91.5, "SHIFT+TAB", 1, "ENTER") + "92 state\n94 key ESCAPE\n94.5 state\n" +
      // Achievements; once its entry is over, Share (upload, leaderboard, share) opens the
      // screenshot dialog: Enter is its Yes, Escape its back.
      Keys(97, "TAB", 4, "ENTER") + "97.6 state\n" + Keys(102, "TAB", 3, "ENTER") +
      "103 state\n104 key ENTER\n105 key ESCAPE\n105.5 state\n" +
      // Achievements again, then its leaderboard button: the loading dialog hands on to the
      // leaderboard; Escape back to Achievements and home.
      Keys(108, "TAB", 4, "ENTER") + Keys(113.5, "TAB", 2, "ENTER") +
      "114 state\n118 key ESCAPE\n118.5 state\n123.5 key ESCAPE\n124 state\n" +
      // And Start once more.
      "126.5 key ENTER\n127 state\n127.5 quit\n";
  ASSERT_EQ(script.find(" press "), std::string::npos);
  ASSERT_EQ(script.find(" tap "), std::string::npos);
  const scenario::Run run = game.Play(
      script, {"--seed", "4", "--width", "6", "--set", "GameManager.initialhealth=1", "--check-invariants"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;

  EXPECT_EQ(ShownAndTimeScale(run),
            (std::vector<std::string>{"1@1", "1@0", "1@1",                       // play, pause, resume
                                      "8@1", "1@1", "0@1", "0@1",                // game over, run 2, home
                                      "2@1", "0@1", "4@1", "0@1", "5@1", "0@1",  // worlds, quality, about
                                      "9@1", "0@1", "3@1", "7@1", "0@1",         // plus, achievements, dialog
                                      "6@1", "3@1", "0@1", "1@1"}));             // leaderboard, run 3
  const auto starts = run.Events("StartGameOrLoadGame");
  ASSERT_EQ(starts.size(), 3u) << "Start, New Game, Start";
  EXPECT_GE(starts[0]["t"].get<double>(), 2.5) << "Enter at 1 s met the frozen menu";
  EXPECT_EQ(run.Events("StartNewGame").size(), 1u);
  EXPECT_EQ(run.Events("GameOverUI").size(), 1u);
  EXPECT_GE(run.Events("ShowPreviewWorld").size(), 2u) << "Up on Worlds browses to the next world";
  EXPECT_EQ(run.Events("LoadTopScores").size(), 1u) << "the leaderboard came by the loading dialog";
  const std::vector<std::string> messages = run.Messages();
  for (const char* expected : {"Tap Twice to Exit", "Settings Applied !", "Screenshot Removed"})
    EXPECT_NE(std::find(messages.begin(), messages.end(), expected), messages.end()) << expected;
  EXPECT_TRUE(std::filesystem::exists(home / "Pictures")) << "the dialog's Yes shared the screenshot";
  for (const std::string& line : run.LogLines())
    EXPECT_EQ(line.find("Invariant broken"), std::string::npos) << line;
}

}  // namespace
