/*
 * Follows the game over screen from its timed entry to its buttons, then checks its layout and its
 * screenshot sharing. The results of the last run sit in shared static values; the fixture fills
 * them, a test may change them, and activating the screen starts the entry that reads them and
 * uses some of them up. Frames are then run by hand to fixed moments, where scales, number texts,
 * bus records and analytics lines are compared. The overlap test instead loads the layouts
 * directly and measures where things are drawn at several window shapes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../../support/RecordingAnalytics.h"
#include "../../support/TempFolder.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/render/ImageFile.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiButtons.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTextLayout.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/services/AnalyticsClient.h"
#include "game/services/ConfigStates.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/services/ScreenShotManager.h"
#include "game/services/ScreenShotRecorder.h"
#include "game/ui/GameOverScreenSript.h"

namespace {

// The step of every simulated frame; checks placed close to an event, such as 3.96 s and 4.02 s,
// are whole multiples of it.
constexpr float kFrame = 0.02f;
using Values = game::UiUpdatedStaticValues;
using Logger = game::Constants::MyFireBaseLogger;
using test_support::RecordingAnalytics;

// The UI bus, tweens, an analytics client and the screen built from its own layout on
// a canvas, closed until Open(). The last run: score 1234, area 3, 2 hits, best 5000.
class GameOverScene {
 public:
  // Resets the static state first and then sets the run's results, so nothing left by another test
  // shows through.
  GameOverScene() {
    game::ConfigStates::ResetToInitialValues();
    Values::ResetToInitialValues();
    Values::score = 1234;
    Values::currentArea = 3;
    Values::attempts = 2;
    Values::bestScore = 5000;
    Values::isNewBestScoreAchieved = Values::isNewBestAreaAchieved = false;
    Values::totalFPSofAllAreas = 0;
    Logger::SetClient(&analytics);
    scene.Attach(tweens);
    ui = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    ui->RegisterListener<game::NewAchievement>(
        this, nullptr, [this](const game::NewAchievement&) { heard.push_back("NewAchievement"); });
    ui->RegisterListener<game::GoToHome>(this, nullptr, [this](const game::GoToHome& r) {
      heard.push_back("GoToHome " + std::to_string(r.comingFrom) + " " + std::to_string(r.ignoreModule));
    });
    ui->RegisterListener<game::ShowNewScreen>(this, nullptr, [this](const game::ShowNewScreen& r) {
      heard.push_back("ShowNewScreen " + std::to_string(r.currentScreenID) + " -> " +
                      std::to_string(r.newScreenID));
    });
    ui->RegisterListener<game::StartNewGame>(
        this, nullptr, [this](const game::StartNewGame&) { heard.push_back("StartNewGame"); });
    ui->RegisterListener<game::GameOverUIClosed>(
        this, nullptr, [this](const game::GameOverUIClosed&) { heard.push_back("GameOverUIClosed"); });
    engine::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    // The holder is inactive while the layout is loaded and bound, which keeps the screen from
    // starting its entry half built.
    engine::GameObject& holder = scene.CreateObject("Screens", &canvas, false);
    const engine::LayoutResult layout =
        engine::LoadLayout(scene, FH_SOURCE_DIR "/data/ui/gameover.toml", &holder);
    EXPECT_EQ(layout.error, "");
    root = layout.root;
    screen = &root->AddComponent<game::GameOverScreenSript>();
    screen->BindLayout(*root);
    // The screen is switched off before its holder is switched on; the other way round it would
    // open here instead of in Open.
    root->SetActive(false);
    holder.SetActive(true);
  }
  ~GameOverScene() {
    // Detaches the client before the analytics member it points to is destroyed.
    Logger::SetClient(nullptr);
    game::ConfigStates::ResetToInitialValues();
    Values::ResetToInitialValues();
  }

  void Open() { root->SetActive(true); }
  void Run(float seconds) {
    // Rounding to the nearest whole frame keeps differences such as 2.05 - 0.95 from losing a
    // frame to float error.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) scene.RunFrame(kFrame);
  }
  void Press(const char* handler) {
    engine::Button* button = engine::FindClickableButton(scene, handler);
    // ASSERT_NE leaves only this helper, so it prevents the null call but the test itself goes on,
    // marked as failed.
    ASSERT_NE(button, nullptr) << handler << " is not clickable";
    button->Click();
  }
  [[nodiscard]] float Scale(const char* name) const {
    return root->FindChild(name)->GetTransform().LocalScale().x;
  }
  // The four numbers in the order used by the expectations: score, area, hits, best.
  [[nodiscard]] std::vector<std::string> Numbers() const {
    return {screen->scoreText->text, screen->areaText->text, screen->rankText->text,
            screen->bestScoreText->text};
  }

  RecordingAnalytics analytics;
  std::vector<std::string> heard;  // before the scene: closing screens still report into it
  engine::Tweens tweens;           // before the scene: components use it until the scene is gone
  engine::Scene scene;
  game::UIEventManager* ui = nullptr;
  engine::GameObject* root = nullptr;
  game::GameOverScreenSript* screen = nullptr;
};

// Walks the entry through six moments. A number's label is empty until its row's turn, shows
// passing values while it counts, and then holds its final text.
TEST(GameOverScreenSript, EntryGrowsTheRowsInTurnAndCountsEachNumberUp) {
  GameOverScene s;
  s.Open();
  EXPECT_EQ(Values::attempts, 0) << "the hits are taken when the screen opens";
  struct Checkpoint {
    float at;
    std::vector<const char*> grown;
    std::vector<std::string> numbers;  // score, area, hits, best
  };
  // "*": counting, any value.
  const Checkpoint checkpoints[] = {
      {0.95f, {"txtHeading"}, {"", "", "", ""}},
      {2.05f, {"txtHeading", "txtSubH1", "txtSubH2"}, {"*", "*", "*", ""}},
      {2.55f, {"txtHeading", "txtSubH1", "txtSubH2"}, {"1234", "*", "*", ""}},
      {3.55f, {"txtSubH3", "txtSubH4", "txtSubH5", "txtSubH6"}, {"1234", "3", "2", "*"}},
      {4.55f, {"txtSubH7", "txtSubH8", "btn1", "btn2"}, {"1234", "3", "2", "5000"}},
      {5.75f, {"btnHome"}, {"1234", "3", "2", "5000"}},
  };
  const char* notYet[] = {"txtSubH1", "txtSubH3", "txtSubH7", "btn1", "btn2", "btnHome"};
  float now = 0;
  for (const Checkpoint& point : checkpoints) {
    // Run takes a duration, so the distance from the last checkpoint is passed and the list must
    // ascend.
    s.Run(point.at - now);
    now = point.at;
    SCOPED_TRACE("at " + std::to_string(point.at));
    for (const char* name : point.grown) EXPECT_EQ(s.Scale(name), 1.0f) << name;
    // The untouched rows are checked at the first moment alone, since they begin to grow after it.
    if (point.at < 1.0f) {
      for (const char* name : notYet) EXPECT_EQ(s.Scale(name), 0.0f) << name;
    }
    const std::vector<std::string> numbers = s.Numbers();
    for (std::size_t i = 0; i < numbers.size(); ++i)
      if (point.numbers[i] != "*") {
        EXPECT_EQ(numbers[i], point.numbers[i]) << "number " << i;
      }
  }
  EXPECT_EQ(s.Scale("btnNewBest"), 0.0f);
  EXPECT_EQ(s.Scale("btnNewBestArea"), 0.0f);
  EXPECT_TRUE(s.heard.empty()) << "no new best, no NewAchievement";

  // A second showing without a new run counts the hits from the emptied tally.
  s.root->SetActive(false);
  // The first opening took the 2 hits and left the tally at 0, so the third number is now 0 while
  // the others repeat.
  s.Open();
  s.Run(4.6f);
  EXPECT_EQ(s.Numbers(), (std::vector<std::string>{"1234", "3", "0", "5000"}));
}

// Counting from 0 to 0 changes nothing, yet the label must still go from empty to "0".
TEST(GameOverScreenSript, AZeroScoreCountsToZero) {
  GameOverScene s;
  Values::score = 0;
  s.Open();
  s.Run(2.6f);
  EXPECT_EQ(s.screen->scoreText->text, "0");
}

// Tries each badge alone and both together. The announcement comes as a badge starts at 4 s, while
// its flag is cleared later, when it has grown.
TEST(GameOverScreenSript, NewBestBadgesAnnounceAtFourSecondsAndConsumeTheirFlags) {
  struct Case {
    bool newBest, newBestArea;
  };
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::string("best ") + (c.newBest ? "yes" : "no") + ", area " +
                 (c.newBestArea ? "yes" : "no"));
    GameOverScene s;
    Values::isNewBestScoreAchieved = c.newBest;
    Values::isNewBestAreaAchieved = c.newBestArea;
    s.Open();
    // Two frames before 4 s, so nothing may have been announced yet; the next three frames pass
    // it.
    s.Run(3.96f);
    EXPECT_TRUE(s.heard.empty());
    s.Run(0.06f);
    // The two bools add up as integers, giving one announcement for each badge.
    EXPECT_EQ(s.heard.size(), static_cast<std::size_t>(c.newBest + c.newBestArea));
    s.Run(1.0f);
    EXPECT_EQ(s.Scale("btnNewBest"), c.newBest ? 1.0f : 0.0f);
    EXPECT_EQ(s.Scale("btnNewBestArea"), c.newBestArea ? 1.0f : 0.0f);
    EXPECT_FALSE(Values::isNewBestScoreAchieved);
    EXPECT_FALSE(Values::isNewBestAreaAchieved);
  }
}

TEST(GameOverScreenSript, LeavingBeforeABadgeHasGrownKeepsItsFlag) {
  GameOverScene s;
  Values::isNewBestScoreAchieved = Values::isNewBestAreaAchieved = true;
  s.Open();
  // At 4.3 s both badges have been announced but are still growing.
  s.Run(4.3f);
  s.root->SetActive(false);
  // Running on after closing shows that the abandoned growth does not clear the flags later.
  s.Run(1.0f);
  EXPECT_TRUE(Values::isNewBestScoreAchieved);
  EXPECT_TRUE(Values::isNewBestAreaAchieved);
  // Closing the screen adds GameOverUIClosed after the two announcements.
  EXPECT_EQ(s.heard, (std::vector<std::string>{"NewAchievement", "NewAchievement", "GameOverUIClosed"}));
}

// The sum is divided by the areas completed, one fewer than the current area, and the fraction is
// dropped: area 3 with 111 gives 111 / 2 = 55. In area 1 nothing is completed, so there is no
// division and the sum of 77 stays. A sum of 0 gives no report, and a report resets the sum.
TEST(GameOverScreenSript, AverageFrameRateIsReportedOnlyAfterCompletedAreasWithSamples) {
  struct Case {
    int area, sum;
    std::optional<std::string> report;
    int sumAfter;
  };
  const Case cases[] = {
      {1, 0, std::nullopt, 0}, {1, 77, std::nullopt, 77}, {2, 0, std::nullopt, 0},
      {3, 111, "fps : 55", 0}, {2, 58, "fps : 58", 0},    {4, 150, "fps : 50", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("area " + std::to_string(c.area) + ", sum " + std::to_string(c.sum));
    GameOverScene s;
    Values::currentArea = c.area;
    Values::totalFPSofAllAreas = c.sum;
    s.Open();
    std::vector<std::string> expected;
    if (c.report) expected.push_back("average_fps | average_fps | " + *c.report);
    EXPECT_EQ(s.analytics.Lines(), expected);
    EXPECT_EQ(Values::totalFPSofAllAreas, c.sumAfter);
  }
}

TEST(GameOverScreenSript, ButtonsFireTheirRecordsAndReports) {
  GameOverScene s;
  // Halfway between two hundreds, so the 1200 in the achievements report shows the rounding to
  // even.
  Values::score = 1250;
  Values::isNewBestScoreAchieved = true;
  s.Open();
  s.Run(6.0f);  // every button has grown; the badge has consumed its flag
  // The badge cleared the flag during the entry. It is set again so that the True in both reports
  // comes from the value at the moment of the press.
  Values::isNewBestScoreAchieved = true;

  s.Press("btnNewGameClicked");
  s.Press("btnHomeClicked");
  s.Press("BtnAchievementsClicked");
  // A new game fires two records, StartNewGame and then GoToHome; the last number of GoToHome
  // tells it from the home button's.
  EXPECT_EQ(s.heard, (std::vector<std::string>{"NewAchievement", "StartNewGame", "GoToHome 8 0",
                                               "GoToHome 8 101", "ShowNewScreen 8 -> 3"}));
  // Two lines for three presses: starting a new game sends no report.
  EXPECT_EQ(
      s.analytics.Lines(),
      (std::vector<std::string>{
          "gameover | gameover_to_home_clicked | from : Game over and new score : True New Area : False",
          "gameover | gameover_to_achievements_clicked | from : G.O. new score : True New Area : FalseScr : "
          "1200"}));
}

TEST(GameOverScreenSript, RemoteSwitchesHideShareAndAchievements) {
  GameOverScene s;
  game::ConfigStates::disableScreenshotSharing = true;
  game::ConfigStates::disableLeaderBoard = true;
  s.Open();
  s.Run(6.0f);
  EXPECT_FALSE(s.root->FindChild("btnShare")->ActiveSelf());
  EXPECT_FALSE(s.root->FindChild("btn2")->ActiveSelf());
  // Called directly because the button is hidden; the handler must refuse by itself and leave no
  // report.
  s.screen->BtnAchievementsClicked();
  EXPECT_TRUE(s.heard.empty());
  EXPECT_TRUE(s.analytics.Lines().empty());
}

TEST(GameOverScreenSript, ScoreRoundsToHundredsWithHalvesToEven) {
  // Exact halves go to the even hundred, so 250 falls to 200 while 150 rises to 200. One point
  // past a half, as in 51 or 1351, rounds up. The rule holds below zero too: -150 lies between
  // -100 and -200 and goes to -200.
  const std::pair<int, int> cases[] = {{0, 0},       {49, 0},      {50, 0},         {51, 100},
                                       {150, 200},   {250, 200},   {1249, 1200},    {1250, 1200},
                                       {1350, 1400}, {1351, 1400}, {99999, 100000}, {-150, -200}};
  for (const auto& [score, rounded] : cases)
    EXPECT_EQ(game::GameOverScreenSript::RoundToHundredsHalfEven(score), rounded) << score;
}

// Where something is drawn, as the box round its (possibly turned) rectangle, canvas units.
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The comparisons are strict, so boxes that merely share an edge do not overlap.
  [[nodiscard]] bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The shipped game over screen under the shell's alert banners at the three window
// shapes the game is played at: the heading clears a fully grown banner, each new-best
// ribbon keeps off every number and every caption's words, and holds its own words.
TEST(GameOverScreenSript, NothingOverlapsAtEveryWindowShape) {
  const engine::UiFonts fonts;
  // The checks measure real text, so without both faces the widths would mean nothing and the test
  // stops here.
  ASSERT_TRUE(fonts.HasFace(engine::FontFace::Sans) && fonts.HasFace(engine::FontFace::SansBold));
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{1080, 2340}, std::pair{1280, 720}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    engine::Scene scene;
    engine::GameObject& canvasObject = scene.CreateObject("Canvas");
    auto& canvas = canvasObject.AddComponent<engine::Canvas>();
    canvasObject.AddComponent<engine::RectTransform>();
    canvas.fitWholeReference = true;  // as data/tunables.toml sets it
    canvas.SetScreenSize(width, height);
    // Both files go onto the same canvas, so the banners and the screen share one set of
    // coordinates.
    for (const char* file : {FH_SOURCE_DIR "/data/ui/shell.toml", FH_SOURCE_DIR "/data/ui/gameover.toml"})
      ASSERT_EQ(engine::LoadLayout(scene, file, &canvasObject).error, "");
    for (const char* banner : {"btnAlert", "btnGreenAlert"}) {
      engine::GameObject& object = *canvasObject.FindChild(std::string("Shell/") + banner);
      object.SetActive(true);
      // The banner is given its full height by hand, since no frames run here to grow it.
      object.GetComponent<engine::RectTransform>()->sizeDelta.y = 70;  // grown
    }
    // Both maps are keyed by the bare object name. An object met later replaces an earlier one of
    // the same name, so the names looked up below must be unique across the two layouts.
    std::map<std::string, Box> boxes;
    std::map<std::string, const engine::Label*> labels;
    engine::WalkCanvas(canvas, [&](engine::GameObject& object, const engine::UiPlacement& p) {
      const engine::UiRect& r = p.rect;
      // Starts inside out, so the first corner sets all four sides.
      Box box{1e9f, 1e9f, -1e9f, -1e9f};
      for (const engine::Vec2 corner :
           {engine::Vec2{r.x, r.y}, engine::Vec2{r.x + r.width, r.y}, engine::Vec2{r.x, r.y + r.height},
            engine::Vec2{r.x + r.width, r.y + r.height}}) {
        // All four corners are transformed because a turned rectangle may reach furthest with any
        // of them; the box is then the smallest upright one that holds them.
        const engine::Vec2 at = p.toCanvas.Apply(corner);
        box = {std::min(box.x0, at.x), std::min(box.y0, at.y), std::max(box.x1, at.x),
               std::max(box.y1, at.y)};
      }
      boxes[object.Name()] = box;
      if (const auto* label = object.GetComponent<engine::Label>()) labels[object.Name()] = label;
    });
    // Captions are left-aligned: their words end where the measured text does.
    std::vector<std::pair<std::string, Box>> keepClear;
    for (const char* caption : {"txtSubH1", "txtSubH3", "txtSubH5", "txtSubH7"}) {
      Box words = boxes.at(caption);
      // The label's rectangle can be wider than its words. Cutting the box to the measured width
      // lets a ribbon cover the empty part of a caption's row.
      words.x1 = words.x0 + engine::MeasureText(fonts, *labels.at(caption)).x;
      keepClear.emplace_back(caption, words);
    }
    // The numbers change from run to run, so their whole rectangles are kept clear and not just
    // the present text.
    for (const char* pill : {"txtSubH2", "txtSubH4", "txtSubH6", "txtSubH8"})
      keepClear.emplace_back(pill, boxes.at(pill));
    for (const char* badge : {"btnNewBest", "btnNewBestArea"}) {
      for (const auto& [name, box] : keepClear)
        EXPECT_FALSE(boxes.at(badge).Overlaps(box)) << badge << " covers " << name;
      const engine::Label& words = *labels.at(badge);
      // Allows 276 units, which leaves 24 of the 300 free beside the words.
      EXPECT_LE(engine::MeasureText(fonts, words).x, 300 - 24)
          << badge << ": \"" << words.text << "\" does not fit";
    }
    for (const char* banner : {"btnAlert", "btnGreenAlert"})
      EXPECT_FALSE(boxes.at(banner).Overlaps(boxes.at("txtHeading"))) << banner << " covers the heading";
  }
}

}  // namespace

namespace {

// A 2 x 1 frame: what the end of the frame "drew".
class FakeCapture final : public engine::ScreenCapture {
 public:
  // CaptureToFile also comes through here, so the counter covers both ways of taking a picture.
  [[nodiscard]] engine::Bitmap CaptureToImage() override {
    ++captures;
    return {.width = 2, .height = 1, .rgba = {255, 0, 0, 255, 0, 0, 255, 255}};
  }
  bool CaptureToFile(const std::filesystem::path& path) override {
    return engine::SavePng(CaptureToImage(), path);
  }
  int captures = 0;
};

}  // namespace

// Presses share twice with sharing on and twice with it off. When on, each capture replaces the
// file before it and opens the preview; when off, nothing is captured, written or named.
TEST(GameOverScreenSript, ShareCapturesTheFrameIntoOneFileAndOpensThePreview) {
  for (const bool disabled : {false, true}) {
    SCOPED_TRACE(disabled ? "sharing switched off" : "sharing on");
    test_support::TempFolder folder;
    GameOverScene s;
    FakeCapture capture;
    s.scene.Provide<engine::ScreenCapture>(capture);
    game::ScreenShotRecorder::SetFolder(folder.path);
    s.scene.CreateObject("ScreenShotManager").AddComponent<game::Common::ScreenShotManager>();
    std::shared_ptr<const engine::Bitmap> preview;
    s.ui->RegisterListener<game::ShowNewScreen>(
        &s, nullptr, [&preview](const game::ShowNewScreen& r) { preview = r.dData.texture; });
    s.Open();
    s.Run(6.0f);
    // Switched after the entry, so the button is on screen in both passes and the handler's own
    // check is what is tested.
    game::ConfigStates::disableScreenshotSharing = disabled;
    for (int press = 0; press < 2; ++press) {
      s.screen->BtnShareClicked();
      // With sharing on the press hides the button, and with it off the button stays, so its state
      // equals the switch.
      EXPECT_EQ(s.root->FindChild("btnShare")->ActiveSelf(), disabled) << "hidden for the picture";
      // One frame lets the capture at its end take place before the next press.
      s.Run(kFrame);
    }
    // A default-made iterator marks the end of the folder, so the distance is the number of
    // entries in it.
    const auto files = std::distance(std::filesystem::directory_iterator(folder.path), {});
    if (disabled) {
      EXPECT_EQ(capture.captures, 0);
      EXPECT_EQ(files, 0);
      EXPECT_TRUE(Values::screenShotImageURL.empty());
      continue;
    }
    EXPECT_EQ(files, 1) << "the second capture removes the first file";
    ASSERT_TRUE(std::filesystem::exists(Values::screenShotImageURL));
    EXPECT_EQ(std::filesystem::path(Values::screenShotImageURL)
                  .filename()
                  .string()
                  .rfind("screenshot_gameover_", 0),
              0u);
    EXPECT_TRUE(s.root->FindChild("btnShare")->ActiveSelf()) << "shown again after the capture";
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width, 2);
    // The entry and the first press have already left records, so the last one is checked.
    EXPECT_EQ(s.heard.back(), "ShowNewScreen 8 -> 7");
  }
  // Static like the other settings, so it is cleared before a later test can write to a folder
  // that is gone.
  game::ScreenShotRecorder::SetFolder({});
}
