/*
 * Exercises HomeScreenScript by opening it in a small scene, stepping fixed frames and checking
 * what it sent over the UI event bus and what it left in its labels, images and stored settings.
 * Each case builds a fresh HomeScene, changes the shared statics, configuration or settings where
 * it needs to, then opens the screen and presses its handlers. Most tests use parts made in code;
 * the last two bind the real layout file and press its buttons. Elapsed time decides most results,
 * so the durations passed to Run are part of each check.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Settings.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiButtons.h"
#include "engine/ui/UiLayout.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/services/ConfigStates.h"
#include "game/ui/HomeScreenScript.h"
#include "game/ui/UIManager.h"

namespace {

using S = game::Constants::ScreenIDs;
using Shared = game::UiUpdatedStaticValues;
using Config = game::ConfigStates;
using Screens = std::vector<std::pair<int, int>>;  // (from, to) of each ShowNewScreen

// The home screen alone, with what it fires recorded. Tests set the shared state and
// the configuration first, then call Open().
class HomeScene {
 public:
  // The configuration and shared values are static and outlive a scene, so they are reset here to
  // keep one case from leaking into the next. A test must therefore change them after construction
  // and before Open(). With partsInCode false the part pointers are not filled in here;
  // LoadLayoutFile() and then BindLayout() have to supply them.
  explicit HomeScene(bool partsInCode = true) {
    Config::ApplyBuiltInDefaults();
    Shared::ResetToInitialValues();
    Shared::bestScore = 0;
    Shared::leaderBoardBestScore = 0;
    Shared::isPlayLaterAvailable = false;
    Shared::isMute = false;
    game::UIManager::isPlayLaterDataAvailable = false;
    scene.Attach(tweens);
    scene.Provide(settings);
    scene.CreateObject("EventManager").AddComponent<game::EventManager>();
    uiBus = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    camera = &scene.CreateObject("Main Camera").AddComponent<engine::Camera>();
    // The zoom test relies on this starting value: the menu takes it to 65 and starting a game
    // brings it back to 85.
    camera->fieldOfView = 85;
    // The listeners are in place before the screen exists, so events fired during Open() itself
    // are recorded too. They capture this, so a HomeScene must stay where it was built.
    uiBus->RegisterListener<game::ShowNewScreen>(this, nullptr, [this](const game::ShowNewScreen& r) {
      screens.emplace_back(r.currentScreenID, r.newScreenID);
    });
    uiBus->RegisterListener<game::StartGameOrLoadGame>(
        this, nullptr, [this](const game::StartGameOrLoadGame& r) { starts.push_back(r.isLoadGame); });
    uiBus->RegisterListener<game::ShowGameMessage>(
        this, nullptr, [this](const game::ShowGameMessage& r) { alerts.push_back(r.messageToDisplay); });
    uiBus->RegisterListener<game::ShowLevelName>(this, nullptr, [this](const game::ShowLevelName& r) {
      // A level name is recorded as an empty string instead of being dropped, so an unexpected one
      // still makes a comparison of titles fail.
      titles.push_back(r.isLevelName ? "" : r.title);
    });
    uiBus->RegisterListener<game::GameOpened>(this, nullptr, [this](const game::GameOpened&) { ++opened; });

    // Created inactive so that the parts can be assigned, and the test can set its state, before
    // the screen first becomes active in Open().
    root = &scene.CreateObject("Home", nullptr, false);
    home = &root->AddComponent<game::HomeScreenScript>();
    if (!partsInCode) return;
    home->txtBest = &Make<engine::Label>("txtBest");
    home->imgBestFill = &Make<engine::Image>("imgBestFill");
    home->objScore = &home->txtBest->GetGameObject().GetTransform();
    home->imgMute = &Make<engine::Image>("imgMute");
    home->imgBtnPlus = &Make<engine::Image>("imgBtnPlus");
    home->btnPlus = &home->imgBtnPlus->GetGameObject().GetTransform();
    home->txtSubH1 = &Make<engine::Label>("txtSubH1").GetGameObject().GetTransform();
    home->txtSubH6 = &Make<engine::Label>("txtSubH6").GetGameObject().GetTransform();
    home->objProgressAvail = &Make<engine::RectTransform>("objProgressAvail");
    home->objProgressAvail->GetGameObject().SetActive(false);
    // Parented to the panel and not to the screen root, so the text shows and hides together with
    // the panel.
    home->txtProgressContent =
        &scene.CreateObject("txtProgressContent", &home->objProgressAvail->GetGameObject())
             .AddComponent<engine::Label>();
  }

  // The screen's parts from the game's own layout file, on a canvas.
  engine::LayoutResult LoadLayoutFile() {
    engine::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    root->SetParent(&canvas);
    return engine::LoadLayout(scene, FH_SOURCE_DIR "/data/ui/home.toml", root);
  }
  void Open() { root->SetActive(true); }
  // Steps whole frames of 0.02 s. Adding 0.5 before the cast rounds to the nearest count, so a
  // quotient that lands just under a whole number does not lose a frame: 1.9 s gives 95 frames,
  // 0.1 s gives 5.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) scene.RunFrame(0.02f);
  }

  engine::Scene scene;
  engine::Tweens tweens;
  engine::Settings settings;
  game::UIEventManager* uiBus = nullptr;
  engine::Camera* camera = nullptr;
  engine::GameObject* root = nullptr;
  game::HomeScreenScript* home = nullptr;
  Screens screens;
  std::vector<bool> starts;  // isLoadGame of each StartGameOrLoadGame
  std::vector<std::string> alerts;
  std::vector<std::string> titles;
  int opened = 0;

 private:
  template <class T>
  T& Make(const char* name) {
    // The new object is a child of the screen root, so it is active in the scene only while the
    // screen is.
    return scene.CreateObject(name, root).AddComponent<T>();
  }
};

// The first tap comes at 1.0 s, inside the freeze, and the second at 2.5 s, after it. Expecting
// exactly one entry at the end also proves that the early tap was dropped and not kept for later.
TEST(HomeScreen, MenuButtonsWaitTwoSecondsButPlusIsNeverFrozen) {
  struct Case {
    void (game::HomeScreenScript::*button)();
    int screen;
  };
  const Case cases[] = {
      {&game::HomeScreenScript::BtnStartGameClicked, S::GAME},
      {&game::HomeScreenScript::BtnWorldsClicked, S::WORLDS},
      {&game::HomeScreenScript::BtnAchievementsClicked, S::ACHIEVEMENTS},
      {&game::HomeScreenScript::BtnQualityClicked, S::QUALITY},
      {&game::HomeScreenScript::BtnAboutClicked, S::ABOUT},
  };
  for (const Case& c : cases) {
    HomeScene h;
    h.Open();
    h.Run(1.0f);
    (h.home->*c.button)();
    EXPECT_TRUE(h.screens.empty()) << c.screen;
    h.Run(1.5f);
    (h.home->*c.button)();
    EXPECT_EQ(h.screens, (Screens{{S::HOME, c.screen}})) << c.screen;
  }
  // Plus is pressed at 0.5 s, when the menu entries would still ignore a tap.
  HomeScene h;
  h.Open();
  h.Run(0.5f);
  h.home->BtnPlusClicked();
  EXPECT_EQ(h.screens, (Screens{{S::HOME, S::PLUS}}));
}

TEST(HomeScreen, StartZoomsInStartsARunAndShowsTheGame) {
  HomeScene h;
  h.Open();
  h.Run(1.5f);
  EXPECT_NEAR(h.camera->fieldOfView, 65, 0.01f);  // zoomed out for the menu
  EXPECT_TRUE(h.starts.empty());
  // Brings the visit to 2.5 s, past the freeze; without this the start press below would be
  // ignored.
  h.Run(1.0f);
  EXPECT_EQ(h.titles, std::vector<std::string>{"Fernhollow"});
  h.home->BtnStartGameClicked();
  // The recorded flag is isLoadGame, so false means a new run and not a continued one.
  EXPECT_EQ(h.starts, std::vector<bool>{false});
  EXPECT_EQ(h.screens, (Screens{{S::HOME, S::GAME}}));
  h.Run(1.1f);
  EXPECT_NEAR(h.camera->fieldOfView, 85, 0.01f);
}

TEST(HomeScreen, ContinueNeedsASavedGame) {
  HomeScene h;
  h.Open();
  h.Run(2.1f);
  h.home->BtnLoadGameClicked();
  EXPECT_EQ(h.alerts, std::vector<std::string>{"No Progress saved. Nothing to Load"});
  EXPECT_TRUE(h.screens.empty());
  // Set while the screen is already open: the same button now works without a new visit, so the
  // flag has to be looked up at the press and not remembered from opening.
  game::UIManager::isPlayLaterDataAvailable = true;
  h.home->BtnLoadGameClicked();
  EXPECT_EQ(h.starts, std::vector<bool>{true});
  EXPECT_EQ(h.screens, (Screens{{S::HOME, S::GAME}}));
}

TEST(HomeScreen, BestScoreCountsUpAndFillsAgainstTheLeaderboardTop) {
  struct Case {
    int best;
    std::int64_t top;
    float fill;
  };
  // The fill is best divided by top: 120 / 480 = 0.25. A top of 0 must give an empty bar and not a
  // division by zero, and a best of 0 gives an empty bar as well.
  for (const Case c : {Case{120, 480, 0.25f}, Case{120, 0, 0.0f}, Case{0, 300, 0.0f}}) {
    HomeScene h;
    Shared::bestScore = c.best;
    Shared::leaderBoardBestScore = c.top;
    h.Open();
    h.Run(2.0f + 0.7f + 0.4f);  // title wait, panel, half the count
    // std::stoi throws if the label holds no number, so this also requires the count to be showing
    // by 3.1 s.
    const int halfway = std::stoi(h.home->txtBest->text);
    EXPECT_LE(halfway, c.best);
    if (c.best > 0) {
      EXPECT_GT(halfway, 0);
    }
    // At 4.1 s the count must have landed on the exact score, and the score's scale must be back
    // at 1.
    h.Run(1.0f);
    EXPECT_EQ(h.home->txtBest->text, std::to_string(c.best));
    EXPECT_NEAR(h.home->imgBestFill->fillAmount, c.fill, 1e-5f) << c.best << "/" << c.top;
    EXPECT_FLOAT_EQ(h.home->objScore->LocalScale().x, 1);
  }
}

TEST(HomeScreen, PowerQuitsOnASecondTapWithinThreeSeconds) {
  {
    HomeScene h;
    h.Open();
    // Pressed right after opening with no wait, which works because the power button is not
    // subject to the menu freeze.
    h.home->BtnPowerClicked();
    h.Run(0.5f);
    h.home->BtnPowerClicked();
    // A target screen of -1 is how the request to quit appears among the recorded events.
    EXPECT_EQ(h.screens, (Screens{{S::HOME, -1}}));
    // Runs well past the 1.1 s at which the next block sees the hint, so a hint that was merely
    // delayed would be caught.
    h.Run(2.0f);
    EXPECT_TRUE(h.alerts.empty());  // the hint never shows
  }
  {
    HomeScene h;
    h.Open();
    h.home->BtnPowerClicked();
    h.Run(1.1f);
    EXPECT_EQ(h.alerts, std::vector<std::string>{"Tap Twice to Exit"});
    // Now 3.1 s after the tap, just beyond the window for a second one.
    h.Run(2.0f);
    EXPECT_FALSE(h.home->IsExitCommand());
    h.home->BtnPowerClicked();  // disarmed: arms again
    EXPECT_TRUE(h.screens.empty());
  }
  {
    // Leaving home within the 3 s disarms it: a tap on a later visit only arms it again.
    HomeScene h;
    h.Open();
    h.home->BtnPowerClicked();
    h.root->SetActive(false);
    h.Run(4.0f);
    h.Open();
    // Checked before any frame of the new visit has run, so the disarming must come from leaving
    // or reopening the screen and not from a later frame.
    EXPECT_FALSE(h.home->IsExitCommand());
    h.home->BtnPowerClicked();
    EXPECT_TRUE(h.screens.empty());
    h.Run(0.5f);
    h.home->BtnPowerClicked();
    EXPECT_EQ(h.screens, (Screens{{S::HOME, -1}}));
  }
}

TEST(HomeScreen, MuteTogglesAndStoresUnlessAllSoundsAreMutedRemotely) {
  {
    HomeScene h;
    h.settings.SetInt("Mute", 1);
    h.Open();
    h.Run(0.1f);
    EXPECT_TRUE(Shared::isMute);
    EXPECT_EQ(h.home->imgMute->picture, h.home->effectOnlySprite);
    h.home->BtnMuteClicked();
    EXPECT_FALSE(Shared::isMute);
    EXPECT_EQ(h.home->imgMute->picture, h.home->fullSoundSprite);
    // The default of -1 tells a stored 0 apart from a value that was never written.
    EXPECT_EQ(h.settings.GetInt("Mute", -1), 0);
  }
  {
    HomeScene h;
    Config::muteAllSounds = true;
    h.Open();
    h.Run(0.1f);
    EXPECT_TRUE(Shared::isMute);
    EXPECT_FALSE(h.home->imgMute->Enabled());
    // Two taps are needed: a plain toggle would be back at muted after the second, so the state is
    // checked after each one.
    for (int tap = 0; tap < 2; ++tap) {
      h.home->BtnMuteClicked();
      EXPECT_TRUE(Shared::isMute);
      EXPECT_TRUE(h.home->imgMute->picture.empty());
      EXPECT_EQ(h.settings.GetInt("Mute", -1), 1);
    }
  }
}

TEST(HomeScreen, ThePlusButtonTellsOfNewsAndUpdates) {
  struct Case {
    bool announcement;
    std::string lastSeen;
    int newVersion;
    // Also the index into the colors array below, so the order there must match these numbers.
    int expected;  // 0 normal, 1 new configuration, 2 update
  };
  const Case cases[] = {
      {true, "", 0, 1},
      {true, "Default0.1", 0, 0},   // already seen
      {false, "", 0, 0},            // nothing to see
      {true, "", 6, 2},             // an update outranks news
      {false, "Default0.1", 5, 0},  // the version this app already is
  };
  for (const Case& c : cases) {
    HomeScene h;
    Config::isAnnouncementDataAvailable = c.announcement;
    Config::appNewVersionCode = c.newVersion;
    // An empty lastSeen leaves the key unwritten, which stands for a player who has not seen any
    // configuration yet.
    if (!c.lastSeen.empty()) h.settings.SetString("LastSeenConfigVersion", c.lastSeen);
    h.Open();
    h.Run(0.1f);
    const engine::Color colors[] = {h.home->btnPlusColorNormal, h.home->btnPlusColorWhileNewConfig,
                                    h.home->btnPlusColorWhileUpdate};
    EXPECT_EQ(h.home->imgBtnPlus->color, colors[c.expected]) << c.announcement << c.lastSeen << c.newVersion;
    // Opening the home screen only colors the button; it must not mark the news as seen.
    EXPECT_EQ(h.home->LastSeenConfigVersion(), c.lastSeen);
  }
}

TEST(HomeScreen, AForcedUpdateSendsThePlayerToThePlusScreen) {
  HomeScene h;
  Config::forceUpdateAppVersionCode = 6;
  h.Open();
  // No frame has run yet, so the screen has to send the player on and switch itself off while it
  // is being activated.
  EXPECT_FALSE(h.root->ActiveSelf());
  EXPECT_EQ(h.screens, (Screens{{S::HOME, S::PLUS}}));
}

TEST(HomeScreen, FirstFrameOpensTheGameAndRemindsOfANewVersionOnce) {
  HomeScene h;
  Config::appNewVersionCode = 6;
  h.Open();
  // Stops at 4.9 s and then goes on to 5.1 s, bracketing a reminder due about 5 s after opening.
  h.Run(4.9f);
  EXPECT_EQ(h.opened, 1);
  EXPECT_TRUE(h.alerts.empty());
  h.Run(0.2f);
  EXPECT_EQ(h.alerts, std::vector<std::string>{"New version Available. Press '<b> + </b>' to know more"});
  h.root->SetActive(false);
  h.Open();
  // The second visit lasts longer than the reminder's delay, so a repeat would have had time to
  // appear.
  h.Run(6.0f);
  EXPECT_EQ(h.opened, 1);
  EXPECT_EQ(h.alerts.size(), 1u);
}

TEST(HomeScreen, ASavedGameIsAnnouncedAfterTheTitleAndHiddenOnLeaving) {
  HomeScene h;
  Shared::isPlayLaterAvailable = true;
  Shared::playLaterScore = 340;
  Shared::playLaterArea = 3;
  h.Open();
  h.Run(1.9f);
  EXPECT_FALSE(h.home->objProgressAvail->GetGameObject().ActiveSelf());
  // At 3.4 s the title wait is over and the panel has finished growing, so its final position and
  // size can be compared.
  h.Run(1.5f);
  const engine::RectTransform& panel = *h.home->objProgressAvail;
  EXPECT_TRUE(panel.GetGameObject().ActiveSelf());
  EXPECT_NEAR(panel.anchoredPosition.x, 50, 1e-4f);
  EXPECT_NEAR(panel.anchoredPosition.y, 50, 1e-3f);
  EXPECT_NEAR(panel.sizeDelta.x, 200, 1e-3f);
  EXPECT_NEAR(panel.sizeDelta.y, 80, 1e-3f);
  EXPECT_EQ(h.home->txtProgressContent->text,
            "<b>Progress Available.</b>\nScore : <b>340</b>\nArea : <b>3</b>");
  h.root->SetActive(false);
  // ActiveSelf is the panel's own flag, which hiding the parent does not change. The screen must
  // switch the panel off itself, or it would show at once on the next visit.
  EXPECT_FALSE(panel.GetGameObject().ActiveSelf());
}

TEST(HomeScreen, TheLayoutFileHoldsEveryPartAndItsButtonsWork) {
  HomeScene h(false);
  const engine::LayoutResult layout = h.LoadLayoutFile();
  ASSERT_NE(layout.root, nullptr) << layout.error;
  game::HomeScreenScript& home = *h.home;
  home.BindLayout(*layout.root);
  // The parts have different types, so they are compared as plain pointers. The list includes some
  // that HomeScene does not make in code: txtSubH2 to txtSubH5, btnPower and btnSound.
  const void* parts[] = {home.txtBest,  home.imgBestFill, home.objProgressAvail, home.txtProgressContent,
                         home.imgMute,  home.objScore,    home.txtSubH1,         home.txtSubH2,
                         home.txtSubH3, home.txtSubH4,    home.txtSubH5,         home.txtSubH6,
                         home.btnPower, home.btnSound,    home.btnPlus,          home.imgBtnPlus};
  for (std::size_t i = 0; i < std::size(parts); ++i) EXPECT_NE(parts[i], nullptr) << "part " << i;

  h.Open();
  EXPECT_EQ(engine::FindClickableButton(h.scene, "BtnStartGameClicked"), nullptr);  // not grown in yet
  // Long enough both for the buttons to grow in and for the 2 s freeze to end.
  h.Run(2.5f);
  const std::pair<const char*, int> buttons[] = {
      {"BtnWorldsClicked", S::WORLDS},   {"BtnAchievementsClicked", S::ACHIEVEMENTS},
      {"BtnQualityClicked", S::QUALITY}, {"BtnAboutClicked", S::ABOUT},
      {"BtnPlusClicked", S::PLUS},       {"BtnStartGameClicked", S::GAME}};
  Screens expected;
  // No UIManager component runs in this scene to act on the recorded events, so home stays shown
  // and one visit can press all six buttons in turn.
  for (const auto& [handler, screen] : buttons) {
    engine::Button* button = engine::FindClickableButton(h.scene, handler);
    ASSERT_NE(button, nullptr) << handler;
    EXPECT_TRUE(button->Click()) << handler;
    expected.emplace_back(S::HOME, screen);
  }
  EXPECT_EQ(h.screens, expected);
  ASSERT_NE(engine::FindClickableButton(h.scene, "BtnLoadGameClicked"), nullptr);
  engine::FindClickableButton(h.scene, "BtnLoadGameClicked")->Click();
  engine::FindClickableButton(h.scene, "BtnMuteClicked")->Click();
  EXPECT_TRUE(Shared::isMute);
  // Both presses fall in the same frame, well inside the 3 s window, so the second one quits.
  engine::FindClickableButton(h.scene, "BtnPowerClicked")->Click();
  engine::FindClickableButton(h.scene, "BtnPowerClicked")->Click();
  EXPECT_EQ(h.screens.back(), (std::pair<int, int>{S::HOME, -1}));
}

}  // namespace

namespace {

// The buttons say they are held exactly while their handlers ignore them: the six menu
// entries for the first 2 s of a visit, the round buttons never.
TEST(HomeScreen, TheMenuButtonsAreHeldWhileFrozenAndTheRoundOnesNever) {
  HomeScene h(false);
  const engine::LayoutResult layout = h.LoadLayoutFile();
  ASSERT_NE(layout.root, nullptr) << layout.error;
  h.home->BindLayout(*layout.root);
  const std::pair<const char*, bool> buttons[] = {
      {"BtnStartGameClicked", true},    {"BtnLoadGameClicked", true}, {"BtnWorldsClicked", true},
      {"BtnAchievementsClicked", true}, {"BtnQualityClicked", true},  {"BtnAboutClicked", true},
      {"BtnPowerClicked", false},       {"BtnMuteClicked", false},    {"BtnPlusClicked", false}};
  // The second visit checks that the freeze starts afresh each time the screen opens.
  for (int visit = 0; visit < 2; ++visit) {
    h.Open();
    h.Run(1.9f);  // every button has grown in by now, and the menu is still frozen
    for (const auto& [handler, frozen] : buttons) {
      engine::Button* button = engine::FindClickableButton(h.scene, handler);
      ASSERT_NE(button, nullptr) << handler;
      EXPECT_EQ(button->IsHeld(), frozen) << handler << ", visit " << visit;
      // Together with the check above, this requires IsFreezeUI() to be true now, tying what the
      // buttons show to the flag the script reports.
      EXPECT_EQ(button->IsHeld(), frozen && h.home->IsFreezeUI()) << handler;
    }
    // Reaches 2.2 s, just past the freeze, when no button may still be held.
    h.Run(0.3f);
    for (const auto& [handler, frozen] : buttons)
      EXPECT_FALSE(engine::FindClickableButton(h.scene, handler)->IsHeld()) << handler << " after the freeze";
    h.root->SetActive(false);
  }
}

}  // namespace
