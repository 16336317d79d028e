// The bot plays for a long stretch of game time under the sanitizers: no crash, no
// leak (LeakSanitizer checks at exit), no broken invariant, and the game's whole
// cycle seen. FERNHOLLOW_SOAK_SECONDS makes it longer (by hand; CI keeps it short).
// Between runs the bot wanders through the menus and shares screenshots, which go to
// a home folder of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "Scenario.h"

namespace {

TEST(Soak, TheBotPlaysManyRunsAndEveryInvariantHolds) {
  const char* env = std::getenv("FERNHOLLOW_SOAK_SECONDS");
  const std::string seconds = env ? env : "900";
  for (const char* seed : {"1", "2"}) {
    scenario::Game game;
    game.environment = {"HOME=" + (game.DataFolder() / "home").string(), "XDG_CONFIG_HOME="};
    const auto run =
        game.Play("", {"--autoplay", "--check-invariants", "--seed", seed, "--seconds", seconds});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    for (const auto& line : run.trace)
      if (line.contains("log")) {
        EXPECT_NE(line["level"], "error") << line["log"];
      }
    EXPECT_GT(run.Events("TargetScoreIsAchieved").size(), 10u) << "areas completed";
    EXPECT_GT(run.Events("GameOverUI").size(), 0u) << "runs ended";
    EXPECT_GT(run.Events("EnemyHit").size(), 0u);
    for (const char* kind : {"CollectableCollected", "Collectable2Collected", "Collectable3Collected",
                             "Collectable4Collected", "Collectable5Collected"})
      EXPECT_GT(run.Events(kind).size(), 0u) << kind;
    // Health never shows above the maximum of data/tunables.toml.
    for (const auto& h : run.Events("UpdateHealth")) EXPECT_LE(h["fields"]["health"].get<int>(), 5);
  }
}

// Short runs (one hit ends each) give many stops between runs, and so many walks
// through the menus: every screen comes up, on the embedded games service, and no
// rule of the screens breaks on the way.
TEST(Soak, TheBotWandersThroughEveryScreenAndNoScreenRuleBreaks) {
  scenario::Game game;
  game.environment = {"HOME=" + (game.DataFolder() / "home").string(), "XDG_CONFIG_HOME="};
  // Seed 6 has come through every screen by about 180 s.
  const auto run =
      game.Play("", {"--autoplay", "--check-invariants", "--seed", "6", "--seconds", "300", "--set",
                     "GameManager.initialhealth=1", "--set", "GameManager.maxHealth=1"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  std::set<std::string> lines;
  for (const auto& line : run.trace)
    if (line.contains("log")) {
      EXPECT_NE(line["level"], "error") << line["log"];
      lines.insert(line["log"].get<std::string>());
      // A tour the bot gave up is a screen that offered no way on in time.
      EXPECT_FALSE(line["log"].get<std::string>().starts_with("Autoplay: gave up")) << line["log"];
    }
  for (int id = 0; id <= 9; ++id)
    EXPECT_TRUE(lines.contains("Screen " + std::to_string(id) + " on show"))
        << "screen " << id << " never shown";
  EXPECT_GT(run.Events("ScreenShotCaptured").size(), 0u);
  EXPECT_GT(run.Events("BuildStaticWorld").size(), 0u) << "a podium raised";
}

// The bot plays while the player presses Save and Continue every half second, and goes
// home now and then, so that saves are continued from the home screen, replaced, lost
// at game overs (one hit ends a run here) and refused when there is none: no broken
// invariant, no error, no leak. FERNHOLLOW_SOAK_SECONDS makes it longer (1800 by hand).
TEST(Soak, SaveAndContinuePressedEveryHalfSecondKeepEveryRuleOfTheRun) {
  const char* env = std::getenv("FERNHOLLOW_SOAK_SECONDS");
  const int seconds = env ? std::atoi(env) : 300;
  std::string script;
  for (int tick = 1; tick <= seconds * 2; ++tick) {
    const std::string at = std::to_string(tick * 0.5);
    script += at + " press BtnSaveClicked\n" + at + " press BtnLoadGameClicked\n";
    if (tick % 37 == 0) script += at + " press btnHomeClicked\n";
  }
  scenario::Game game;
  game.environment = {"HOME=" + (game.DataFolder() / "home").string(), "XDG_CONFIG_HOME="};
  const auto run = game.Play(
      script, {"--autoplay", "--check-invariants", "--seed", "4", "--seconds", std::to_string(seconds),
               "--set", "GameManager.initialhealth=1", "--set", "GameManager.maxHealth=1"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  for (const auto& line : run.trace)
    if (line.contains("log")) {
      EXPECT_NE(line["level"], "error") << line["log"];
    }
  std::map<std::string, int> messages;
  for (const std::string& m : run.Messages()) ++messages[m];
  int continues = 0;
  for (const auto& start : run.Events("StartOrLoadGameFromGameManager"))
    continues += start["fields"]["isLoadGame"] == true;
  EXPECT_GT(messages["Progress saved !"], 0);
  EXPECT_GT(continues, 0) << "a save continued from the home screen";
  EXPECT_GT(messages["All Progress Lost !"], 0) << "a save lost at a game over";
  EXPECT_GT(messages["No Progress saved. Nothing to Load"], 0) << "a continue refused";
}

}  // namespace
