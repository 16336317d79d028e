// Flows through the screens, driven the way a player drives them: by pressing buttons
// (`press HANDLER`), and read back from the trace, `state` lines (which screens are
// shown) and `read` lines (what a label says).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Scenario.h"

namespace {

using scenario::Game;
using scenario::Run;

// The `shown=` part of each state line: the ids of the screens on show.
std::vector<std::string> Shown(const Run& run) {
  std::vector<std::string> out;
  for (const std::string& line : run.LogLinesAfter("state:"))
    out.push_back(line.substr(line.find("shown=") + 6));
  return out;
}

// Index in the trace of the first firing of `event` at or after `from`; -1 if none.
int IndexOf(const Run& run, const std::string& event, int from = 0) {
  for (int i = std::max(from, 0); i < static_cast<int>(run.trace.size()); ++i)
    if (run.trace[i].value("event", "") == event) return i;
  return -1;
}

// Three hits end the run (the animal is safe from the world's enemies for its first
// five seconds, so only these count).
std::string ThreeHitsAt(double t) {
  std::string s;
  for (int i = 0; i < 3; ++i) s += std::to_string(t + 0.1 * i) + " fire game EnemyHit\n";
  return s;
}

TEST(Screens, HomeToGameToGameOverToNewGameToHome) {
  Game game;
  const scenario::Run run = game.Play(
      "0.5 state\n"
      "2.5 press BtnStartGameClicked\n"
      "3.0 state\n" +
      ThreeHitsAt(3.5) +
      // The game over screen's new-game button grows in 3 s after it opens.
      "7.5 state\n"
      "7.6 press btnNewGameClicked\n"
      "8.0 state\n"
      // The game screen's home button grows in from 1 s after it opens.
      "9.5 press btnHomeClicked\n"
      "10.0 state\n"
      "10.5 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(Shown(run), (std::vector<std::string>{"0", "1", "8", "1", "0"}));

  const int shown = IndexOf(run, "ShowNewScreen");
  const int started = IndexOf(run, "StartGameOrLoadGame");
  const int over = IndexOf(run, "GameOverUI", started);
  const int again = IndexOf(run, "StartNewGame", over);
  const int restarted = IndexOf(run, "StartGameOrLoadGame", again);
  const int home = IndexOf(run, "GoToHome", restarted);
  ASSERT_GE(shown, 0);
  ASSERT_GE(home, 0) << "the flow did not reach the way home";
  EXPECT_LT(started, over);
  EXPECT_TRUE(run.trace[restarted]["fields"]["isGameOver"].get<bool>()) << "a new game from game over";
  EXPECT_EQ(run.trace[shown]["fields"]["newScreenID"], 1);
  EXPECT_EQ(run.trace[home]["fields"]["comingFrom"], 0);
}

TEST(Screens, ATapOnStartStartsARun) {
  Game game;
  // Start sits 60 units below the middle of the 1080 x 1920 screen (y counts up).
  const scenario::Run run = game.Play("2.5 tap 540 900\n3.0 state\n3.1 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(run.Events("StartGameOrLoadGame").size(), 1u);
  EXPECT_EQ(Shown(run), std::vector<std::string>{"1"});
}

TEST(Screens, StartIsFrozenForTwoSecondsAndContinueNeedsASave) {
  Game game;
  const scenario::Run run = game.Play(
      "1.0 press BtnStartGameClicked\n"
      "1.5 press BtnLoadGameClicked\n"
      "2.5 press BtnLoadGameClicked\n"
      "2.6 state\n"
      "3.0 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(run.Events("StartGameOrLoadGame").empty());
  EXPECT_EQ(run.Messages(), std::vector<std::string>{"No Progress saved. Nothing to Load"});
  EXPECT_EQ(Shown(run), std::vector<std::string>{"0"});
  // The frozen presses say why nothing happened; the one after the freeze does not.
  EXPECT_EQ(run.LogLinesAfter("press "),
            (std::vector<std::string>{
                "BtnStartGameClicked: ignored, the screen's entry still holds its buttons",
                "BtnLoadGameClicked: ignored, the screen's entry still holds its buttons",
            }));
}

TEST(Screens, PowerTwiceWithinThreeSecondsQuits) {
  Game game;
  // The power button grows in from 1 s after home opens; a button not yet there is not pressed.
  const scenario::Run run =
      game.Play("1.2 press BtnPowerClicked\n1.7 press BtnPowerClicked\n", {"--seconds", "10"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  ASSERT_FALSE(run.trace.empty());
  EXPECT_LT(run.trace.back()["t"].get<double>(), 2.0) << "the game ended at the second tap";
  EXPECT_TRUE(run.Messages().empty()) << "the hint never shows";
}

TEST(Screens, GameOverCountsUpTheRunAndHomeWaitsASecond) {
  Game game;
  // Three carrots, 1.5 s apart (no combo), then three hits.
  const scenario::Run run = game.Play(
      "2.5 press BtnStartGameClicked\n"
      "3.0 fire game CollectableCollected\n"
      "4.5 fire game CollectableCollected\n"
      "6.0 fire game CollectableCollected\n" +
      ThreeHitsAt(6.5) +
      // The counters are done 4.5 s after the screen opens.
      "11.5 read GameOverScreen/scoreText\n11.5 read GameOverScreen/areaText\n"
      "11.5 read GameOverScreen/rankText\n11.5 read GameOverScreen/bestScoreText\n"
      // The home button grows in 5 s after the screen opens.
      "12.0 press btnHomeClicked\n"
      "12.5 state\n"
      "13.2 state\n"
      "13.5 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const auto over = run.Events("GameOverUI");
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0]["fields"]["score"], 3);
  EXPECT_EQ(run.LogLinesAfter("read "),
            (std::vector<std::string>{"GameOverScreen/scoreText: 3", "GameOverScreen/areaText: 1",
                                      "GameOverScreen/rankText: 3", "GameOverScreen/bestScoreText: 3"}));
  EXPECT_EQ(Shown(run), (std::vector<std::string>{"none", "0"})) << "no screen for a second, then home";
}

// Messages that come while a banner shows wait their turn and are each shown whole:
// the failure behind a success is read after it, not lost.
TEST(Screens, AlertsArrivingWhileOneShowsAreShownInTurn) {
  Game game;
  const scenario::Run run = game.Play(
      "0.5 fire ui ShowGameGreenMessage messageToDisplay=\"Signed in as Ada\"\n"
      "0.5 fire ui ShowGameMessage messageToDisplay=\"Upload failed\"\n"
      "1.0 fire ui ShowGameMessage messageToDisplay=\"Sign in failed\"\n"
      // The green banner holds 0.5 s to 6.8 s, then each red one 3.3 s.
      "1.5 read txtGreenAlertMessage\n1.5 read txtAlertMessage\n"
      "5.5 read txtGreenAlertMessage\n"
      "7.5 read txtGreenAlertMessage\n7.5 read txtAlertMessage\n"
      "10.8 read txtAlertMessage\n"
      "11.0 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(
      run.LogLinesAfter("read "),
      (std::vector<std::string>{
          "txtGreenAlertMessage: Signed in as Ada", "txtAlertMessage: no label of that name on screen",
          "txtGreenAlertMessage: Signed in as Ada", "txtGreenAlertMessage: no label of that name on screen",
          "txtAlertMessage: Upload failed", "txtAlertMessage: Sign in failed"}));
}

// A message while the game is paused plays on real time: it is read during the pause.
TEST(Screens, AnAlertWhilePausedIsShownDuringThePause) {
  Game game;
  const scenario::Run run = game.Play(
      "2.5 press BtnStartGameClicked\n"
      "4.0 press BtnPauseClicked\n"
      "4.2 fire ui ShowGameMessage messageToDisplay=\"Progress saved !\"\n"
      "5.2 read txtAlertMessage\n"
      "8.0 read txtAlertMessage\n"
      "8.2 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(run.LogLinesAfter("read "),
            (std::vector<std::string>{"txtAlertMessage: Progress saved !",
                                      "txtAlertMessage: no label of that name on screen"}));
}

// Pausing a run says so on screen: "Paused" over the dimmed world until the resume.
TEST(Screens, PauseShowsPausedUntilTheResume) {
  Game game;
  const scenario::Run run = game.Play(
      "2.5 press BtnStartGameClicked\n"
      "3.0 read txtPaused\n"
      "4.0 press BtnPauseClicked\n"
      "4.5 read txtPaused\n"
      "5.0 press BtnResumeClicked\n"
      "5.5 read txtPaused\n"
      "6.0 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(run.LogLinesAfter("read "),
            (std::vector<std::string>{"txtPaused: no label of that name on screen", "txtPaused: Paused",
                                      "txtPaused: no label of that name on screen"}));
}

TEST(Screens, TheGameScreensButtonsSendTheirUsageReports) {
  Game game;
  const scenario::Run run = game.Play(
      "2.5 press BtnStartGameClicked\n"
      "4.0 press BtnMuteClicked\n"
      "4.5 press BtnSaveClicked\n"
      "5.0 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  std::vector<std::string> reports;
  for (const auto& line : run.trace)
    if (line.contains("analytics"))
      reports.push_back(line["analytics"].get<std::string>() + " " + line["key"].get<std::string>() + " " +
                        line["value"].get<std::string>());
  EXPECT_EQ(reports, (std::vector<std::string>{"sound_mute mute_clicked status : muted",
                                               "save_game save_game_clicked max_level : 0"}));
  EXPECT_TRUE(std::filesystem::exists(game.DataFolder() / "data" / "analytics.jsonl"));
}

}  // namespace
