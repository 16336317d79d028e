// The bot plays for a long stretch of game time under the sanitizers: no crash, no
// leak (LeakSanitizer checks at exit), no broken invariant, and the game's whole
// cycle seen. FERNHOLLOW_SOAK_SECONDS makes it longer (by hand; CI keeps it short).
#include <gtest/gtest.h>

#include <cstdlib>

#include "Scenario.h"

namespace {

TEST(Soak, TheBotPlaysManyRunsAndEveryInvariantHolds) {
  const char* env = std::getenv("FERNHOLLOW_SOAK_SECONDS");
  const std::string seconds = env ? env : "900";
  for (const char* seed : {"1", "2"}) {
    scenario::Game game;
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

}  // namespace
