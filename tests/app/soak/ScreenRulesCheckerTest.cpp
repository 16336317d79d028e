// The menu screens' invariants of --check-invariants, each on a small scene of bare
// screen objects: what breaks a rule, what is allowed, and one line for each breach.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../support/LogCapture.h"
#include "app/soak/ScreenRulesChecker.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "game/actors/EnemySpawner.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/services/ConfigStates.h"
#include "game/ui/DialogScreenSript.h"
#include "game/ui/UIManager.h"

namespace {

using Screens = game::Constants::ScreenIDs;
// Seconds of scene time for each frame; the scene is stepped by hand, so no real time passes.
constexpr float kFrame = 0.1f;

struct ScreensScene {
  explicit ScreensScene(std::filesystem::path folder = {}) {
    // Screens are added in id order, so a screen's id is also its index in allScreens. Show relies
    // on that.
    for (int id = 0; id <= Screens::PLUS; ++id)
      shell.allScreens.push_back(&scene.CreateObject("Screen" + std::to_string(id), nullptr, false));
    // Built inactive, so that it registers nothing; the checker only reads its state,
    // which starts as the loading one.
    dialog.loadingWayOutSeconds = 1;
    scene.CreateObject("ScreenRulesChecker")
        .AddComponent<app::ScreenRulesChecker>(
            shell, &dialog, enemies, [this]() -> const engine::GameObject* { return animal; },
            std::move(folder));
  }

  // Shows only this screen, with a clickable button on it unless told otherwise.
  void Show(int id, bool withButton = true, const char* handler = "BtnBackClicked") {
    for (engine::GameObject* s : shell.allScreens) s->SetActive(false);
    engine::GameObject& screen = *shell.allScreens[static_cast<std::size_t>(id)];
    if (withButton && !screen.GetComponentInChildren<engine::Button>(true))
      scene.CreateObject("button", &screen).AddComponent<engine::Button>().handler = handler;
    screen.SetActive(true);
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) scene.RunFrame(kFrame);
  }

  engine::Scene scene;
  game::UIManager& shell = scene.CreateObject("Shell", nullptr, false).AddComponent<game::UIManager>();
  game::DialogScreenSript& dialog =
      scene.CreateObject("Dialog", nullptr, false).AddComponent<game::DialogScreenSript>();
  game::EnemySpawner& enemies =
      scene.CreateObject("Enemies", nullptr, false).AddComponent<game::EnemySpawner>();
  // Read through the lambda whenever the checker asks, so a test can set it after the scene is
  // built. Null means there is no animal.
  engine::GameObject* animal = nullptr;
};

// The first 0.5 s has no screen either, but stays under the 1 s limit. Only the later 3 s gap
// breaks the rule, and it is reported once however long it lasts.
TEST(ScreenRulesChecker, NoScreenOnShowIsAllowedOnlyForAMomentBetweenTwo) {
  test_support::LogCapture log;
  ScreensScene s;
  s.Run(0.5f);
  s.Show(Screens::HOME);
  s.Run(1);
  for (engine::GameObject* screen : s.shell.allScreens) screen->SetActive(false);
  s.Run(3);
  EXPECT_EQ(log.Lines("error"), std::vector<std::string>{"Invariant broken: no screen on show for over 1 s"});
}

TEST(ScreenRulesChecker, ALoadingDialogMayNotOutstayItsWayOutAndNeedsNoButton) {
  test_support::LogCapture log;
  ScreensScene s;
  s.Show(Screens::DIALOG, false);
  s.Run(2.8f);  // the way out (1 s) and the margin (2 s), not yet past
  EXPECT_TRUE(log.Lines("error").empty()) << log.Text();
  // 5.8 s have now passed against a limit of 3.0 s, and the breach still gives one line, not one
  // for each frame.
  s.Run(3);
  EXPECT_EQ(log.Lines("error"),
            std::vector<std::string>{
                "Invariant broken: the loading dialog on show for over 3.0 s, past its way out"});
}

// A forced update takes the way back away, but the way out of the game must stay: its
// update button alone keeps the player on the screen.
TEST(ScreenRulesChecker, AScreenWithoutAClickableButtonIsStuckAndAForcedUpdateNeedsItsQuitButton) {
  struct Case {
    int screen;
    const char* button;  // null: none
    bool forcedUpdate;
    bool broken;
  };
  for (const Case c :
       {Case{Screens::ABOUT, nullptr, false, true}, Case{Screens::ABOUT, "BtnBackClicked", false, false},
        Case{Screens::PLUS, nullptr, false, true}, Case{Screens::PLUS, nullptr, true, true},
        Case{Screens::PLUS, "Slot1Link1Clicked", true, true},
        Case{Screens::PLUS, "BtnQuitClicked", true, false}}) {
    test_support::LogCapture log;
    game::ConfigStates::forceUpdateAppVersionCode =
        c.forcedUpdate ? game::Constants::APP_VERSION_DETAILS::APP_VERSION_CODE + 1 : 0;
    ScreensScene s;
    s.Show(c.screen, c.button != nullptr, c.button ? c.button : "");
    s.Run(app::ScreenRulesChecker::kNoWayOutGrace - 1);
    EXPECT_TRUE(log.Lines("error").empty()) << "the entry's grace";
    s.Run(10);
    EXPECT_EQ(log.Lines("error").size(), c.broken ? 1u : 0u) << c.screen << "\n" << log.Text();
  }
  game::ConfigStates::forceUpdateAppVersionCode = 0;
}

TEST(ScreenRulesChecker, ActorsStandStillWhileTheirScreensAreUp) {
  // An enemy may move over home but not under the podium; the animal only in play.
  struct Case {
    int screen;
    bool movesEnemy;
    bool broken;
  };
  // The enemy breaks the rule on ABOUT and LEADERBOARD but not on HOME. The animal may move on
  // GAME, and breaks the rule on GAMEOVER and ABOUT.
  for (const Case c : {Case{Screens::ABOUT, true, true}, Case{Screens::LEADERBOARD, true, true},
                       Case{Screens::HOME, true, false}, Case{Screens::GAME, false, false},
                       Case{Screens::GAMEOVER, false, true}, Case{Screens::ABOUT, false, true}}) {
    test_support::LogCapture log;
    ScreensScene s;
    engine::GameObject& actor = s.scene.CreateObject(c.movesEnemy ? "Enemy" : "Animal");
    if (c.movesEnemy)
      s.enemies.spawnedEnemies.push_back(&actor);
    else
      s.animal = &actor;
    s.Show(c.screen);
    // The actor stands still for a second after its screen appears, so the movement below is
    // clearly not part of the change of screen.
    s.Run(1);
    // Moves the actor 0.1 along x before each of five frames, so every frame sees a new position.
    // A breach must still give one line, not five.
    for (int step = 1; step <= 5; ++step) {
      actor.GetTransform().SetPosition({0.1f * static_cast<float>(step), 0, 0});
      s.Run(kFrame);
    }
    EXPECT_EQ(log.Lines("error").size(), c.broken ? 1u : 0u) << c.screen << "\n" << log.Text();
  }
}

TEST(ScreenRulesChecker, MoreThanOneOrAnEmptyScreenshotFileInTheDataFolderIsReportedOnce) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "screen_rules_shots";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "screenshot_gameplay_1.png") << "x";
  std::ofstream(folder / "scores.dat") << "x";  // not a screenshot
  test_support::LogCapture log;
  ScreensScene s(folder);
  s.Show(Screens::HOME);
  s.Run(1.5f);
  EXPECT_TRUE(log.Lines("error").empty()) << log.Text();
  std::ofstream(folder / "screenshot_gameover_2.png") << "x";
  s.Run(3);
  EXPECT_EQ(log.Lines("error"),
            std::vector<std::string>{"Invariant broken: 2 screenshot files in the data folder"});
  std::filesystem::remove(folder / "screenshot_gameover_2.png");
  std::ofstream(folder / "screenshot_gameplay_1.png", std::ios::trunc).close();  // a capture never written
  s.Run(3);
  EXPECT_EQ(log.Lines("error"),
            (std::vector<std::string>{"Invariant broken: 2 screenshot files in the data folder",
                                      "Invariant broken: an empty screenshot file in the data folder"}));
  std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// A screen shown again while it is on show starts over (a leaderboard back on its first
// page): one line each time; going on to another screen, back or home is fine.
TEST(ScreenRulesChecker, AScreenOpenedOverItselfIsReportedEachTime) {
  test_support::LogCapture log;
  ScreensScene s;
  const auto show = [&s](int id, int from) {
    s.shell.ShowScreen(game::ShowNewScreen{.newScreenID = id, .currentScreenID = from});
    s.Run(kFrame);
  };
  show(Screens::ACHIEVEMENTS, Screens::HOME);
  show(Screens::LEADERBOARD, Screens::ACHIEVEMENTS);
  show(Screens::ACHIEVEMENTS, Screens::LEADERBOARD);
  EXPECT_TRUE(log.Lines("error").empty()) << log.Text();
  show(Screens::ACHIEVEMENTS, Screens::ACHIEVEMENTS);
  show(Screens::LEADERBOARD, Screens::ACHIEVEMENTS);
  show(Screens::LEADERBOARD, Screens::DIALOG);
  EXPECT_EQ(log.Lines("error"),
            (std::vector<std::string>{
                "Invariant broken: screen 3 was opened over itself (it starts again from its beginning)",
                "Invariant broken: screen 6 was opened over itself (it starts again from its beginning)"}));
}

}  // namespace
