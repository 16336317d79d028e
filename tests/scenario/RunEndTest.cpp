// How a run ends, through the real program on the shipped content: every way off the
// game over screen ends the run as going home does, nothing of an ended run (a combo
// still counting, a special collectable waiting to show) reaches the next one, a
// continued run's score bar shows how far it is, leaving home disarms its power
// button, and the combo pays on time, to the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Scenario.h"

namespace {

using scenario::Game;
using scenario::Run;

const std::vector<std::string> kChecked = {"--check-invariants"};

std::vector<std::string> Broken(const Run& run) {
  std::vector<std::string> out;
  for (const std::string& line : run.LogLines())
    if (line.starts_with("Invariant broken")) out.push_back(line);
  return out;
}

// The run's red messages, without the dialog's "Screenshot Removed".
std::vector<std::string> RunMessages(const Run& run) {
  std::vector<std::string> out;
  for (const std::string& m : run.Messages())
    if (m != "Screenshot Removed") out.push_back(m);
  return out;
}

// Firings of `name` at or after game time `from`.
std::vector<nlohmann::json> EventsFrom(const Run& run, const std::string& name, double from) {
  std::vector<nlohmann::json> out;
  for (const auto& e : run.Events(name))
    if (e["t"].get<double>() >= from - 1e-9) out.push_back(e);
  return out;
}

// A saved run in the desert at width 10 with score 2 and full health.
void SaveADesertRun(Game& game) {
  const auto run = game.Play(
      "0.1 fire ui StartGameOrLoadGame\n"
      "0.2 fire game ReadyToReGenerateWorld worldData=x7 eligibleGridX=10\n"
      "0.2 fire game PlatFormType WorldData=x7 platFormTypeGridX=10\n"
      "0.3 fire game CollectableCollected\n1.8 fire game CollectableCollected\n"
      "3.5 fire game SaveCurrentProgress\n4 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  ASSERT_EQ(run.Messages(), std::vector<std::string>{"Progress saved !"});
}

// The start of a run in world x11 at width 8, three quick collects (a combo of +10
// still counting) and the three hits that end it at 3.3 s.
std::string PlayAndDie(const char* startButton) {
  return std::string("2.5 press ") + startButton +
         "\n"
         "2.6 fire game ReadyToReGenerateWorld worldData=x11 eligibleGridX=8\n"
         "2.6 fire game PlatFormType WorldData=x11 platFormTypeGridX=8\n"
         "3.0 fire game CollectableCollected\n3.1 fire game CollectableCollected\n"
         "3.2 fire game CollectableCollected\n"
         "3.3 fire game EnemyHit\n3.3 fire game EnemyHit\n3.3 fire game EnemyHit\n";
}

// The ways home from the game over screen (shown at 3.3 s); each is home and past the
// home menu's two frozen seconds by 15 s.
struct WayHome {
  const char* name;
  const char* script;
};
const WayHome kWaysHome[] = {
    {"the home button", "9.5 press btnHomeClicked\n"},
    {"achievements, then back", "7.5 press BtnAchievementsClicked\n12.5 press BtnBackClicked\n"},
    {"a screenshot, then No", "4.0 press BtnShareClicked\n6.0 press BtnNoClicked\n"},
    {"a screenshot, then back", "4.0 press BtnShareClicked\n6.0 press BtnBackClicked\n"},
};

// The run ended with `score` (its three carrots on top of where it started): the combo
// counting then is paid neither into it nor into anything after it.
void ExpectTheDeadRunsComboNeverPaid(const Run& run, int score) {
  ASSERT_EQ(run.Events("GameOverUI").size(), 1u);
  const double over = run.Events("GameOverUI")[0]["t"];
  EXPECT_EQ(run.Events("GameOverUI")[0]["fields"]["score"], score);
  for (const char* record : {"UpdateScore", "UpdateScoreUI"})
    for (const auto& score : EventsFrom(run, record, over))
      EXPECT_EQ(score["fields"]["bonusScore"], 0) << score.dump();
}

// The run in play at the last state line plays the world last built, at its width, and
// would save it so.
void ExpectTheRunPlaysTheWorldLastBuilt(const Run& run) {
  const auto builds = run.Events("ReadyToReGenerateWorld");
  ASSERT_FALSE(builds.empty());
  ASSERT_FALSE(run.States().empty());
  const auto state = run.States().back();
  EXPECT_EQ(state.at("world"), builds.back()["fields"]["worldData"]);
  EXPECT_EQ(state.at("width"), std::to_string(builds.back()["fields"]["eligibleGridX"].get<int>()));
}

TEST(RunEnd, EveryWayHomeFromGameOverEndsTheRunAndAStillSavedGameContinues) {
  for (const WayHome& way : kWaysHome) {
    SCOPED_TRACE(way.name);
    Game game;
    SaveADesertRun(game);
    // A new game over the save (which stays on disk), lost; home; continue the save.
    const auto run = game.Play(std::string(PlayAndDie("BtnStartGameClicked")) + way.script +
                                   "15 press BtnLoadGameClicked\n16 state\n16.1 quit\n",
                               kChecked);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(Broken(run), std::vector<std::string>{});
    ExpectTheDeadRunsComboNeverPaid(run, 3);
    const double over = run.Events("GameOverUI")[0]["t"];
    EXPECT_EQ(EventsFrom(run, "GoToHome", over).size(), 1u) << "the run is ended as going home ends it";
    const auto disk = EventsFrom(run, "DiskDataFetchOperationCompleted", over);
    ASSERT_EQ(disk.size(), 1u) << "the save is read again for the world on show";
    EXPECT_EQ(disk[0]["fields"]["lastPlayedWorldID"], "x7");
    const auto starts = EventsFrom(run, "StartOrLoadGameFromGameManager", over);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["fields"]["isLoadGame"], true);
    EXPECT_EQ(RunMessages(run), std::vector<std::string>{}) << "the save is neither lost nor refused";
    const auto state = run.States().back();
    EXPECT_EQ(state.at("world"), "x7");
    EXPECT_EQ(state.at("width"), "10");
    EXPECT_EQ(state.at("score"), "2");
    EXPECT_EQ(state.at("active"), "1");
  }
}

TEST(RunEnd, EveryWayHomeFromALostContinuedRunRefusesContinueAndTheNextRunStartsClean) {
  for (const WayHome& way : kWaysHome) {
    SCOPED_TRACE(way.name);
    Game game;
    SaveADesertRun(game);
    // The save is continued (and so deleted), lost; home; Continue; then Start.
    const auto run = game.Play(std::string(PlayAndDie("BtnLoadGameClicked")) + way.script +
                                   "15 press BtnLoadGameClicked\n16 press BtnStartGameClicked\n"
                                   "16.5 fire game CollectableCollected\n17 state\n17.1 quit\n",
                               kChecked);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(Broken(run), std::vector<std::string>{});
    ExpectTheDeadRunsComboNeverPaid(run, 2 + 3);
    EXPECT_EQ(RunMessages(run),
              (std::vector<std::string>{"All Progress Lost !", "No Progress saved. Nothing to Load"}));
    const double over = run.Events("GameOverUI")[0]["t"];
    const auto starts = EventsFrom(run, "StartOrLoadGameFromGameManager", over);
    ASSERT_EQ(starts.size(), 1u) << "Continue starts nothing";
    EXPECT_EQ(starts[0]["fields"]["isLoadGame"], false);
    // The first carrot of the next run: 1 point, nothing of the old combo.
    const auto first = EventsFrom(run, "UpdateScore", 16.5);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["fields"]["score"], 1);
    EXPECT_EQ(first[0]["fields"]["bonusScore"], 0);
    ExpectTheRunPlaysTheWorldLastBuilt(run);
  }
}

TEST(RunEnd, ANewGameFromGameOverStartsCleanInTheWorldItBuilds) {
  Game game;
  const auto run = game.Play(std::string(PlayAndDie("BtnStartGameClicked")) +
                                 "7.0 press btnNewGameClicked\n8.0 fire game CollectableCollected\n"
                                 "8.5 state\n8.6 quit\n",
                             kChecked);
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(Broken(run), std::vector<std::string>{});
  ExpectTheDeadRunsComboNeverPaid(run, 3);
  const auto first = EventsFrom(run, "UpdateScore", 8.0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]["fields"]["score"], 1);
  ExpectTheRunPlaysTheWorldLastBuilt(run);
}

TEST(RunEnd, ASpecialCollectableWaitingToShowEndsWithItsRun) {
  // A carrot count past every kind's mark places one of each, to show 1 s later; the
  // run ends first.
  const std::pair<const char*, const char*> ends[] = {
      {"game over", "3.2 fire game EnemyHit\n3.2 fire game EnemyHit\n3.2 fire game EnemyHit\n"},
      {"going home", "3.2 fire ui GoToHome comingFrom=1\n"},
  };
  for (const auto& [name, end] : ends) {
    SCOPED_TRACE(name);
    Game game;
    const auto run = game.Play(std::string("2.5 press BtnStartGameClicked\n"
                                           "3.0 fire game UpdateScore normalScore=200\n") +
                                   end + "12 quit\n",
                               kChecked);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(Broken(run), std::vector<std::string>{});
    EXPECT_TRUE(EventsFrom(run, "TimerRunning", 3.2).empty()) << "shown after the run ended";
  }
}

TEST(RunEnd, TheScoreBarSlidesInShowingTheRunsProgress) {
  Game game;
  // Three carrots toward a first target of 8 to 10 more, saved.
  const auto saved = game.Play(
      "0.1 fire ui StartGameOrLoadGame\n"
      "0.3 fire game CollectableCollected\n1.8 fire game CollectableCollected\n"
      "3.3 fire game CollectableCollected\n4 fire game SaveCurrentProgress\n4.5 quit\n");
  ASSERT_EQ(saved.exitCode, 0) << saved.stderrText;
  // A new game first: it leaves the save on disk for the continue.
  const std::pair<const char*, bool> starts[] = {{"BtnStartGameClicked", false},
                                                 {"BtnLoadGameClicked", true}};
  for (const auto& [button, continued] : starts) {
    SCOPED_TRACE(button);
    const auto run =
        game.Play(std::string("2.5 press ") + button + "\n6 read objScore/imgScoreFill\n6.1 quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // What the run's refresh at start-up gave the bar for the saved run.
    const float savedFill = run.Events("UpdateScoreUI").front()["fields"]["fillAmount"];
    ASSERT_GT(savedFill, 0.25f);
    const auto read = run.LogLinesAfter("read objScore/imgScoreFill: fill=");
    ASSERT_EQ(read.size(), 1u) << "no score bar on show";
    EXPECT_NEAR(std::stof(read[0]), continued ? savedFill : 0.0f, 0.006);
  }
}

TEST(RunEnd, ThePowerButtonIsDisarmedWhenHomeIsLeft) {
  Game game;
  // Armed, then home is left at once for a run; back home much later, one tap only
  // arms it again (and the hint shows), a second quits.
  const auto run = game.Play(
      "2.5 press BtnPowerClicked\n2.6 press BtnStartGameClicked\n"
      "5 fire ui GoToHome comingFrom=1\n10 press BtnPowerClicked\n11.5 state\n"
      "12 press BtnPowerClicked\n20 state\n20 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(run.States().size(), 1u) << "quit at 12, not at 10 nor never";
  const auto hints = run.Messages();
  EXPECT_EQ(std::count(hints.begin(), hints.end(), "Tap Twice to Exit"), 1);
  std::vector<double> quits;
  for (const auto& line : run.trace)
    if (line.value("log", "") == "Quit requested") quits.push_back(line["t"]);
  ASSERT_EQ(quits.size(), 1u);
  EXPECT_NEAR(quits[0], 12.0, 0.05);
}

TEST(RunEnd, TheComboPaysOneComboPeriodAfterTheLastCollectToTheFrame) {
  // Frames of 1/128 s, exact in binary, so the script's times and the trace's are
  // exact too. For each combo period: a chain of two collects; its pay-out comes in the
  // first frame at or after one period from the last collect; a collect one frame
  // before the period ends extends a chain, one a frame after it starts a new one.
  constexpr double kFrame = 1.0 / 128;
  for (const double period : {1.2, 0.5}) {
    SCOPED_TRACE(period);
    const double a = 3.0;
    const double b = a + 0.25;
    const double late = b + 4 + period + kFrame;  // a frame after the alone one's window
    const double early = late + period - kFrame;
    std::string script = "2.5 press BtnStartGameClicked\n";
    for (const double at : {a, b, b + 4.0, late, early})
      script += std::to_string(at) + " fire game CollectableCollected\n";
    script += std::to_string(early + 3) + " quit\n";
    Game game;
    const auto run = game.Play(
        script, {"--frame-dt", "0.0078125", "--set", "GameManager.comboPeriod=" + std::to_string(period)});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const auto collects = run.Events("CollectableCollected");
    ASSERT_EQ(collects.size(), 5u);
    const double lastOfChain = collects[1]["t"];
    const auto paid = EventsFrom(run, "UpdateScoreUI", lastOfChain);
    ASSERT_FALSE(paid.empty());
    const double gap = paid[0]["t"].get<double>() - lastOfChain;
    EXPECT_GE(gap, period - 1e-6);
    EXPECT_LT(gap, period + kFrame - 1e-6) << "paid " << gap << " s after the last collect";
    EXPECT_EQ(paid[0]["fields"]["bonusScore"], 5);
    // Collect 3 stands alone (4 s later); 4 comes a frame past the period after 3, so
    // starts a new chain; 5 a frame before the period after 4, so extends it.
    std::vector<int> combos;
    for (const auto& c : run.Events("SetComboScoreToUI"))
      if (c["fields"]["type"] == 0) combos.push_back(c["fields"]["comboScore"]);
    EXPECT_EQ(combos, (std::vector<int>{5, 5}));
  }
}

}  // namespace
