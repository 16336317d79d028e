// The run-lifecycle invariants of --check-invariants: what counts as happening after
// a run ended (a special collectable on show too), and two screens on show, each
// reported once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/LogCapture.h"
#include "app/soak/RunLifecycleChecker.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/ui/UIManager.h"

namespace {

// A scene with both event buses and the checker under test. Members are initialised in the order
// declared, so scene must stay first and the buses stay ahead of the checker. The pointers lead
// into objects of that scene and are good only as long as it lives.
struct CheckerScene {
  engine::Scene scene;
  game::EventManager* bus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
  game::UIEventManager* ui = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
  app::RunLifecycleChecker* checker =
      &scene.CreateObject("RunLifecycleChecker").AddComponent<app::RunLifecycleChecker>();

  // One letter a record: S start, O game over, H home, E enemy hit, C revival, P spawn.
  void Play(const std::string& records) {
    for (const char r : records) {
      switch (r) {
        case 'S':
          ui->FireEvent(game::StartGameOrLoadGame{});
          break;
        case 'O':
          ui->FireEvent(game::GameOverUI{});
          break;
        case 'H':  // also the one the screen stack ignores ends the run
          ui->FireEvent(game::GoToHome{.ignoreModule = game::Constants::KeyIgnoreModules::IGNORE_UI});
          break;
        case 'E':
          bus->FireEvent(game::EnemyHit{});
          break;
        case 'C':
          bus->FireEvent(game::ContinuePlaying{});
          break;
        case 'P':
          bus->FireEvent(game::SpawnPlayer{});
          break;
        default:
          // FAIL returns from Play alone: the rest of the string is skipped, but the calling test
          // goes on to its own checks.
          FAIL() << r;
      }
    }
  }
};

// Each string is one history, and broken is how many of its records come with no run in play. In
// SOHPSP the run ends at O, so the first P breaks the rule, while the second follows a new S and
// is fine. A lone P breaks it too, since no run has started yet.
TEST(RunLifecycleChecker, AHitRevivalOrSpawnCountsOnlyWhileARunIsInPlay) {
  struct Case {
    const char* records;
    std::size_t broken;
  };
  for (const Case c : {Case{"SPECE", 0}, Case{"SEOE", 1}, Case{"SHC", 1}, Case{"SOHPSP", 1}, Case{"P", 1},
                       Case{"SHEOSE", 1}}) {
    test_support::LogCapture log;
    // A new log and scene for each case, so neither error lines nor run state carry over to the
    // next string.
    CheckerScene s;
    s.Play(c.records);
    EXPECT_EQ(log.Lines("error").size(), c.broken) << c.records << "\n" << log.Text();
  }
}

TEST(RunLifecycleChecker, TwoScreensOnShowAreReportedOnceWhileTheyLast) {
  test_support::LogCapture log;
  CheckerScene s;
  engine::GameObject& shellObject = s.scene.CreateObject("Shell", nullptr, false);
  auto& shell = shellObject.AddComponent<game::UIManager>();
  // Only screen 0 starts active, so the first frame has a single screen on show and must log
  // nothing.
  for (int id = 0; id < 3; ++id)
    shell.allScreens.push_back(&s.scene.CreateObject("Screen", nullptr, id == 0));
  s.checker->screens = &shell;
  s.scene.RunFrame(0.02f);
  EXPECT_TRUE(log.Lines("error").empty());
  // Screen 2 joins screen 0 while 1 stays hidden, which gives the 0,2 in the expected line: the
  // numbers are positions in allScreens.
  shell.allScreens[2]->SetActive(true);
  for (int i = 0; i < 5; ++i) s.scene.RunFrame(0.02f);
  EXPECT_EQ(log.Lines("error"), std::vector<std::string>{"Invariant broken: screens 0,2 on show at once"});
}

TEST(RunLifecycleChecker, ASpecialCollectableOnShowIsReportedOnceWhenNoRunIsInPlay) {
  test_support::LogCapture log;
  CheckerScene s;
  engine::GameObject& special = s.scene.CreateObject("Golden Carrot");
  // The checker is handed the address of this vector, so it must outlive the last frame run below.
  const std::vector<engine::GameObject*> pool = {&special};
  s.checker->specialPools = {&pool};
  s.Play("S");
  s.scene.RunFrame(0.02f);
  EXPECT_TRUE(log.Lines("error").empty()) << "on show in a run";
  // The run ends while the object is still active; three frames in that state must yield one line,
  // not three.
  s.Play("O");
  for (int i = 0; i < 3; ++i) s.scene.RunFrame(0.02f);
  EXPECT_EQ(log.Lines("error"),
            std::vector<std::string>{"Invariant broken: a special collectable on show with no run in play "
                                     "(after a game over or going home)"});
  special.SetActive(false);
  s.scene.RunFrame(0.02f);
  // Still the one line from before: hiding the object adds nothing.
  EXPECT_EQ(log.Lines("error").size(), 1u);
}

}  // namespace
