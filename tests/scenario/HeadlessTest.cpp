// The headless game as a whole: command line, scripts and the trace.
#include <gtest/gtest.h>

#include "Scenario.h"

namespace {

using scenario::Game;

// Plays two seconds with an empty script and checks each trace line against one of two shapes: a
// line with an "event" key needs a bus, a depth and an object of fields, and a line without one
// needs log text and a level.
TEST(Headless, RunsForTheGivenSecondsAndEveryTraceLineHasItsShape) {
  Game game;
  const auto run = game.Play("", {"--seconds", "2"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  // Fatal, since the loop would pass on an empty trace without checking anything and back() below
  // needs an element.
  ASSERT_FALSE(run.trace.empty());
  for (const auto& line : run.trace) {
    // Looking up a string key in a const JSON value that is not an object throws, so this has to
    // hold before the lookups below.
    ASSERT_TRUE(line.is_object());
    EXPECT_TRUE(line["t"].is_number());
    EXPECT_TRUE(line["frame"].is_number_integer());
    if (line.contains("event")) {
      EXPECT_TRUE(line["bus"] == "game" || line["bus"] == "ui");
      EXPECT_TRUE(line["depth"].is_number_integer());
      EXPECT_TRUE(line["fields"].is_object());
    } else {
      EXPECT_TRUE(line["log"].is_string());
      EXPECT_TRUE(line["level"].is_string());
    }
  }
  // 120 frames in 2 s is 60 a second, the rate behind the frame numbers in the next test too.
  EXPECT_EQ(run.trace.back()["frame"], 120);
}

TEST(Headless, FiredRecordsAppearWithTheirFieldsAtTheirTime) {
  Game game;
  const auto run = game.Play(
      "# a comment line\n"
      "0.5 fire game UpdateScore score=12 fillAmount=0.25\n"
      "1.0 fire ui ShowGameMessage messageToDisplay=\"<b>Progress saved !</b>\"\n"
      "1.0 fire game PlayerDeath playAtPos=1,0,2.5\n"
      "1.5 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const auto score = run.Events("UpdateScore");
  ASSERT_EQ(score.size(), 1u);
  // 0.5 s at 60 frames a second is frame 30.
  EXPECT_EQ(score[0]["frame"], 30);
  EXPECT_EQ(score[0]["fields"]["score"], 12);
  EXPECT_EQ(score[0]["fields"]["normalScore"], 0);  // default
  // 0.25 is exact in binary, so comparing for equality needs no tolerance.
  EXPECT_EQ(score[0]["fields"]["fillAmount"], 0.25);
  const auto message = run.Events("ShowGameMessage");
  ASSERT_EQ(message.size(), 1u);
  EXPECT_EQ(message[0]["bus"], "ui");
  EXPECT_EQ(message[0]["fields"]["messageToDisplay"], "<b>Progress saved !</b>");
  // at(0) throws if the record never came, which fails the test instead of reading past the end.
  EXPECT_EQ(run.Events("PlayerDeath").at(0)["fields"]["playAtPos"], nlohmann::json::parse("[1.0,0.0,2.5]"));
  // 1.5 s is frame 90. No --seconds is passed here, so the script's own last line sets the end.
  EXPECT_EQ(run.trace.back()["frame"], 90) << "quit ends the run";
}

TEST(Headless, TheSameSeedAndScriptGiveTheSameTrace) {
  // Each from a fresh data folder: a first launch leaves files (the fetched configuration)
  // that a second one would start from.
  Game game, again;
  const std::string script = "0.2 key UP\n0.3 swipe 100 100 100 600\n0.4 tap 540 960\n";
  const auto a = game.Play(script, {"--seconds", "1", "--seed", "9"});
  const auto b = again.Play(script, {"--seconds", "1", "--seed", "9"});
  ASSERT_EQ(a.exitCode, 0) << a.stderrText;
  EXPECT_EQ(a.trace, b.trace);
}

TEST(Headless, TheWeatherNeverChangesTheGame) {
  // The same bot's game under the usual weather and under rain and fog at every build
  // (thunder flashing all along): apart from the weather's own records the traces agree,
  // so nothing the looks draw comes from the game's random numbers.
  Game game, stormGame;  // each from a fresh data folder
  const std::vector<std::string> args = {"--autoplay", "--seconds", "60", "--seed", "4"};
  std::vector<std::string> stormy = args;
  // Each setting goes in as a pair, "--set" and its value, so the four add eight arguments to the
  // usual five.
  for (const char* set : {"ClimateManager.rainMinFrequency=1", "ClimateManager.rainMaxFrequency=2",
                          "ClimateManager.fogMinFrequency=1", "ClimateManager.fogMaxFrequency=2"})
    stormy.insert(stormy.end(), {"--set", set});
  const auto usual = game.Play("", args);
  const auto storm = stormGame.Play("", stormy);
  ASSERT_EQ(usual.exitCode, 0) << usual.stderrText;
  ASSERT_EQ(storm.exitCode, 0) << storm.stderrText;
  const auto withoutWeather = [](const scenario::Run& run) {
    std::vector<nlohmann::json> kept;
    // Taken by value, so that a field can be erased while the run's own trace stays as it was.
    for (nlohmann::json line : run.trace) {
      // Log lines have no event and get an empty name here, so they pass the filter and are
      // compared as well.
      const std::string event = line.value("event", "");
      if (event.starts_with("Show") && event.ends_with("Particle")) continue;
      // Where a countdown bar is drawn on screen follows the camera, shake and all.
      if (event == "AttachTimerBartoWorld") line["fields"].erase("position");
      kept.push_back(std::move(line));
    }
    return kept;
  };
  // Without this the comparison could pass because the settings had no effect.
  EXPECT_GT(storm.Events("ShowRainParticle").size(), usual.Events("ShowRainParticle").size())
      << "it rained more";
  EXPECT_GE(usual.Events("TargetScoreIsAchieved").size(), 1u)
      << "areas were completed, so worlds were rebuilt";
  const auto a = withoutWeather(usual), b = withoutWeather(storm);
  // Equal lengths keep b[i] in range. The loop then stops at the first line that differs, as those
  // after it would mostly repeat the news.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "first difference at trace line " << i;
}

TEST(Headless, BadInputIsAClearErrorWithExitCode2) {
  struct Case {
    std::string script;
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"0 jump\n", {}, "line 1: unknown action 'jump'"},
      {"\n\nsoon key UP\n", {}, "line 3: 'soon' is not a time"},
      {"0 key SIDEWAYS\n", {}, "line 1: unknown key 'SIDEWAYS'"},
      {"0 swipe 1 2 3\n", {}, "line 1: expected swipe X0 Y0 X1 Y1"},
      {"0 fire game NoSuchRecord\n", {}, "line 1: no event record named 'NoSuchRecord'"},
      {"0 fire ui UpdateScore score=1\n", {}, "UpdateScore travels on the game bus"},
      {"",
       {"--set", "PlayerFollower.easeType=Wobbly"},
       "PlayerFollower.easeType \"Wobbly\" is not an easing"},
      {"0 fire game UpdateScore goals=1\n", {}, "unknown field 'goals' of UpdateScore"},
      {"0 fire game UpdateScore score=many\n", {}, "'many' is not an int for score"},
      {"0.1 fire game SpawnPlayer player=Nobody\n",
       {"--seconds", "1"},
       "no active scene object named 'Nobody'"},
      {"", {"--set", "Nobody.speed=3"}, "unknown editor-set value 'Nobody.speed'"},
      {"", {"--set", "Time.fixedDeltaTime=fast"}, "'fast' is not a number"},
      {"", {"--frame-dt", "0"}, "--frame-dt"},
      {"", {"--gl", "vulkan"}, "--gl vulkan: expected desktop or es"},
  };
  for (const auto& c : cases) {
    Game game;
    const auto run = game.Play(c.script, c.args);
    // Not fatal, so one wrong case still lets the others run; the message tells which it was.
    EXPECT_EQ(run.exitCode, 2) << c.message;
    const std::string all = run.stderrText;
    // A part of the error output is enough, so a case may give just the piece that matters, such
    // as the option's name.
    EXPECT_NE(all.find(c.message), std::string::npos) << "expected '" << c.message << "' in: " << all;
  }
}

}  // namespace
