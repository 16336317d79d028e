/*
 * Checks the UI shell by firing records at it and reading back what it did to ten bare screen
 * objects, two banners, two bars and a background. ShellScene builds that set with both event
 * buses, and each test makes its own, since the shell also writes static values that outlive a
 * scene. Records are handled as they are fired, so a screen change can usually be checked at once,
 * while slides, fills, tints and alerts need Run to step frames. The timed tests follow a running
 * clock, in which each wait adds to the ones before it.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/ui/UIManager.h"

namespace {

using S = game::Constants::ScreenIDs;
using Shared = game::UiUpdatedStaticValues;
// The two ends of the bars' slide: kUp is the hidden place, where Bar puts them, and kDown the
// place in play. A bar that has slid out must be back at kUp.
constexpr int kUp = 120;
constexpr int kDown = -70;

// The shell over ten empty screen objects, with its banners, bars and background built
// in code, driven frame by frame.
class ShellScene {
 public:
  // The statics are cleared first because they would carry a former test's values into the next.
  // Health 3 of 4 gives a fill of 0.75, which can't be mistaken for empty or full.
  ShellScene() {
    Shared::ResetToInitialValues();
    // No screen has the ID -1, so finding HOME here after construction proves that the shell wrote
    // it.
    Shared::currentScreenID = -1;
    Shared::currentHealth = 3;
    Shared::maxHealth = 4;
    game::UIManager::isPlayLaterDataAvailable = false;
    scene.Attach(tweens);
    gameBus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
    uiBus = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    // A screen's place in the array is its ID, which is why tests can write screens[S::HOME]. They
    // start inactive, so one found active was switched on by the shell.
    for (int id = 0; id < 10; ++id)
      screens[id] = &scene.CreateObject("Screen" + std::to_string(id), nullptr, false);

    // The shell stays inactive while its manager is filled in and is activated last, so the
    // manager starts with its screens, banners and bars already set.
    engine::GameObject& shell = scene.CreateObject("Shell", nullptr, false);
    manager = &shell.AddComponent<game::UIManager>();
    manager->allScreens.assign(screens.begin(), screens.end());
    // Two colours only: world 1 has a tint, and world 12 lies outside the list.
    manager->backgroundColors = {{0.2f, 0.5f, 0.3f, 0.2f}, {0.9f, 0.7f, 0.3f, 0.25f}};
    manager->healthBarUpPositionY = kUp;
    manager->healthBarDownPositionY = kDown;
    manager->backgroundImage = &shell.AddComponent<engine::Image>();
    manager->btnAlert = &Banner(shell, "btnAlert", manager->txtAlertMessage);
    manager->btnGreenAlert = &Banner(shell, "btnGreenAlert", manager->txtGreenAlertMessage);
    manager->scoreBar = &Bar(shell, "scoreBar", manager->imgScoreFill);
    manager->healthBar = &Bar(shell, "healthBar", manager->imgHealthFill);
    shell.SetActive(true);
  }

  // Steps whole frames of 0.02 s. The added half rounds to the nearest frame, so a quotient that
  // lands just under a whole number doesn't lose one: 0.9 s gives 45 frames.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) scene.RunFrame(0.02f);
  }
  void Show(int from, int to) {
    uiBus->FireEvent(game::ShowNewScreen{.newScreenID = to, .currentScreenID = from});
  }
  // Lists the active IDs in rising order. Comparing it with a one-element list checks both that
  // the wanted screen is on and that the other nine are off. The screens have no parent, so their
  // own flag is enough.
  [[nodiscard]] std::vector<int> ActiveScreens() const {
    std::vector<int> active;
    for (int id = 0; id < 10; ++id)
      if (screens[id]->ActiveSelf()) active.push_back(id);
    return active;
  }
  // Registration comes after the constructor, so records fired while the shell starts up are not
  // heard.
  template <class T, class Fn>
  void Listen(Fn fn) {
    uiBus->RegisterListener<T>(this, nullptr, std::move(fn));
  }

  engine::Scene scene;
  engine::Tweens tweens;
  game::EventManager* gameBus = nullptr;
  game::UIEventManager* uiBus = nullptr;
  std::array<engine::GameObject*, 10> screens{};
  game::UIManager* manager = nullptr;

 private:
  // Builds a collapsed banner: inactive, 1000 wide and 0 high, with a transparent label. The label
  // pointer is passed by reference so that the manager's own field gets filled. The label object
  // itself is active, so only the banner's state decides whether it is shown.
  engine::RectTransform& Banner(engine::GameObject& shell, const char* name, engine::Label*& text) {
    engine::GameObject& banner = scene.CreateObject(name, &shell, false);
    auto& rect = banner.AddComponent<engine::RectTransform>();
    rect.sizeDelta = {1000, 0};
    text = &scene.CreateObject("txt", &banner).AddComponent<engine::Label>();
    text->SetAlpha(0);
    return rect;
  }
  // Unlike a banner, a bar is active from the start and is hidden only by standing at kUp.
  engine::RectTransform& Bar(engine::GameObject& shell, const char* name, engine::Image*& fill) {
    engine::GameObject& bar = scene.CreateObject(name, &shell);
    auto& rect = bar.AddComponent<engine::RectTransform>();
    rect.anchoredPosition.y = kUp;
    fill = &scene.CreateObject("fill", &bar).AddComponent<engine::Image>();
    return rect;
  }
};

// A screen that moves straight on to another one as it is shown, as home does on a
// forced update.
class MovesOnWhenShown final : public engine::Component {
 public:
  int nextScreenID = 0;
  // Runs inside the shell's own activation of this screen, so the second ShowNewScreen arrives
  // while the first is still being handled. The component must be added to an inactive screen, or
  // it would fire before nextScreenID is set.
  void OnEnable() override {
    game::UIEventManager::GetUIEventManager()->FireEvent(game::ShowNewScreen{.newScreenID = nextScreenID});
  }
};

// The inner change to PLUS must win. If the outer change to WORLDS finished by writing its own ID
// or leaving its screen on, the shell would show two screens or report the wrong one.
TEST(UIManager, AScreenThatMovesOnFromItsOwnActivationLeavesOneScreenShown) {
  ShellScene shell;
  shell.screens[S::WORLDS]->AddComponent<MovesOnWhenShown>().nextScreenID = S::PLUS;
  shell.Show(S::HOME, S::WORLDS);
  EXPECT_EQ(shell.ActiveScreens(), std::vector<int>{S::PLUS});
  EXPECT_EQ(shell.manager->ActiveScreenID(), S::PLUS);
  EXPECT_EQ(Shared::currentScreenID, S::PLUS);
  // One more ordinary change shows that the nested one left nothing behind: PLUS is switched off
  // and WORLDS does not come back.
  shell.Show(S::PLUS, S::ABOUT);
  EXPECT_EQ(shell.ActiveScreens(), std::vector<int>{S::ABOUT});
}

TEST(UIManager, ShowsHomeFirstStacksEveryScreenAndGoesBackToThePreviousOne) {
  ShellScene shell;
  EXPECT_EQ(shell.ActiveScreens(), std::vector<int>{S::HOME});
  EXPECT_EQ(shell.manager->ScreenStack(), std::vector<int>{S::HOME});
  EXPECT_EQ(Shared::currentScreenID, S::HOME);

  shell.Show(S::HOME, S::ACHIEVEMENTS);
  shell.Show(S::ACHIEVEMENTS, S::LEADERBOARD);
  EXPECT_EQ(shell.ActiveScreens(), std::vector<int>{S::LEADERBOARD});
  EXPECT_EQ(shell.manager->ScreenStack(), (std::vector<int>{S::HOME, S::ACHIEVEMENTS, S::LEADERBOARD}));
  EXPECT_EQ(shell.manager->ActiveScreenID(), S::LEADERBOARD);

  // Going back drops the top of the stack and shows the one below, so {HOME, ACHIEVEMENTS,
  // LEADERBOARD} becomes {HOME, ACHIEVEMENTS}.
  shell.uiBus->FireEvent(game::GoBack{.currentScreenID = S::LEADERBOARD});
  EXPECT_EQ(shell.ActiveScreens(), std::vector<int>{S::ACHIEVEMENTS});
  EXPECT_EQ(shell.manager->ScreenStack(), (std::vector<int>{S::HOME, S::ACHIEVEMENTS}));
  EXPECT_EQ(Shared::currentScreenID, S::ACHIEVEMENTS);
  shell.uiBus->FireEvent(game::GoBack{.currentScreenID = S::ACHIEVEMENTS});
  EXPECT_EQ(shell.ActiveScreens(), std::vector<int>{S::HOME});

  // Nothing left to go back to: the home screen stays, nothing fails.
  shell.uiBus->FireEvent(game::GoBack{.currentScreenID = S::HOME});
  EXPECT_EQ(shell.ActiveScreens(), std::vector<int>{S::HOME});
  EXPECT_EQ(shell.manager->ScreenStack(), std::vector<int>{S::HOME});
}

TEST(UIManager, LeavingTheWorldsScreenRebuildsTheRunBeforeHomeIsShown) {
  ShellScene shell;
  shell.Show(S::HOME, S::WORLDS);
  // Home's state is noted at the moment BackFromPreview is heard, as the final state alone could
  // not tell the order. The single false expected means that the record came once, before home was
  // switched on.
  std::vector<bool> homeActiveAtPreview;
  shell.Listen<game::BackFromPreview>([&](const game::BackFromPreview&) {
    homeActiveAtPreview.push_back(shell.screens[S::HOME]->ActiveSelf());
  });
  shell.uiBus->FireEvent(game::GoBack{.currentScreenID = S::WORLDS});
  EXPECT_EQ(homeActiveAtPreview, std::vector<bool>{false});
  EXPECT_EQ(shell.ActiveScreens(), std::vector<int>{S::HOME});
}

TEST(UIManager, TheDialogIsActiveBeforeItIsPreparedAndKnowsWhetherGameOverAsked) {
  struct Case {
    int from;
    bool fromGameOver;
  };
  // Each case gets a fresh scene, so the stack and statics of the first don't reach the second.
  for (const Case c : {Case{S::GAMEOVER, true}, Case{S::ACHIEVEMENTS, false}}) {
    ShellScene shell;
    // GameOverUI brings up the game over screen by itself, so no ShowNewScreen is needed in that
    // case.
    if (c.from == S::GAMEOVER)
      shell.uiBus->FireEvent(game::GameOverUI{.score = 10});
    else
      shell.Show(S::HOME, c.from);
    std::vector<std::pair<bool, bool>> prepared;  // dialog active, isFromGameOver
    shell.Listen<game::PrepareDialogScreen>([&](const game::PrepareDialogScreen& r) {
      prepared.emplace_back(shell.screens[S::DIALOG]->ActiveSelf(), r.isFromGameOver);
    });
    shell.uiBus->FireEvent(game::ShowNewScreen{
        .newScreenID = S::DIALOG,
        .currentScreenID = c.from,
        .dData = {.typeOfAction = game::Constants::TypeOfActionsForDialogUI::SCREEN_SHOT_SHARE}});
    // One pair is expected: the dialog is prepared once, and is already active by then, so a
    // listener on that screen can take the record.
    EXPECT_EQ(prepared, (std::vector<std::pair<bool, bool>>{{true, c.fromGameOver}})) << c.from;
    EXPECT_EQ(shell.ActiveScreens(), std::vector<int>{S::DIALOG});
  }
}

TEST(UIManager, HomeFromGameOverLeavesTheScreenEmptyForASecond) {
  ShellScene shell;
  shell.uiBus->FireEvent(game::StartGameOrLoadGame{});
  shell.Show(S::HOME, S::GAME);
  shell.Run(1.0f);
  shell.uiBus->FireEvent(game::GameOverUI{.score = 40, .highScore = 90, .highLevel = 3});
  EXPECT_EQ(Shared::score, 40);
  EXPECT_EQ(Shared::bestScore, 90);
  shell.Run(0.5f);

  // The stack falls back to HOME at once, but the screen change is delayed: nothing is active at
  // 0.9 s, and home is there at 1.1 s.
  shell.uiBus->FireEvent(game::GoToHome{.comingFrom = S::GAMEOVER});
  EXPECT_EQ(shell.manager->ScreenStack(), std::vector<int>{S::HOME});
  shell.Run(0.9f);
  EXPECT_TRUE(shell.ActiveScreens().empty());
  shell.Run(0.2f);
  EXPECT_EQ(shell.ActiveScreens(), std::vector<int>{S::HOME});
  EXPECT_EQ(Shared::currentScreenID, S::HOME);
  shell.Run(0.5f);
  EXPECT_FLOAT_EQ(shell.manager->scoreBar->anchoredPosition.y, kUp);
  EXPECT_FLOAT_EQ(shell.manager->healthBar->anchoredPosition.y, kUp);
}

TEST(UIManager, GoToHomeFromElsewhereIsImmediateAndTheIgnoreKeyChangesNothing) {
  ShellScene shell;
  shell.Show(S::HOME, S::GAMEOVER);
  shell.uiBus->FireEvent(game::GoToHome{.comingFrom = S::GAMEOVER,
                                        .ignoreModule = game::Constants::KeyIgnoreModules::IGNORE_UI});
  // Longer than the one-second wait of a normal return from game over, so a delayed change to home
  // would have shown by now.
  shell.Run(1.5f);
  EXPECT_EQ(shell.ActiveScreens(), std::vector<int>{S::GAMEOVER});
  EXPECT_EQ(shell.manager->ScreenStack(), (std::vector<int>{S::HOME, S::GAMEOVER}));

  shell.Show(S::GAMEOVER, S::PLUS);
  // No frames are run before the check: from a screen other than game over, home must appear
  // within the call.
  shell.uiBus->FireEvent(game::GoToHome{.comingFrom = S::PLUS});
  EXPECT_EQ(shell.ActiveScreens(), std::vector<int>{S::HOME});
}

TEST(UIManager, ANewGameFromGameOverStartsARunAndShowsTheGameScreen) {
  ShellScene shell;
  shell.uiBus->FireEvent(game::GameOverUI{});
  std::vector<std::pair<bool, bool>> starts;
  shell.Listen<game::StartGameOrLoadGame>(
      [&](const game::StartGameOrLoadGame& r) { starts.emplace_back(r.isLoadGame, r.isGameOver); });
  // Asking for a new game makes the shell fire StartGameOrLoadGame itself, once, with isLoadGame
  // false and isGameOver true. The game screen then goes on top of GAMEOVER in the stack instead
  // of replacing it.
  shell.uiBus->FireEvent(game::StartNewGame{});
  EXPECT_EQ(starts, (std::vector<std::pair<bool, bool>>{{false, true}}));
  EXPECT_EQ(shell.ActiveScreens(), std::vector<int>{S::GAME});
  EXPECT_EQ(shell.manager->ScreenStack(), (std::vector<int>{S::HOME, S::GAMEOVER, S::GAME}));
}

// The steps run in order: score bar in, health bar in, then both fills. The score fill starts full
// and drains to its target, while the health fill starts empty and rises to 3 / 4 = 0.75. The
// checks fall at about 0.25, 0.45, 1.45 and 2.65 s.
TEST(UIManager, TheGameScreenSlidesTheBarsInThenPlaysTheFills) {
  ShellScene shell;
  game::UIManager& m = *shell.manager;
  shell.Show(S::HOME, S::GAME);
  EXPECT_FLOAT_EQ(m.imgScoreFill->fillAmount, 1);
  EXPECT_FLOAT_EQ(m.imgHealthFill->fillAmount, 0);
  shell.Run(0.25f);  // the score bar is in, the health bar on its way
  EXPECT_NEAR(m.scoreBar->anchoredPosition.y, kDown, 0.5f);
  EXPECT_GT(m.healthBar->anchoredPosition.y, kDown + 1);
  EXPECT_FLOAT_EQ(m.imgScoreFill->fillAmount, 1);
  shell.Run(0.2f);
  EXPECT_NEAR(m.healthBar->anchoredPosition.y, kDown, 0.5f);
  shell.Run(1.0f);  // fills under way
  EXPECT_LT(m.imgScoreFill->fillAmount, 1);
  EXPECT_GT(m.imgHealthFill->fillAmount, 0);
  shell.Run(1.2f);
  EXPECT_FLOAT_EQ(m.imgScoreFill->fillAmount, 0);
  EXPECT_FLOAT_EQ(m.imgHealthFill->fillAmount, 0.75f);

  shell.Show(S::GAME, S::GAMEOVER);  // any other screen takes them out again
  shell.Run(0.5f);
  EXPECT_FLOAT_EQ(m.scoreBar->anchoredPosition.y, kUp);
  EXPECT_FLOAT_EQ(m.healthBar->anchoredPosition.y, kUp);

  // A run part of the way to its target (a continued one): the score fill settles there.
  Shared::scoreFill = 0.4f;
  // Entering the game screen again replays the whole sequence, and 3 s is enough for it to end.
  // The score fill now stops at the shared 0.4 instead of draining to 0.
  shell.Show(S::GAMEOVER, S::GAME);
  shell.Run(3.0f);
  EXPECT_FLOAT_EQ(m.imgScoreFill->fillAmount, 0.4f);
}

TEST(UIManager, ARedAlertShowsForThreeSecondsAndAHalfAndWhatComesMeanwhileWaitsItsTurn) {
  ShellScene shell;
  game::UIManager& m = *shell.manager;
  shell.uiBus->FireEvent(game::ShowGameMessage{.messageToDisplay = "No Progress saved. Nothing to Load"});
  EXPECT_TRUE(m.btnAlert->GetGameObject().ActiveSelf());
  // The banner opens without text; the message is put in only once it has grown.
  EXPECT_TRUE(m.txtAlertMessage->text.empty());
  shell.Run(0.6f);
  EXPECT_NEAR(m.btnAlert->sizeDelta.y, 70, 0.5f);
  EXPECT_FLOAT_EQ(m.btnAlert->sizeDelta.x, 1000);
  EXPECT_EQ(m.txtAlertMessage->text, "No Progress saved. Nothing to Load");
  shell.uiBus->FireEvent(game::ShowGameGreenMessage{.messageToDisplay = "Signed in as Ada"});
  shell.uiBus->FireEvent(game::ShowGameMessage{.messageToDisplay = "Upload failed"});
  // The alert on show is not counted, only the two behind it.
  EXPECT_EQ(m.WaitingAlerts(), 2u);
  shell.Run(0.4f);
  EXPECT_FLOAT_EQ(m.txtAlertMessage->Alpha(), 1);
  EXPECT_FALSE(m.btnGreenAlert->GetGameObject().ActiveSelf()) << "one banner at a time";
  shell.Run(2.1f);  // 3.1 s: shrinking
  EXPECT_TRUE(m.btnAlert->GetGameObject().ActiveSelf());
  shell.Run(0.3f);  // 3.4 s: the red one is gone and the green one grows
  EXPECT_FALSE(m.btnAlert->GetGameObject().ActiveSelf());
  EXPECT_FLOAT_EQ(m.txtAlertMessage->Alpha(), 0);
  EXPECT_TRUE(m.btnGreenAlert->GetGameObject().ActiveSelf());
  EXPECT_EQ(m.WaitingAlerts(), 1u);
  shell.Run(0.6f);
  EXPECT_EQ(m.txtGreenAlertMessage->text, "Signed in as Ada");
  shell.Run(5.5f);  // 9.5 s: the green one shrinking, with its whole 5 s shown
  EXPECT_TRUE(m.btnGreenAlert->GetGameObject().ActiveSelf());
  EXPECT_FALSE(m.btnAlert->GetGameObject().ActiveSelf());
  shell.Run(0.7f);  // 10.2 s
  EXPECT_FALSE(m.btnGreenAlert->GetGameObject().ActiveSelf());
  EXPECT_TRUE(m.btnAlert->GetGameObject().ActiveSelf());
  shell.Run(0.3f);  // 10.5 s
  EXPECT_EQ(m.txtAlertMessage->text, "Upload failed");
  EXPECT_FLOAT_EQ(m.txtAlertMessage->Alpha(), 1);
  shell.Run(3.0f);
  EXPECT_FALSE(m.IsAlertShowing());
  EXPECT_FALSE(m.btnAlert->GetGameObject().ActiveSelf());
}

// A burst longer than the queue loses its successes first; failures, and the order of
// what is kept, survive. A repeat of a waiting message is not queued twice.
TEST(UIManager, ABurstOfAlertsKeepsEveryFailureAndShowsThemInOrder) {
  ShellScene shell;
  game::UIManager& m = *shell.manager;
  std::vector<std::string> shown;
  // Notes a message once its label is visible and almost opaque. It is called after each frame, so
  // a text equal to the last one noted is skipped; otherwise one alert would be listed many times.
  const auto note = [&](const engine::Label* label) {
    if (label->GetGameObject().ActiveInHierarchy() && label->Alpha() > 0.99f &&
        (shown.empty() || shown.back() != label->text))
      shown.push_back(label->text);
  };
  const auto red = [&](const char* text) {
    shell.uiBus->FireEvent(game::ShowGameMessage{.messageToDisplay = text});
  };
  const auto green = [&](const char* text) {
    shell.uiBus->FireEvent(game::ShowGameGreenMessage{.messageToDisplay = text});
  };
  // The first alert shows at once and doesn't wait. Then ok 1, ok 2, ok 3 and failure 1 fill the
  // four waiting places, the second ok 2 being dropped as a repeat. Failures 2 and 3 push out ok 1
  // and ok 2, which leaves ok 3 and the three failures.
  red("first");
  green("ok 1");
  green("ok 2");
  green("ok 2");
  green("ok 3");
  red("failure 1");
  red("failure 2");
  red("failure 3");
  EXPECT_EQ(m.WaitingAlerts(), game::UIManager::kMostWaitingAlerts);
  // Runs until no alert is left. The limit of 1500 frames, or 30 s, stops a queue that never
  // empties from hanging the test, and the i == 0 part makes sure that at least one frame is run.
  for (int i = 0; i < 1500 && (m.IsAlertShowing() || i == 0); ++i) {
    shell.Run(0.02f);
    note(m.txtAlertMessage);
    note(m.txtGreenAlertMessage);
  }
  EXPECT_FALSE(m.IsAlertShowing());
  EXPECT_EQ(shown, (std::vector<std::string>{"first", "ok 3", "failure 1", "failure 2", "failure 3"}));
}

TEST(UIManager, ABannerGrowsALineTallerForEachLineItsMessageNeeds) {
  struct Case {
    const char* message;
    float height;  // the label's text is 48 high (57.6 a line) and the banner 1000 wide
  };
  // One line gives 70, and a second adds 48 x 1.2 = 57.6, making 127.6. The bold tags must not
  // count as text, the long message wraps at the banner's width, and the newline forces a second
  // line even in a short message.
  const Case cases[] = {
      {"Screenshot captured", 70},
      {"<b>Progress saved !</b>", 70},
      {"Insufficient Score/Area to Upload. Minimum <b>Score : 50</b> and <b>Area : 3</b>", 127.6f},
      {"New version\nAvailable", 127.6f},
  };
  // A new scene for each message, as an alert still on show would make the next one wait.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ShellScene shell;
    shell.uiBus->FireEvent(game::ShowGameMessage{.messageToDisplay = c.message});
    shell.Run(0.6f);
    EXPECT_NEAR(shell.manager->btnAlert->sizeDelta.y, c.height, 0.5f);
  }
}

TEST(UIManager, ANewWorldAtGameOverShowsTheGreenBannerAndThenTheResetMessage) {
  ShellScene shell;
  game::UIManager& m = *shell.manager;
  // The green alert comes from the GameOverUI record itself. The red one is fired straight after
  // it and so has to wait, though both belong to the same moment.
  shell.uiBus->FireEvent(game::GameOverUI{.isNewWorldUnlocked = true});
  shell.uiBus->FireEvent(game::ShowGameMessage{.messageToDisplay = "All Progress Lost !"});
  EXPECT_EQ(shell.ActiveScreens(), std::vector<int>{S::GAMEOVER});
  shell.Run(1.0f);
  EXPECT_EQ(m.txtGreenAlertMessage->text, "New World Unlocked");
  EXPECT_FALSE(m.btnAlert->GetGameObject().ActiveSelf());
  // The green banner is still up at 6.2 s and gone at 6.4 s, when the red one takes its place in
  // turn.
  shell.Run(5.2f);  // 6.2 s
  EXPECT_TRUE(m.btnGreenAlert->GetGameObject().ActiveSelf());
  EXPECT_FALSE(m.btnAlert->GetGameObject().ActiveSelf());
  shell.Run(0.2f);
  EXPECT_FALSE(m.btnGreenAlert->GetGameObject().ActiveSelf());
  EXPECT_TRUE(m.btnAlert->GetGameObject().ActiveSelf());
  shell.Run(0.6f);
  EXPECT_EQ(m.txtAlertMessage->text, "All Progress Lost !");
}

TEST(UIManager, MirrorsSharedValuesTintsPerWorldAndQuitsOnMinusOne) {
  ShellScene shell;
  shell.uiBus->FireEvent(game::UpdateBestScoreAndLevel{.bestScore = 480, .bestLevel = 7});
  shell.uiBus->FireEvent(game::UpdatePlayLaterStatus{.isDataAvailable = true});
  // These two records travel on the game bus, the two before them on the UI bus, so the shell must
  // listen to both. The level of UpdateLevel ends up in currentArea.
  shell.gameBus->FireEvent(game::PlatFormType{.platFormTypeGridX = 8});
  shell.gameBus->FireEvent(game::UpdateLevel{.level = 4});
  EXPECT_EQ(Shared::bestScore, 480);
  EXPECT_EQ(Shared::bestLevel, 7);
  EXPECT_TRUE(game::UIManager::isPlayLaterDataAvailable);
  EXPECT_EQ(Shared::currentGridX, 8);
  EXPECT_EQ(Shared::currentArea, 4);

  shell.uiBus->FireEvent(game::PostProcessingEffectChange{.worldIndex = 1});
  shell.Run(1.0f);
  // The tint is a gradual change: not yet there after 1 s, and exactly on the listed colour by 2.1
  // s.
  EXPECT_NE(shell.manager->backgroundImage->color, shell.manager->backgroundColors[1]);
  shell.Run(1.1f);
  EXPECT_EQ(shell.manager->backgroundImage->color, shell.manager->backgroundColors[1]);
  shell.uiBus->FireEvent(game::PostProcessingEffectChange{.worldIndex = 12});  // no colour: kept
  shell.Run(2.1f);
  EXPECT_EQ(shell.manager->backgroundImage->color, shell.manager->backgroundColors[1]);

  EXPECT_FALSE(shell.scene.QuitRequested());
  // The ID -1 stands for quitting, not for a screen. It must be caught before it is used as an
  // index or put on the stack, so home stays shown and the stack is unchanged.
  shell.Show(S::HOME, -1);
  EXPECT_TRUE(shell.scene.QuitRequested());
  EXPECT_EQ(shell.ActiveScreens(), std::vector<int>{S::HOME});
  EXPECT_EQ(shell.manager->ScreenStack(), std::vector<int>{S::HOME});
}

TEST(UIManager, TheShellLayoutHoldsEveryPart) {
  ShellScene shell;
  engine::GameObject& canvas = shell.scene.CreateObject("Canvas");
  canvas.AddComponent<engine::Canvas>();
  const engine::LayoutResult layout =
      engine::LoadLayout(shell.scene, FH_SOURCE_DIR "/data/ui/shell.toml", &canvas);
  // An ASSERT, since the root is used below and going on with a null one would crash; the loader's
  // error text is printed instead.
  ASSERT_NE(layout.root, nullptr) << layout.error;
  // The bars are the HUD's (game.toml); the scene lends them to the shell to bind.
  const engine::LayoutResult hud =
      engine::LoadLayout(shell.scene, FH_SOURCE_DIR "/data/ui/game.toml", &canvas);
  ASSERT_NE(hud.root, nullptr) << hud.error;
  // The bars must be moved under the shell's root before BindLayout, which is given that root
  // alone to work from.
  for (const char* bar : {"scoreBar", "healthBar"}) {
    engine::GameObject* object = hud.root->FindChild(bar);
    ASSERT_NE(object, nullptr) << bar;
    object->SetParent(layout.root, false);
  }
  game::UIManager& m = *shell.manager;
  m.BindLayout(*layout.root);
  const void* parts[] = {m.backgroundImage,      m.btnAlert, m.btnGreenAlert, m.txtAlertMessage,
                         m.txtGreenAlertMessage, m.scoreBar, m.healthBar,     m.imgScoreFill,
                         m.imgHealthFill};
  for (std::size_t i = 0; i < std::size(parts); ++i) EXPECT_NE(parts[i], nullptr) << "part " << i;
  EXPECT_FALSE(m.btnAlert->GetGameObject().ActiveSelf());
  EXPECT_FLOAT_EQ(m.btnAlert->sizeDelta.y, 0);
  // The layout's 160 differs from the kUp of 120 used for the bars built in code, so this also
  // shows that scoreBar now points at the loaded bar.
  EXPECT_FLOAT_EQ(m.scoreBar->anchoredPosition.y, 160);  // hidden above the top at start
  EXPECT_FLOAT_EQ(m.txtAlertMessage->Alpha(), 0);
  EXPECT_FALSE(m.backgroundImage->raycastTarget);
}

}  // namespace
