// A run's lifecycle through the real program with the shipped worlds and enemies:
// one contact costs one life, nothing happens once a run has ended, and going home
// (also in the middle of an area change or a combo) ends play and keeps the save.
// Every run checks the invariants, so a late hit, revival or spawn fails it too.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "Scenario.h"

namespace {

using scenario::Game;
using scenario::Run;

// The trace's firings of these record classes after the first firing of `after`, in
// trace order (which is firing order).
std::vector<nlohmann::json> After(const Run& run, const std::string& after,
                                  std::initializer_list<const char*> names) {
  std::vector<nlohmann::json> out;
  bool seen = false;
  for (const auto& line : run.trace) {
    if (!line.contains("event")) continue;
    if (line["event"] == after) seen = true;
    if (!seen) continue;
    for (const char* name : names)
      if (line["event"] == name) out.push_back(line);
  }
  return out;
}

std::vector<std::string> Broken(const Run& run) {
  std::vector<std::string> out;
  for (const std::string& line : run.LogLines())
    if (line.starts_with("Invariant broken")) out.push_back(line);
  return out;
}

// The key=value pairs of the last "state:" log line; empty when there is none.
std::map<std::string, std::string> LastState(const Run& run) {
  const auto states = run.States();
  return states.empty() ? std::map<std::string, std::string>{} : states.back();
}

const std::vector<std::string> kChecked = {"--check-invariants"};

TEST(Lifecycle, AnIdleAnimalLosesOneLifePerContactAndTheEndedRunStaysOver) {
  // Seeds whose enemies reach the standing animal with several probes at once; before,
  // one contact cost up to three lives and the run came back behind the game over
  // screen to end twice more.
  for (const char* seed : {"11", "2"}) {
    Game game;
    std::vector<std::string> args = kChecked;
    args.insert(args.end(), {"--seed", seed});
    const auto run = game.Play(
        "2.5 press BtnStartGameClicked\n"
        "60 fire ui GoToHome comingFrom=8\n80 state\n80 quit\n",
        args);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(Broken(run), std::vector<std::string>{}) << seed;
    ASSERT_EQ(run.Events("GameOverUI").size(), 1u) << seed;
    EXPECT_EQ(run.Events("EnemyHit").size(), 3u) << seed << ": three lives, three contacts";
    EXPECT_EQ(run.Events("ContinuePlaying").size(), 2u) << seed;
    std::set<int> frames;
    for (const auto& hit : run.Events("EnemyHit")) frames.insert(hit["frame"].get<int>());
    EXPECT_EQ(frames.size(), 3u) << seed << ": each contact in a pass of its own";
    EXPECT_TRUE(After(run, "GameOverUI", {"EnemyHit", "ContinuePlaying", "SpawnPlayer"}).empty()) << seed;
    const auto state = LastState(run);
    EXPECT_EQ(state.at("active"), "0") << seed << ": no animal behind the home screen";
    EXPECT_EQ(state.at("shown"), "0") << seed;
  }
}

TEST(Lifecycle, GoingHomeDuringTheAreaChangeKeepsTheSavedRunAndItsWorld) {
  Game game;
  // A run in the desert at width 10, saved at score 2; then quick collects (a combo)
  // complete the area and the player goes home while the next world waits to be built.
  const auto first = game.Play(
      "2.5 press BtnStartGameClicked\n"
      "2.6 fire game ReadyToReGenerateWorld worldData=x7 eligibleGridX=10\n"
      "2.6 fire game PlatFormType WorldData=x7 platFormTypeGridX=10\n"
      "2.8 fire game CollectableCollected\n4.3 fire game CollectableCollected\n"
      "6.0 fire game SaveCurrentProgress\n"
      "6.5 fire game CollectableCollected\n6.6 fire game CollectableCollected\n"
      "6.7 fire game CollectableCollected\n6.8 fire game CollectableCollected\n"
      "6.9 fire game CollectableCollected\n7.0 fire game CollectableCollected\n"
      "7.1 fire game CollectableCollected\n7.2 fire game CollectableCollected\n"
      "7.3 fire game CollectableCollected\n"
      "7.8 fire ui GoToHome\n45 quit\n",
      kChecked);
  ASSERT_EQ(first.exitCode, 0) << first.stderrText;
  EXPECT_EQ(Broken(first), std::vector<std::string>{});
  ASSERT_EQ(first.Events("TargetScoreIsAchieved").size(), 1u);
  const double completed = first.Events("TargetScoreIsAchieved")[0]["t"];
  const double home = first.Events("GoToHome").at(0)["t"];
  ASSERT_LT(home - completed, 2.5) << "home within the rebuild's delay";

  EXPECT_TRUE(After(first, "GoToHome", {"SpawnPlayer", "EnemyHit", "GameOverUI"}).empty());
  const auto builds = After(first, "GoToHome", {"ReadyToReGenerateWorld"});
  ASSERT_EQ(builds.size(), 1u) << "only the world on show is built; the next area's build is dropped";
  EXPECT_EQ(builds[0]["fields"]["isPreviewMode"], true);
  EXPECT_EQ(builds[0]["fields"]["worldData"], "x7");
  EXPECT_EQ(builds[0]["fields"]["eligibleGridX"], 10);
  // The combo still counting at home is not paid into the saved run on show.
  for (const auto& score : After(first, "GoToHome", {"UpdateScore", "UpdateScoreUI"}))
    EXPECT_EQ(score["fields"]["score"], 2) << score.dump();
  for (const auto& m : first.Events("ShowGameMessage"))
    EXPECT_NE(m["fields"]["messageToDisplay"], "All Progress Lost !");
  EXPECT_TRUE(std::filesystem::exists(game.DataFolder() / "data" / "SysConfig" / "rwd" / "sysptr.fox"));

  // Continue at the next start: the saved world at its width, with the saved score.
  const auto second =
      game.Play("0.5 fire ui StartGameOrLoadGame isLoadGame=true\n1.0 state\n1.1 quit\n", kChecked);
  ASSERT_EQ(second.exitCode, 0) << second.stderrText;
  EXPECT_EQ(Broken(second), std::vector<std::string>{});
  EXPECT_EQ(After(second, "StartGameOrLoadGame", {"ReadyToReGenerateWorld"}).size(), 0u);
  const auto state = LastState(second);
  EXPECT_EQ(state.at("world"), "x7");
  EXPECT_EQ(state.at("width"), "10");
  EXPECT_EQ(state.at("score"), "2");
  EXPECT_EQ(state.at("active"), "1");
}

TEST(Lifecycle, GoingHomeMidComboLeavesTheNextRunAtZeroAndTheTitleShown) {
  Game game;
  // Four quick collects: a combo of 15 still counting when the player goes home.
  const auto run = game.Play(
      "2.5 press BtnStartGameClicked\n"
      "3.5 fire game CollectableCollected\n3.6 fire game CollectableCollected\n"
      "3.7 fire game CollectableCollected\n3.8 fire game CollectableCollected\n"
      "4.0 press btnHomeClicked\n12 state\n"
      "12 fire ui StartGameOrLoadGame\n12.5 state\n13 quit\n",
      kChecked);
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(Broken(run), std::vector<std::string>{});
  EXPECT_EQ(LastState(run).at("score"), "0") << "the next run starts at zero";
  for (const auto& score : After(run, "GoToHome", {"UpdateScoreUI"})) EXPECT_EQ(score["fields"]["score"], 0);
  // The world built for home is no area of a run: no caption whose fade would later
  // hide the title.
  const auto captions = After(run, "GoToHome", {"ShowLevelName"});
  ASSERT_FALSE(captions.empty());
  const double start = run.Events("StartGameOrLoadGame").at(1)["t"];
  for (const auto& c : captions) {
    if (c["t"].get<double>() < start) {
      EXPECT_EQ(c["fields"]["isLevelName"], false) << c.dump();
    }
  }
  EXPECT_EQ(captions.front()["fields"]["title"], "Fernhollow");
}

TEST(Lifecycle, GoingHomeAtManyMomentsOfPlayAlwaysKeepsTheSaveForContinue) {
  // The bot plays; every cycle the player saves, goes home a varying while later (in
  // the middle of moves, hits, combos and, once, an area change) and starts
  // again, by turns continuing the save and starting afresh. The home button shrinks
  // away for a while after a hit or an area, so the player taps it again until it
  // takes; the home menu is frozen for its first two seconds.
  std::string script;
  double t = 3.0;
  for (int i = 0; t < 130; ++i) {
    const double home = t + 8.0 + std::fmod(i * 3.7, 13.0);
    script += std::to_string(t + 5.0) + " press BtnSaveClicked\n";
    // Once, quick collects complete the area just before the player goes home, so going
    // home lands in the wait for the next world whatever the bot is doing; the button is
    // gone then, so that one goes home as the button would.
    if (i == 1) {
      for (int c = 0; c < 8; ++c)
        script += std::to_string(home - 0.8 + c * 0.1) + " fire game CollectableCollected\n";
      script += std::to_string(home) + " fire ui GoToHome comingFrom=0\n";
    } else {
      for (int retry = 0; retry < 8; ++retry)
        script += std::to_string(home + retry) + " press btnHomeClicked\n";
    }
    for (const double retry : {10.0, 10.5, 11.0})
      script += std::to_string(home + retry) +
                (i % 2 ? " press BtnLoadGameClicked\n" : " press BtnStartGameClicked\n");
    t = home + 11.0;
  }
  Game game;
  std::vector<std::string> args = kChecked;
  args.insert(args.end(), {"--autoplay", "--seed", "3", "--seconds", "140"});
  const auto run = game.Play(script, args);
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(Broken(run), std::vector<std::string>{});

  std::vector<double> areas;
  for (const auto& a : run.Events("TargetScoreIsAchieved")) areas.push_back(a["t"]);
  int homesDuringAreaChange = 0;
  for (const auto& h : run.Events("GoToHome"))
    for (const double a : areas)
      homesDuringAreaChange += h["t"].get<double>() - a >= 0 && h["t"].get<double>() - a < 2.5;
  EXPECT_GE(homesDuringAreaChange, 1) << "the script no longer goes home during an area change";

  // Each continue starts in the world (and width) that was in play when the run was saved.
  using World = std::pair<std::string, int>;
  World onShow, inPlay, saved;
  int continues = 0;
  for (const auto& line : run.trace) {
    if (!line.contains("event")) continue;
    const auto& f = line["fields"];
    if (line["event"] == "ReadyToReGenerateWorld") {
      onShow = {f["worldData"], f["eligibleGridX"]};
      if (f["isPreviewMode"] == false) inPlay = onShow;
    } else if (line["event"] == "ShowGameMessage" && f["messageToDisplay"] == "Progress saved !") {
      saved = inPlay;
    } else if (line["event"] == "StartOrLoadGameFromGameManager") {
      if (f["isLoadGame"] == true) {
        ++continues;
        EXPECT_EQ(onShow, saved) << "continue at " << line["t"];
      }
      inPlay = onShow;  // a start plays the world on show unless it builds another
    }
  }
  EXPECT_GE(continues, 2);
}

}  // namespace
