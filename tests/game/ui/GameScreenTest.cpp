/*
 * Runs the in-game overlay screen against a small scene with real event buses, tweens and
 * settings, and checks its buttons, entry animation, pause, save offer, radar frame, frame rate
 * and screenshots. GameScreenScene builds the scene closed; a test adjusts the static switches,
 * calls Open(), advances fixed frames with Run() and reads back object state, recorded events and
 * analytics lines. Most waits are chosen to land just before or after a moment in an animation or
 * timer, so a change of timing in the screen shows up here. One test loads the game's own layout
 * file instead and checks that the screen and the HUD widgets find their parts in it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../../support/RecordingAnalytics.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/platform/Settings.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiButtons.h"
#include "engine/ui/UiLayout.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsScore.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/presentation/ComboScoreTextScript.h"
#include "game/presentation/HealthFillScript.h"
#include "game/presentation/LevelNameScript.h"
#include "game/presentation/ScoreFillScript.h"
#include "game/presentation/UpdateTimerBar.h"
#include "game/services/AnalyticsClient.h"
#include "game/services/ConfigStates.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/ui/GameScreenScript.h"

namespace {

// One simulated frame, 50 to the second. The waits in these tests are turned into whole numbers of
// such frames.
constexpr float kFrame = 0.02f;

// The objects the screen drives, named as it expects them, in the nesting of the
// game overlay: icons inside their buttons, the radar picture inside its frame.
constexpr const char* kLayout = R"(
root = "GameScreen"
[nodes.GameScreen]
children = ["objPaused", "btnPauseObj", "btnResumeObj", "btnHomeObj", "btnSaveObj", "imgSound", "btnScreenShot",
            "imgTopDownBG", "imgTopDown", "objControlInfo", "objScore", "objHealth"]
[nodes.objPaused]
active = false
image = { raycast = false }
[nodes.btnPauseObj]
children = ["imgPause"]
[nodes.imgPause]
image = {}
button = "BtnPauseClicked"
[nodes.btnResumeObj]
active = false
image = {}
button = "BtnResumeClicked"
[nodes.btnHomeObj]
children = ["imgHome"]
[nodes.imgHome]
image = {}
button = "btnHomeClicked"
[nodes.btnSaveObj]
children = ["btnSaveGame"]
[nodes.btnSaveGame]
image = {}
button = "BtnSaveClicked"
[nodes.imgSound]
image = { raycast = false }
children = ["imgMute"]
[nodes.imgMute]
image = {}
button = "BtnMuteClicked"
[nodes.btnScreenShot]
image = {}
button = "btnTakeScreenShotClicked"
[nodes.imgTopDownBG]
image = {}
[nodes.imgTopDown]
children = ["imgRadarOutline"]
[nodes.imgRadarOutline]
size = [10, 10]
image = {}
children = ["imgRadarCamObj"]
[nodes.imgRadarCamObj]
image = {}
[nodes.objControlInfo]
label = { text = "Swipe" }
[nodes.objScore]
[nodes.objHealth]
)";

using test_support::RecordingAnalytics;

// A game scene reduced to what the game screen needs: buses, tweens, stored settings,
// an analytics client and the screen's objects on a canvas, inactive until Open().
class GameScreenScene {
 public:
  GameScreenScene() {
    // Switches and values are static and outlive a scene, so they are reset here and again in the
    // destructor. A test that changes one has to do so after building its scene, or the reset
    // undoes it.
    game::ConfigStates::ResetToInitialValues();
    Values::ResetToInitialValues();
    // Expected results come back to these numbers: grid width 8 gives a radar frame 185 wide, area
    // 1 appears in "ShowLevelName 1 area", and best level 7 in the save event's "max_level : 7".
    Values::currentGridX = 8;
    Values::currentArea = 1;
    Values::bestLevel = 7;
    Values::totalFPSofAllAreas = 0;
    Logger::SetClient(&analytics);
    scene.Attach(tweens);
    scene.Provide(settings);
    bus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
    ui = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    ui->RegisterListener<game::ShowLevelName>(this, nullptr, [this](const game::ShowLevelName& r) {
      heard.push_back("ShowLevelName " + std::to_string(r.level) + (r.isLevelName ? " area" : " title"));
    });
    ui->RegisterListener<game::GoToHome>(this, nullptr, [this](const game::GoToHome& r) {
      heard.push_back("GoToHome " + std::to_string(r.comingFrom) + " " + std::to_string(r.ignoreModule));
    });
    bus->RegisterListener<game::SaveCurrentProgress>(
        this, nullptr, [this](const game::SaveCurrentProgress&) { heard.push_back("SaveCurrentProgress"); });
    engine::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    // Created inactive, so that the script can be added and bound to its objects without the
    // screen opening halfway through. The screen itself is then switched off before this holder is
    // switched on, which leaves Open() as the one step that starts it.
    engine::GameObject& holder = scene.CreateObject("Screens", &canvas, false);
    const engine::LayoutResult layout = engine::LoadLayoutFromText(scene, kLayout, "test layout", &holder);
    // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
    // cannot be used in a constructor.
    EXPECT_EQ(layout.error, "");
    root = layout.root;
    screen = &root->AddComponent<game::GameScreenScript>();
    screen->BindLayout(*root);
    // Seconds of game time for which saving is offered; the save timer tests count against this.
    screen->saveOptionAvailability = 5;
    root->SetActive(false);
    holder.SetActive(true);
  }
  ~GameScreenScene() {
    Logger::SetClient(nullptr);
    game::ConfigStates::ResetToInitialValues();
    Values::ResetToInitialValues();
    scene.GetTime().SetTimeScale(1);
  }

  void Open() { root->SetActive(true); }
  void Run(float seconds) {
    // Rounded to the nearest frame count: a plain cast could turn a quotient such as 29.999 into
    // 29 and lose a frame, enough to miss a moment that a test aims at.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) scene.RunFrame(kFrame);
  }
  // Looks the button up the way a player would reach it, so pressing a hidden one is a failure.
  // The ASSERT leaves only this function; the calling test carries on after it.
  void Press(const char* handler) {
    engine::Button* button = engine::FindClickableButton(scene, handler);
    ASSERT_NE(button, nullptr) << handler << " is not clickable";
    button->Click();
  }
  // Reads the object's own switch, not whether its parents are shown as well.
  [[nodiscard]] bool Active(const char* name) const { return root->FindChild(name)->ActiveSelf(); }
  [[nodiscard]] float Scale(const char* name) const {
    return root->FindChild(name)->GetTransform().LocalScale().x;
  }
  [[nodiscard]] engine::Vec2 RadarFrameSize() const {
    return root->FindChild("imgRadarOutline")->GetComponent<engine::RectTransform>()->sizeDelta;
  }

  using Values = game::UiUpdatedStaticValues;
  using Logger = game::Constants::MyFireBaseLogger;
  RecordingAnalytics analytics;
  std::vector<std::string> heard;  // before the scene: closing screens still report into it
  engine::Tweens tweens;           // services before the scene: components use them until it is gone
  engine::Settings settings;
  engine::Scene scene;
  game::EventManager* bus = nullptr;
  game::UIEventManager* ui = nullptr;
  engine::GameObject* root = nullptr;
  game::GameScreenScript* screen = nullptr;
};

TEST(GameScreenScript, OpeningFollowsTheRemoteSwitchesAndTheStoredMute) {
  struct Case {
    const char* what;
    bool disableScreenshotSharing, disableSaveProgressOption, muteAllSounds, isMute;
    bool screenshotShown, saveShown, toggleShown;
    const char* picture;
    int storedMute;  // -1: not written
  };
  // The last row differs from a player's own mute: the toggle is taken away and the mute is
  // written to the settings, while the other rows leave the stored value alone.
  const Case cases[] = {
      {"everything on", false, false, false, false, true, true, true, "full", -1},
      {"muted by the player", false, false, false, true, true, true, true, "effects", -1},
      {"screenshots off", true, false, false, false, false, true, true, "full", -1},
      {"saving off", false, true, false, false, true, false, true, "full", -1},
      {"all sounds off", false, false, true, false, true, true, false, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameScreenScene s;
    // Set after the scene's reset and before Open(), because opening is when the screen applies
    // them.
    game::ConfigStates::disableScreenshotSharing = c.disableScreenshotSharing;
    game::ConfigStates::disableSaveProgressOption = c.disableSaveProgressOption;
    game::ConfigStates::muteAllSounds = c.muteAllSounds;
    game::UiUpdatedStaticValues::isMute = c.isMute;
    s.screen->fullSoundSprite = "full";
    s.screen->effectOnlySprite = "effects";
    game::UiUpdatedStaticValues::currentArea = 3;
    s.Open();
    EXPECT_EQ(s.Active("btnScreenShot"), c.screenshotShown);
    EXPECT_EQ(s.Active("btnSaveObj"), c.saveShown);
    EXPECT_EQ(s.Active("imgMute"), c.toggleShown);
    EXPECT_EQ(s.screen->imgMute->picture, c.picture);
    // The fallback of -1 tells a value that was not written apart from a stored 0, which means
    // sound on.
    EXPECT_EQ(s.settings.GetInt(game::Constants::Keys::MUTE, -1), c.storedMute);
    EXPECT_EQ(game::UiUpdatedStaticValues::isMute, c.isMute || c.muteAllSounds);
    EXPECT_EQ(s.heard, std::vector<std::string>{"ShowLevelName 3 area"});
    s.Run(0.6f);
    EXPECT_EQ(s.RadarFrameSize().x, 185.0f) << "sized for the grid built last, width 8";
  }
}

TEST(GameScreenScript, RadarFrameWidthFollowsTheGridWidth) {
  // The widths are fixed per grid rather than a steady slope: 12 gives 262 and 16 gives 342, yet
  // 14 and 0 both get 222, the width for 10. The height stays 270 throughout.
  const std::pair<int, float> cases[] = {{6, 145},  {8, 185},  {10, 222}, {12, 262}, {14, 222},
                                         {16, 342}, {18, 380}, {20, 420}, {0, 222}};
  GameScreenScene s;
  s.Open();
  for (const auto& [gridX, width] : cases) {
    SCOPED_TRACE("grid " + std::to_string(gridX));
    s.bus->FireEvent(game::PlatFormType{.platFormTypeGridX = gridX});
    s.Run(0.6f);
    EXPECT_EQ(s.RadarFrameSize().x, width);
    EXPECT_EQ(s.RadarFrameSize().y, 270.0f);
  }
}

TEST(GameScreenScript, WhileClosedAGridChangeOnlyRemembersTheWidthAndAHitDoesNothing) {
  GameScreenScene s;
  s.Open();
  s.Run(2.2f);
  s.root->SetActive(false);
  s.heard.clear();
  s.bus->FireEvent(game::PlatFormType{.platFormTypeGridX = 16});
  s.bus->FireEvent(game::EnemyHit{});
  // Longer than the five-second save offer, so a timer that survived closing would have hidden the
  // save button by now.
  s.Run(6.0f);
  // The new width is remembered, but the frame keeps the 185 it had for width 8.
  EXPECT_EQ(s.screen->GridX(), 16);
  EXPECT_TRUE(s.heard.empty());
  EXPECT_EQ(s.RadarFrameSize().x, 185.0f);
  EXPECT_EQ(s.Scale("imgPause"), 1.0f);
  EXPECT_TRUE(s.Active("btnSaveObj")) << "no save timer ran";
}

TEST(GameScreenScript, PauseAndResumeSwapTheControlsAndTheTimeScale) {
  GameScreenScene s;
  s.Open();
  s.Run(1.2f);  // the entry has grown the buttons
  // Hidden by a pause and brought back by a resume. The save button is left out because a pause
  // ends its offer for good, until the grid changes.
  const char* shownWhileRunning[] = {"btnPauseObj", "imgMute", "imgRadarCamObj", "imgRadarOutline",
                                     "btnHomeObj"};
  s.Press("BtnPauseClicked");
  for (const char* name : shownWhileRunning) EXPECT_FALSE(s.Active(name)) << name;
  EXPECT_TRUE(s.Active("btnResumeObj"));
  EXPECT_FALSE(s.Active("btnSaveObj"));
  // A time scale of 0 stops game time while frames go on running, so buttons still answer but
  // timers counted in game time stand still.
  EXPECT_EQ(s.scene.GetTime().TimeScale(), 0.0f);
  s.Run(0.2f);
  s.Press("BtnResumeClicked");
  for (const char* name : shownWhileRunning) EXPECT_TRUE(s.Active(name)) << name;
  EXPECT_FALSE(s.Active("btnResumeObj"));
  EXPECT_FALSE(s.Active("btnSaveObj")) << "the save offer does not come back with a resume";
  EXPECT_EQ(s.scene.GetTime().TimeScale(), 1.0f);
}

// Paused, the world is dimmed under the controls; the sound toggle's disc is shown only
// with a toggle that shows a picture, so no empty slot is left in the row.
TEST(GameScreenScript, PauseDimsTheWorldAndTheSoundDiscGoesWithItsToggle) {
  struct Case {
    bool muteAllSounds;
    bool discWhileRunning;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.muteAllSounds ? "every sound off remotely" : "sound available");
    GameScreenScene s;
    game::ConfigStates::muteAllSounds = c.muteAllSounds;
    // Reads whether the image draws, not whether the object is active: the toggle is a child of
    // this disc, and switching the whole object off would take the toggle along.
    const auto disc = [&] { return s.root->FindChild("imgSound")->GetComponent<engine::Image>()->Enabled(); };
    // A toggle without a picture is made invisible through its alpha, so being active does not
    // mean that it can be seen.
    const auto iconShows = [&] { return s.screen->imgMute->color.a > 0; };
    s.Open();
    s.Run(1.2f);
    EXPECT_FALSE(s.Active("objPaused"));
    EXPECT_EQ(disc(), c.discWhileRunning);
    s.Press("BtnPauseClicked");
    EXPECT_TRUE(s.Active("objPaused"));
    EXPECT_FALSE(disc());
    s.Press("BtnResumeClicked");
    EXPECT_FALSE(s.Active("objPaused"));
    // After a resume the blank toggle is back (it still takes a press) but draws nothing.
    EXPECT_EQ(disc(), c.discWhileRunning);
    EXPECT_EQ(iconShows(), c.discWhileRunning);
  }
}

TEST(GameScreenScript, SaveOfferEndsOnItsGameTimeTimerAndComesBackWithAGridChange) {
  GameScreenScene s;  // offered for 5 s
  s.Open();
  s.Run(2.0f);
  s.Press("BtnPauseClicked");
  s.Run(10.0f);  // paused: the timer stands still
  s.Press("BtnResumeClicked");
  EXPECT_FALSE(s.Active("btnSaveObj"));
  s.bus->FireEvent(game::PlatFormType{.platFormTypeGridX = 10});
  EXPECT_TRUE(s.Active("btnSaveObj"));
  // Two seconds before the pause and 2.9 after it make 4.9 s of game time, just inside the offer.
  // The ten paused seconds count for nothing, and the grid change brought the button back without
  // restarting the clock.
  s.Run(2.9f);
  EXPECT_TRUE(s.Active("btnSaveObj"));
  s.Run(0.2f);  // 5 s of game time since opening: the first timer hides the new offer
  EXPECT_FALSE(s.Active("btnSaveObj"));
}

TEST(GameScreenScript, EachSavePressSendsARequestAndTheButtonShrinksAway) {
  GameScreenScene s;
  s.Open();
  s.Run(2.2f);
  s.Press("BtnSaveClicked");
  // 0.2 s into its shrinking the button still takes a press, and the second press must send a
  // request of its own.
  s.Run(0.2f);
  s.Press("BtnSaveClicked");
  EXPECT_EQ(s.heard,
            (std::vector<std::string>{"ShowLevelName 1 area", "SaveCurrentProgress", "SaveCurrentProgress"}));
  const std::string event = "save_game | save_game_clicked | max_level : 7";
  EXPECT_EQ(s.analytics.Lines(), (std::vector<std::string>{event, event}));
  // 0.8 s after the first press the shrinking is over and the button is switched off.
  s.Run(0.6f);
  EXPECT_FALSE(s.Active("btnSaveObj"));

  GameScreenScene off;
  // Building the second scene reset the switches, so this has to come after it. The logger now
  // reports to this scene's analytics as well.
  game::ConfigStates::disableSaveProgressOption = true;
  off.Open();
  // Called directly, since the button is not on show and Press() would not find it. The handler
  // has to check the switch itself.
  off.screen->BtnSaveClicked();
  EXPECT_EQ(off.heard, std::vector<std::string>{"ShowLevelName 1 area"});
  EXPECT_TRUE(off.analytics.Lines().empty());
}

TEST(GameScreenScript, HomeGoesStraightHome) {
  GameScreenScene s;
  s.Open();
  s.Run(1.2f);
  s.Press("btnHomeClicked");
  // Only the last entry counts, because opening has already recorded a ShowLevelName. The two
  // zeros are `comingFrom` and `ignoreModule`.
  EXPECT_EQ(s.heard.back(), "GoToHome 0 0");
}

TEST(GameScreenScript, SoundToggleFlipsMuteStoresItAndReports) {
  GameScreenScene s;
  s.screen->fullSoundSprite = "full";
  s.screen->effectOnlySprite = "effects";
  s.Open();
  s.Run(1.2f);
  s.Press("BtnMuteClicked");
  EXPECT_TRUE(game::UiUpdatedStaticValues::isMute);
  EXPECT_EQ(s.screen->imgMute->picture, "effects");
  EXPECT_EQ(s.settings.GetInt(game::Constants::Keys::MUTE, -1), 1);
  s.Press("BtnMuteClicked");
  EXPECT_FALSE(game::UiUpdatedStaticValues::isMute);
  EXPECT_EQ(s.screen->imgMute->picture, "full");
  // Unmuting stores an explicit 0 rather than removing the entry; the fallback of -1 would show if
  // it were gone.
  EXPECT_EQ(s.settings.GetInt(game::Constants::Keys::MUTE, -1), 0);
  EXPECT_EQ(s.analytics.Lines(), (std::vector<std::string>{"sound_mute | mute_clicked | status : muted",
                                                           "sound_mute | mute_clicked | status : un_muted"}));
}

TEST(GameScreenScript, WithAllSoundsOffTheToggleReturnsBlankAfterAPauseAndStaysMuted) {
  GameScreenScene s;
  game::ConfigStates::muteAllSounds = true;
  s.Open();
  s.Run(1.2f);
  s.Press("BtnPauseClicked");
  s.Press("BtnResumeClicked");
  // Opening had hidden the toggle, but a resume switches on everything a pause hides, so it comes
  // back, blank.
  EXPECT_TRUE(s.Active("imgMute"));
  EXPECT_EQ(s.screen->imgMute->picture, "");
  // Plants a stored "not muted", so that the 1 read after the press can only have been written by
  // that press. With all sounds off a press mutes again instead of flipping, and is not logged.
  s.settings.SetInt(game::Constants::Keys::MUTE, 0);
  s.Press("BtnMuteClicked");
  EXPECT_EQ(s.settings.GetInt(game::Constants::Keys::MUTE, -1), 1);
  EXPECT_TRUE(game::UiUpdatedStaticValues::isMute);
  EXPECT_EQ(s.screen->imgMute->picture, "");
  EXPECT_TRUE(s.analytics.Lines().empty());
}

TEST(GameScreenScript, AHitHidesThreeButtonsForTwoSeconds) {
  GameScreenScene s;
  s.Open();
  // By 2.2 s the entry has brought the buttons to full size, so the zero scale checked next is due
  // to the hit and not to an unfinished entry.
  s.Run(2.2f);
  s.bus->FireEvent(game::EnemyHit{});
  for (const char* name : {"imgPause", "imgSound", "imgHome"}) EXPECT_EQ(s.Scale(name), 0.0f) << name;
  EXPECT_EQ(s.Scale("btnSaveGame"), 1.0f);
  s.Run(1.9f);
  EXPECT_EQ(s.Scale("imgPause"), 0.0f);
  // 2.4 s after the hit: the two hidden seconds are over and the buttons have grown back
  // completely.
  s.Run(0.5f);
  for (const char* name : {"imgPause", "imgSound", "imgHome"}) EXPECT_EQ(s.Scale(name), 1.0f) << name;
}

TEST(GameScreenScript, EntryGrowsTheRadarThenTheButtons) {
  GameScreenScene s;
  s.Open();
  for (const char* name :
       {"imgTopDown", "imgTopDownBG", "imgPause", "imgSound", "imgHome", "btnSaveGame", "objControlInfo"})
    EXPECT_EQ(s.Scale(name), 0.0f) << name;
  // The steps overlap in time but finish in turn: the radar is full by 0.56 s, its background by
  // 1.06 s, and the buttons and the hint by 2.26 s. The checks for "less than 1" prove that the
  // later parts do not finish together with the earlier ones.
  s.Run(0.56f);
  EXPECT_EQ(s.Scale("imgTopDown"), 1.0f);
  EXPECT_LT(s.Scale("imgTopDownBG"), 1.0f);
  s.Run(0.5f);
  EXPECT_EQ(s.Scale("imgTopDownBG"), 1.0f);
  EXPECT_LT(s.Scale("imgPause"), 1.0f);
  s.Run(1.2f);
  for (const char* name : {"imgPause", "imgSound", "imgHome", "btnSaveGame", "objControlInfo"})
    EXPECT_EQ(s.Scale(name), 1.0f) << name;
  EXPECT_EQ(s.Scale("objScore"), 1.0f) << "the bars are not animated on opening";
}

TEST(GameScreenScript, CompletedAreaCollapsesTheOverlayAndRegrowsItAndSamplesTheFrameRate) {
  GameScreenScene s;
  s.Open();
  // The first level of a run is the exception: it adds no frame rate sample and leaves the hint in
  // place. The second, below, does both.
  s.bus->FireEvent(game::UpdateLevel{.level = 1});
  s.Run(2.4f);
  EXPECT_TRUE(s.Active("objControlInfo")) << "the run's first area keeps the hint";
  EXPECT_EQ(game::UiUpdatedStaticValues::totalFPSofAllAreas, 0);

  // Starts from 100 instead of 0, so the check shows that the sample is added to the total and
  // does not replace it.
  game::UiUpdatedStaticValues::totalFPSofAllAreas = 100;
  const int fps = s.screen->CurrentFPS();
  // Frames of 0.02 s make 50 a second, but the smoothed time may lie slightly above that and cut
  // the whole number down to 49.
  EXPECT_GE(fps, 49);
  EXPECT_LE(fps, 50);
  s.bus->FireEvent(game::UpdateLevel{.level = 2});
  EXPECT_EQ(game::UiUpdatedStaticValues::totalFPSofAllAreas, 100 + fps);
  EXPECT_FALSE(s.Active("objControlInfo"));

  const char* overlay[] = {"imgTopDown", "imgTopDownBG", "imgPause", "imgSound",
                           "imgHome",    "btnSaveGame",  "objScore", "objHealth"};
  struct Checkpoint {
    float at;  // since the area was completed
    // Objects that must be back at full size by this moment; the rest of the overlay must still be
    // below half size.
    std::vector<const char*> grown;
  };
  // The overlay first collapses completely, then the score and health bars return, then the radar
  // with its background, and the buttons last.
  const Checkpoint checkpoints[] = {
      {0.66f, {}},
      {4.86f, {"objScore", "objHealth"}},
      {5.86f, {"objScore", "objHealth", "imgTopDown", "imgTopDownBG"}},
      {7.0f,
       {"objScore", "objHealth", "imgTopDown", "imgTopDownBG", "imgPause", "imgSound", "imgHome",
        "btnSaveGame"}},
  };
  float now = 0;
  for (const Checkpoint& point : checkpoints) {
    // Checkpoints count from the completed area, so only the difference is run: from 0.66 to 4.86
    // s that is 4.2 s, or 210 frames.
    s.Run(point.at - now);
    now = point.at;
    for (const char* name : overlay) {
      // The string_view makes the search compare the text of the names; two plain char pointers
      // would be compared by address.
      const bool grown =
          std::find(point.grown.begin(), point.grown.end(), std::string_view(name)) != point.grown.end();
      if (grown)
        EXPECT_EQ(s.Scale(name), 1.0f) << name << " at " << point.at;
      else
        EXPECT_LT(s.Scale(name), 0.5f) << name << " at " << point.at;
    }
  }
}

TEST(GameScreenScript, FrameRateSmoothsRealFrameTimeAndRunsOnWhilePaused) {
  GameScreenScene s;
  s.Open();
  // Enough frames for the smoothed time to settle at 0.05 s, which is 20 a second.
  for (int i = 0; i < 60; ++i) s.scene.RunFrame(0.05f);
  EXPECT_EQ(s.screen->CurrentFPS(), 20);
  s.Press("BtnPauseClicked");
  for (int i = 0; i < 30; ++i) s.scene.RunFrame(0.025f);
  // The value matches a smoothed time that closes a tenth of the gap each frame: after 30 frames
  // about 4% of the 0.025 s gap is left, giving 0.026 s and thus 38. The frames run while paused,
  // so the count must use real time; scaled time would be zero.
  EXPECT_EQ(s.screen->CurrentFPS(), 38) << "0.025 s plus a tenth of the old gap left after 30 frames";
}

TEST(GameScreenScript, TheGameLayoutServesTheScreenAndEveryHudWidget) {
  engine::Scene scene;
  engine::GameObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<engine::Canvas>();
  // The game's own layout file, so a part renamed or removed there fails here.
  const engine::LayoutResult layout = engine::LoadLayout(scene, FH_SOURCE_DIR "/data/ui/game.toml", &canvas);
  ASSERT_EQ(layout.error, "");
  engine::GameObject& overlay = *layout.root;
  // Reports a missing part and then falls back to the whole overlay, so the references stay valid
  // and one run can list several missing names.
  const auto part = [&overlay](const char* name) -> engine::GameObject& {
    engine::GameObject* object = overlay.FindChild(name);
    EXPECT_NE(object, nullptr) << name;
    return object ? *object : overlay;
  };

  auto& screen = part("GameScreen").AddComponent<game::GameScreenScript>();
  // The screen binds to the whole overlay because its parts are spread over it; the widgets below
  // bind only to their own subtree.
  screen.BindLayout(overlay);
  EXPECT_NE(screen.imgMute, nullptr);
  EXPECT_NE(screen.imgRadarOutline, nullptr);
  for (const auto* object : {screen.imgRadarCamObj, screen.btnPauseObj, screen.btnResumeObj,
                             screen.btnHomeObj, screen.btnSaveObj, screen.objPaused})
    EXPECT_NE(object, nullptr);
  EXPECT_FALSE(screen.objPaused && screen.objPaused->ActiveSelf()) << "the dim waits for a pause";
  EXPECT_TRUE(screen.imgSound && screen.imgSound->GetGameObject().GetComponent<engine::Image>())
      << "the sound toggle's disc";
  for (const auto* transform :
       {screen.imgTopDown, screen.imgTopDownBG, screen.imgPause, screen.imgSound, screen.imgHome,
        screen.btnSaveGame, screen.btnScreenShot, screen.objControlInfo, screen.objScore})
    EXPECT_NE(transform, nullptr);
  EXPECT_NE(screen.objHealth, nullptr);

  auto& score = part("objScore").AddComponent<game::ScoreFillScript>();
  score.BindLayout(part("objScore"));
  EXPECT_TRUE(score.imgScoreFill && score.txtScore);
  auto& health = part("objHealth").AddComponent<game::HealthFillScript>();
  health.BindLayout(part("objHealth"));
  EXPECT_TRUE(health.imgHealthFill && health.txtHealthValue);
  auto& texts = part("ComboTexts").AddComponent<game::ComboScoreTextScript>();
  texts.BindLayout(part("ComboTexts"));
  EXPECT_TRUE(texts.scoreText && texts.score2Text && texts.score3Text && texts.score5Text);
  auto& caption = part("LevelName").AddComponent<game::LevelNameScript>();
  caption.BindLayout(part("LevelName"));
  ASSERT_NE(caption.txtHealthValue, nullptr);
  EXPECT_NE(caption.txtHealthValue, health.txtHealthValue) << "the caption has its own label";
  // No BindLayout call here: the bar must have its fill image as soon as it is added to the
  // object.
  auto& bar = part("timerBar").AddComponent<game::UpdateTimerBar>();
  EXPECT_NE(bar.timerFillImage, nullptr);
}

}  // namespace

namespace {

// Says whether the file "was written", without writing one.
class StubCapture final : public engine::ScreenCapture {
 public:
  explicit StubCapture(bool writes) : writes(writes) {}
  [[nodiscard]] engine::Bitmap CaptureToImage() override { return {}; }
  // The comma counts the call first and then returns `writes`, so a refused capture is counted
  // too.
  bool CaptureToFile(const std::filesystem::path&) override { return ++files, writes; }
  bool writes;
  int files = 0;
};

}  // namespace

TEST(GameScreenScript, ScreenshotButtonCapturesAfterTheFrameUnlessSharingIsOff) {
  for (const bool disabled : {true, false}) {
    SCOPED_TRACE(disabled ? "sharing switched off" : "sharing on");
    GameScreenScene s;
    StubCapture capture(true);
    s.scene.Provide<engine::ScreenCapture>(capture);
    std::vector<std::string> messages;
    s.ui->RegisterListener<game::ShowGameMessage>(
        &s, nullptr, [&messages](const game::ShowGameMessage& r) { messages.push_back(r.messageToDisplay); });
    s.Open();
    s.Run(3.0f);
    // Switched only after opening, so the button is still on show and the handler itself has to
    // refuse.
    game::ConfigStates::disableScreenshotSharing = disabled;
    s.screen->btnTakeScreenShotClicked();
    if (disabled) {
      // One frame is enough for a capture waiting for the frame's end to happen, so silence here
      // means that none was started.
      s.Run(kFrame);
      EXPECT_TRUE(messages.empty());
      EXPECT_TRUE(s.analytics.Lines().empty());
      EXPECT_TRUE(GameScreenScene::Values::screenShotImageURL.empty());
      continue;
    }
    EXPECT_FALSE(s.Active("btnScreenShot")) << "out of the picture";
    EXPECT_TRUE(messages.empty()) << "the capture waits for the end of the frame";
    // Ends the frame: the picture is taken without the button in it, and only then does the button
    // return and the message appear.
    s.Run(kFrame);
    EXPECT_EQ(messages, (std::vector<std::string>{"Screenshot captured"}));
    EXPECT_TRUE(s.Active("btnScreenShot"));
    const std::string file =
        std::filesystem::path(GameScreenScene::Values::screenShotImageURL).filename().string();
    // `rfind` at position 0 tests for a prefix; the rest of the name is left open.
    EXPECT_EQ(file.rfind("screenshot_gameover_", 0), 0u) << file;
    EXPECT_EQ(s.analytics.Lines(),
              (std::vector<std::string>{"screenshot | screenshot_taken | GamePlay and gridX : 8Scr : 0"}));
  }
}

// A capture the machine cannot write (a full disk) is said once, instead of "Screenshot
// captured", and nothing is offered; the button comes back for another try.
TEST(GameScreenScript, AScreenshotThatCannotBeWrittenIsSaidAndOffersNothing) {
  GameScreenScene s;
  StubCapture capture(false);
  s.scene.Provide<engine::ScreenCapture>(capture);
  std::vector<std::string> messages;
  int announced = 0;
  s.ui->RegisterListener<game::ShowGameMessage>(
      &s, nullptr, [&messages](const game::ShowGameMessage& r) { messages.push_back(r.messageToDisplay); });
  // ScreenShotCaptured is the announcement other screens can act on, so a failed write must not
  // send it.
  s.ui->RegisterListener<game::ScreenShotCaptured>(
      &s, nullptr, [&announced](const game::ScreenShotCaptured&) { ++announced; });
  s.Open();
  s.Run(3.0f);
  s.screen->btnTakeScreenShotClicked();
  s.Run(kFrame);
  // Proves that the capture was attempted, and not repeated after the failure.
  EXPECT_EQ(capture.files, 1);
  EXPECT_EQ(messages, (std::vector<std::string>{"The screenshot could not be saved"}));
  EXPECT_EQ(announced, 0);
  EXPECT_TRUE(GameScreenScene::Values::screenShotImageURL.empty());
  EXPECT_TRUE(s.Active("btnScreenShot"));
}
