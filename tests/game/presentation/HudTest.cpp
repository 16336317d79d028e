/*
 * Drives the HUD scripts with records fired on the two buses and checks the texts, fills, alphas,
 * scales and positions they produce at chosen moments. The covered scripts are the score and
 * health bars, the floating gain texts, the area caption and the pooled countdown bars. Time
 * passes only through HudScene::Run, in fixed steps, so whatever is checked before a Run must have
 * happened inside FireEvent. Helpers build the named elements first and call BindLayout
 * afterwards, since the scripts' label and image pointers are read right after it. Checks are
 * placed a little before or after the moment a tween starts or ends, which leaves room for
 * whole-frame steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/GameEventsCollectables.h"
#include "game/core/records/GameEventsScore.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/presentation/ComboScoreTextScript.h"
#include "game/presentation/HealthFillScript.h"
#include "game/presentation/LevelNameScript.h"
#include "game/presentation/ScoreFillScript.h"
#include "game/presentation/UIGenerator.h"
#include "game/presentation/UpdateTimerBar.h"

namespace {

// Run advances in steps of this length, so a change can show up to one frame late; the time
// tolerances below allow for that.
constexpr float kFrame = 0.02f;

// Both buses, the tween service driven as the game drives it, and an overlay canvas
// drawn at half the reference size, so canvas units and pixels differ.
class HudScene {
 public:
  HudScene() {
    scene.Attach(tweens);
    bus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
    ui = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    canvasObject = &scene.CreateObject("Canvas");
    canvas = &canvasObject->AddComponent<engine::Canvas>();
    canvas->SetScreenSize(540, 960);
    canvasObject->AddComponent<engine::RectTransform>();
  }

  // Without a parent the element hangs directly under the canvas. The RectTransform is added here,
  // so labels and images made through the helpers below have one for the position checks to read.
  engine::GameObject& MakeElement(const char* name, engine::GameObject* parent = nullptr) {
    engine::GameObject& object = scene.CreateObject(name, parent ? parent : canvasObject);
    object.AddComponent<engine::RectTransform>();
    return object;
  }
  engine::Label& MakeLabel(const char* name, engine::GameObject* parent = nullptr) {
    return MakeElement(name, parent).AddComponent<engine::Label>();
  }
  engine::Image& MakeImage(const char* name, engine::GameObject* parent = nullptr) {
    return MakeElement(name, parent).AddComponent<engine::Image>();
  }

  void Run(float seconds) {
    // Rounding instead of truncating keeps a frame from being lost to float error: 1.1 s must give
    // 55 frames even if the division lands just under 55. Anything shorter than half a frame runs
    // nothing.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) scene.RunFrame(kFrame);
  }

  engine::Tweens tweens;  // before the scene: components use it until the scene is gone
  engine::Scene scene;
  game::EventManager* bus = nullptr;
  game::UIEventManager* ui = nullptr;
  engine::GameObject* canvasObject = nullptr;
  engine::Canvas* canvas = nullptr;
};

// Reads one axis only, which is enough to tell a punching element from one resting at scale 1.
float ScaleX(const engine::Component& c) { return c.GetGameObject().GetTransform().LocalScale().x; }

// The score bar as laid out in the game overlay, its fill part-way along.
struct ScoreBar {
  explicit ScoreBar(HudScene& s) {
    engine::GameObject& root = s.MakeElement("objScore");
    // Starting at 0.3, a value no row of the table sends, makes an untouched fill distinguishable
    // from one that was set or emptied.
    s.MakeImage("imgScoreFill", &root).fillAmount = 0.3f;
    s.MakeLabel("txtScore", &root);
    bar = &root.AddComponent<game::ScoreFillScript>();
    // Has to come after both children exist, because the tests use the bar's txtScore and
    // imgScoreFill straight away.
    bar->BindLayout(root);
  }
  game::ScoreFillScript* bar = nullptr;
};

TEST(ScoreFillScript, FillFollowsTheRecordKindAndEmptiesFromNinetyEightPercent) {
  struct Case {
    const char* what;
    bool glide;  // UpdateScoreUI rather than UpdateScore
    float fillAmount;
    // Expected fills right after the record and then at 1.1 s, 3.9 s and 6.1 s, each just beside
    // the round time in its name.
    float atOnce, afterOneSecond, afterFourSeconds, afterSixSeconds;
  };
  // A fill of -1 means the record carries points only. The rows at 0.97 and 0.98 sit on either
  // side of the emptying threshold and show that 0.98 itself is included.
  const Case cases[] = {
      {"bonus points leave the fill", false, -1, 0.3f, 0.3f, 0.3f, 0.3f},
      {"a collect sets it at once", false, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
      {"a refresh glides over 1 s", true, 0.5f, 0.3f, 0.5f, 0.5f, 0.5f},
      {"0.97 stays", false, 0.97f, 0.97f, 0.97f, 0.97f, 0.97f},
      {"0.98 itself empties after 4 s, over 2 s", false, 0.98f, 0.98f, 0.98f, 0.98f, 0},
      {"a glide to full empties too", true, 1.0f, 0.3f, 1.0f, 1.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HudScene s;
    ScoreBar score(s);
    if (c.glide)
      s.bus->FireEvent(game::UpdateScoreUI{.score = 120, .fillAmount = c.fillAmount});
    else
      s.bus->FireEvent(game::UpdateScore{.score = 120, .fillAmount = c.fillAmount});
    EXPECT_EQ(score.bar->txtScore->text, "120");
    EXPECT_FLOAT_EQ(score.bar->imgScoreFill->fillAmount, c.atOnce);
    // Just past the 1 s glide, so a gliding fill must have arrived.
    s.Run(1.1f);
    EXPECT_NEAR(score.bar->imgScoreFill->fillAmount, c.afterOneSecond, 1e-5f);
    s.Run(2.8f);  // 3.9 s: the full bar is still shown
    EXPECT_NEAR(score.bar->imgScoreFill->fillAmount, c.afterFourSeconds, 1e-5f);
    // The wait is counted from the record, not from the end of the glide: a glide to full that
    // waited 4 s only after arriving would need 1 + 4 + 2 = 7 s and still show some fill here.
    s.Run(2.2f);  // 6.1 s
    EXPECT_NEAR(score.bar->imgScoreFill->fillAmount, c.afterSixSeconds, 1e-5f);
  }
}

TEST(ScoreFillScript, UpdatesWithinHalfASecondPunchOnce) {
  HudScene s;
  ScoreBar score(s);
  s.bus->FireEvent(game::UpdateScore{.score = 10});
  s.Run(0.2f);
  EXPECT_FALSE(score.bar->canAnimate);
  EXPECT_NE(ScaleX(*score.bar->txtScore), 1.0f) << "the label punches";
  // Uses the other record kind on purpose: both kinds must respect the same canAnimate gate.
  s.bus->FireEvent(game::UpdateScoreUI{.score = 25});
  EXPECT_EQ(score.bar->txtScore->text, "25") << "the number changes under the running punch";
  // A second punch from 0.2 s would still be swinging at 0.6 s.
  s.Run(0.4f);
  EXPECT_TRUE(score.bar->canAnimate);
  EXPECT_FLOAT_EQ(ScaleX(*score.bar->txtScore), 1.0f);
  s.bus->FireEvent(game::UpdateScore{.score = 30});
  EXPECT_FALSE(score.bar->canAnimate) << "an idle label punches again";
}

// The number swings within 0.7..1.3 of its size: never so big that it leaves its bar,
// never through zero (which would show it mirrored).
TEST(ScoreFillScript, PunchKeepsTheNumberInsideItsBar) {
  HudScene s;
  ScoreBar score(s);
  s.bus->FireEvent(game::UpdateScore{.score = 10});
  float smallest = 1, biggest = 1;
  // Thirty frames are 0.6 s, enough to see the whole 0.5 s punch. Sampling after each frame is
  // needed because the extremes last only a moment.
  for (int frame = 0; frame < 30; ++frame) {
    s.Run(kFrame);
    smallest = std::min(smallest, ScaleX(*score.bar->txtScore));
    biggest = std::max(biggest, ScaleX(*score.bar->txtScore));
  }
  // Without this lower bound a label that never moved would pass the two limits below.
  EXPECT_GT(biggest, 1.2f) << "the number punches";
  EXPECT_LE(biggest, 1.3f + 1e-4f);
  EXPECT_GE(smallest, 0.65f);
}

TEST(HealthFillScript, GlidesTheFillOverTwoSecondsAndPunchesTheNumber) {
  HudScene s;
  engine::GameObject& root = s.MakeElement("objHealth");
  s.MakeImage("imgHealthFill", &root).fillAmount = 1.0f;
  s.MakeLabel("txtHealthValue", &root);
  auto& health = root.AddComponent<game::HealthFillScript>();
  health.BindLayout(root);

  s.bus->FireEvent(game::UpdateHealth{.health = 2, .fillAmount = 0.4f});
  EXPECT_EQ(health.txtHealthValue->text, "2");
  EXPECT_FALSE(health.canAnimate);
  // Halfway through the glide the fill must lie strictly between its old and new values, which
  // rules out both a jump and a late start.
  s.Run(1.0f);
  EXPECT_GT(health.imgHealthFill->fillAmount, 0.4f);
  EXPECT_LT(health.imgHealthFill->fillAmount, 1.0f);
  EXPECT_TRUE(health.canAnimate) << "the punch lasts 0.5 s";
  // At 2.1 s both the glide and the punch are over, so the exact target and a scale of 1 can be
  // expected.
  s.Run(1.1f);
  EXPECT_FLOAT_EQ(health.imgHealthFill->fillAmount, 0.4f);
  EXPECT_FLOAT_EQ(ScaleX(*health.txtHealthValue), 1.0f);
}

// The floating texts over a world seen by a camera 10 units behind the origin.
struct ComboTexts {
  explicit ComboTexts(HudScene& s) {
    engine::GameObject& cameraObject = s.scene.CreateObject("Main Camera");
    cameraObject.GetTransform().SetPosition({0, 0, -10});
    camera = &cameraObject.AddComponent<engine::Camera>();
    camera->SetPixelSize(540, 960);  // the window the canvas is laid out for, as the renderer tells it
    engine::GameObject& root = s.MakeElement("Combo");
    // The labels start invisible, so any alpha seen later comes from a gain.
    for (const char* name : {"scoreText", "score2Text", "score3Text", "score5Text"})
      s.MakeLabel(name, &root).SetAlpha(0);
    texts = &root.AddComponent<game::ComboScoreTextScript>();
    texts->BindLayout(root);
  }
  // Where a gain at `pos` starts, in canvas units.
  [[nodiscard]] engine::Vec2 StartFor(const HudScene& s, engine::Vec3 pos) const {
    // The offset is in world units and is added before projecting; the resulting pixels are then
    // turned into canvas units. The result leaves out the shift that keeps edge labels on the
    // canvas, so it equals the label's real start only for gains well inside the view.
    const engine::Vec3 pixels = camera->WorldToScreenPoint(pos + texts->offset);
    return s.canvas->ScreenToCanvas({pixels.x, pixels.y});
  }
  engine::Camera* camera = nullptr;
  game::ComboScoreTextScript* texts = nullptr;
};

engine::Vec2 CanvasPositionOf(const engine::Label& label) {
  return label.GetGameObject().GetComponent<engine::RectTransform>()->CanvasPosition();
}

TEST(ComboScoreTextScript, EachKindShowsOnItsOwnLabelAndNothingShowsWithoutPoints) {
  struct Case {
    int type;
    int comboScore;
    const char* label;  // nullptr: no label changes
    const char* text;
  };
  // Types 0 and 4 share scoreText, while 2, 3 and 5 have labels of their own. Type 5 reads "+1 Hp"
  // whatever the points, as the rows with 7 and 1 show. Zero or negative points must change
  // nothing for any of the types tried.
  const Case cases[] = {
      {0, 15, "scoreText", "+15"},   {2, 40, "score2Text", "+40"},  {3, 80, "score3Text", "+80"},
      {5, 7, "score5Text", "+1 Hp"}, {5, 1, "score5Text", "+1 Hp"}, {4, 12, "scoreText", "+12"},
      {0, 0, nullptr, ""},           {5, 0, nullptr, ""},           {2, -3, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + ", points " + std::to_string(c.comboScore));
    HudScene s;
    ComboTexts combo(s);
    s.bus->FireEvent(game::SetComboScoreToUI{.comboScore = c.comboScore, .type = c.type, .pos = {1, 0, 2}});
    // At 0.5 s the 2 s fade-out has barely begun, so a shown label is still well above the 0.5
    // alpha used as the dividing line.
    s.Run(0.5f);
    // Looks at all four labels, so a text that also leaks onto a second one fails the row.
    for (engine::Label* label : {combo.texts->scoreText, combo.texts->score2Text, combo.texts->score3Text,
                                 combo.texts->score5Text}) {
      const bool chosen = c.label && label->GetGameObject().Name() == c.label;
      EXPECT_EQ(label->text, chosen ? c.text : "") << label->GetGameObject().Name();
      EXPECT_EQ(label->Alpha() > 0.5f, chosen) << label->GetGameObject().Name();
    }
  }
}

TEST(ComboScoreTextScript, TextRisesFromThePickUpAndSinksWhileFading) {
  HudScene s;
  ComboTexts combo(s);
  const engine::Vec3 pos{2, 0, 3};
  const engine::Vec2 start = combo.StartFor(s, pos);
  // With a pick-up at the centre, a label that ignored the position and stayed in the middle could
  // pass.
  ASSERT_NE(start.x, s.canvas->Size().x * 0.5f) << "the pick-up is off the screen's centre";
  s.bus->FireEvent(game::SetComboScoreToUI{.comboScore = 9, .type = 0, .pos = pos});
  engine::Label& label = *combo.texts->scoreText;
  // No frame has run yet, so the label must be placed by the record itself and not by the first
  // tween step.
  EXPECT_FLOAT_EQ(CanvasPositionOf(label).x, start.x);
  EXPECT_FLOAT_EQ(CanvasPositionOf(label).y, start.y);
  float peakRise = 0, peakAt = 0, peakAlpha = 0;
  for (int frame = 1; frame <= 40; ++frame) {  // 0.8 s: up and down again
    s.Run(kFrame);
    const float rise = CanvasPositionOf(label).y - start.y;
    // The strict comparison keeps the first frame that reaches the peak, so peakAt is the arrival
    // time even if the label rests at the top.
    if (rise > peakRise) peakRise = rise, peakAt = frame * kFrame;
    peakAlpha = std::max(peakAlpha, label.Alpha());
  }
  EXPECT_NEAR(peakRise, 30, 1e-3f);
  EXPECT_NEAR(peakAt, 0.4f, 0.03f);
  EXPECT_NEAR(CanvasPositionOf(label).y, start.y, 1e-3f);
  // The fade-out starts at the top, before the fade-in has quite finished.
  EXPECT_GT(peakAlpha, 0.9f);
  EXPECT_GT(label.Alpha(), 0.1f) << "the fade-out takes 2 s";
  // Brings the total to 2.5 s. The fade-out starts at about 0.4 s and lasts 2 s, so it ends near
  // 2.4 s.
  s.Run(1.7f);
  EXPECT_NEAR(label.Alpha(), 0.0f, 1e-5f);
}

// A gain at the edge of the view ("+1 Hp" of a heart in the grid's last column) is
// moved in until its whole label, risen, is on the canvas; one in the middle stays put.
TEST(ComboScoreTextScript, AGainAtTheEdgeOfTheViewStaysWhollyOnTheCanvas) {
  // Five places project outside the view, one past each side and one past a corner; the last is
  // near the middle and must not be moved.
  const engine::Vec3 places[] = {{-30, 0, 0}, {30, 0, 0}, {0, 30, 0}, {0, -30, 0}, {30, 30, 0}, {1, 0, 2}};
  int stayedPut = 0;
  for (const engine::Vec3& pos : places) {
    SCOPED_TRACE("at " + std::to_string(pos.x) + ", " + std::to_string(pos.y));
    HudScene s;
    ComboTexts combo(s);
    engine::Label& label = *combo.texts->score5Text;
    label.GetGameObject().GetComponent<engine::RectTransform>()->sizeDelta = {420, 100};
    s.bus->FireEvent(game::SetComboScoreToUI{.comboScore = 1, .type = 5, .pos = pos});
    const engine::Vec2 size = s.canvas->Size();
    const engine::Vec2 start = combo.StartFor(s, pos);
    // The margins follow from the 420 by 100 label centred on its position: 210 on each side and
    // 50 below. The top needs 80, which is half the height plus the 30 units the label rises.
    const bool inside = start.x >= 210 && start.x <= size.x - 210 && start.y >= 50 && start.y <= size.y - 80;
    float lowest = 1e9f, highest = -1e9f;
    for (int frame = 0; frame < 40; ++frame) {
      // The rectangle is read before the frame runs, so the first look covers the starting place.
      // The 40 looks span the rise and the return.
      const engine::UiRect r = label.GetGameObject().GetComponent<engine::RectTransform>()->CanvasRect();
      EXPECT_GE(r.x, -1e-3f);
      EXPECT_LE(r.x + r.width, size.x + 1e-3f);
      // Vertical extremes are collected over the whole movement, because a label that fits at its
      // start could still leave the canvas at the top of its rise.
      lowest = std::min(lowest, r.y);
      highest = std::max(highest, r.y + r.height);
      s.Run(kFrame);
    }
    EXPECT_GE(lowest, -1e-3f);
    EXPECT_LE(highest, size.y + 1e-3f);
    if (inside) {
      ++stayedPut;
      EXPECT_FLOAT_EQ(CanvasPositionOf(label).x, start.x);
    }
  }
  // Also proves that the inside branch ran, since the position check in it would otherwise be
  // skipped unnoticed.
  EXPECT_EQ(stayedPut, 1) << "only the gain in the middle of the view is where it was picked up";
}

TEST(ComboScoreTextScript, ASecondGainOfTheSameKindRestartsAtTheNewPlace) {
  HudScene s;
  ComboTexts combo(s);
  s.bus->FireEvent(game::SetComboScoreToUI{.comboScore = 5, .type = 2, .pos = {-3, 0, 1}});
  // Stops in the middle of the first rise, while its movement and fade tweens are all still live.
  s.Run(0.3f);
  const engine::Vec3 second{3, 0, 4};
  s.bus->FireEvent(game::SetComboScoreToUI{.comboScore = 6, .type = 2, .pos = second});
  engine::Label& label = *combo.texts->score2Text;
  EXPECT_EQ(label.text, "+6");
  // Left running, the first gain's tweens would pull the label back toward its own path.
  s.Run(3.0f);
  const engine::Vec2 start = combo.StartFor(s, second);
  EXPECT_NEAR(CanvasPositionOf(label).x, start.x, 1e-3f);
  EXPECT_NEAR(CanvasPositionOf(label).y, start.y, 1e-3f);
  EXPECT_NEAR(label.Alpha(), 0.0f, 1e-5f);
}

// The area caption on a label of its own, fading in and out over 0.5 s, the title
// after 3 s, an area's name for 1 s.
game::LevelNameScript& MakeCaption(HudScene& s) {
  engine::GameObject& root = s.MakeElement("Caption");
  // The caption's label bears the same name as the script's txtHealthValue member, although the
  // text it shows here is an area name or a title.
  s.MakeLabel("txtHealthValue", &root).SetAlpha(0);
  auto& caption = root.AddComponent<game::LevelNameScript>();
  caption.BindLayout(root);
  // The two fade alphas keep their defaults; tests that do not set them expect 1 when shown and 0
  // when gone.
  caption.fadeInDuration = caption.fadeOutDuration = 0.5f;
  caption.showLevelAfterSecs = 3.0f;
  caption.showLevelNameForSecs = 1.0f;
  return caption;
}

TEST(LevelNameScript, CaptionTextAndFadeTimings) {
  struct Checkpoint {
    float at;  // seconds since the record
    float alpha;
  };
  struct Case {
    const char* what;
    game::ShowLevelName record;
    const char* text;
    // Times count from the record, in rising order. For area 1 the wait ends at 1 s, the fade-in
    // at 1.5 s, the stay at 2.5 s and the fade-out at 3 s, so the checks at 1.56 s and 2.44 s lie
    // just inside the stay.
    std::vector<Checkpoint> checkpoints;
  };
  // Fades of 0.5 s to 0.9 and to 0.1; an area caption waits 3 s and stays 1 s.
  const Case cases[] = {
      {"area 1 waits 1 s whatever the setting",
       {.level = 1, .isLevelName = true},
       "Area 1",
       {{0.9f, 0}, {1.56f, 0.9f}, {2.44f, 0.9f}, {3.1f, 0.1f}}},
      {"a later area waits the set time",
       {.level = 4, .isLevelName = true},
       "Area 4",
       {{2.9f, 0}, {3.56f, 0.9f}, {4.44f, 0.9f}, {5.1f, 0.1f}}},
      {"a title fades in and stays",
       {.level = 0, .title = "Fernhollow", .isLevelName = false},
       "Fernhollow",
       {{2.9f, 0}, {3.56f, 0.9f}, {10.0f, 0.9f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HudScene s;
    game::LevelNameScript& caption = MakeCaption(s);
    // Values other than 0 and 1 show that the fades stop at the configured alphas.
    caption.fadeInAlpha = 0.9f;
    caption.fadeOutAlpha = 0.1f;

    s.ui->FireEvent(c.record);
    EXPECT_EQ(caption.txtHealthValue->text, c.text);
    float now = 0;
    for (const Checkpoint& point : c.checkpoints) {
      // Checkpoints are absolute while Run takes a duration, so only the gap is run: from 0.9 s to
      // 1.56 s that is 0.66 s, or 33 frames.
      s.Run(point.at - now);
      now = point.at;
      EXPECT_NEAR(caption.txtHealthValue->Alpha(), point.alpha, 1e-4f) << "at " << point.at << " s";
    }
  }
}

TEST(LevelNameScript, ALaterCaptionStopsTheFadesOfTheOneItReplaces) {
  HudScene s;
  game::LevelNameScript& caption = MakeCaption(s);
  // An area's caption, then the home title a second later (going home as the area
  // begins): the area's fade-out would end after the title has faded in.
  s.ui->FireEvent(game::ShowLevelName{.level = 4, .isLevelName = true});
  s.Run(1.0f);
  s.ui->FireEvent(game::ShowLevelName{.title = "Fernhollow", .isLevelName = false});
  // Counted from the first record, the title is fully in at 1 + 3 + 0.5 = 4.5 s, and the area's
  // fade-out would last from 4.5 s to 5 s. Checking at 9 s is past both.
  s.Run(8.0f);
  EXPECT_EQ(caption.txtHealthValue->text, "Fernhollow");
  EXPECT_NEAR(caption.txtHealthValue->Alpha(), 1.0f, 1e-4f) << "the title stays shown";
}

TEST(LevelNameScript, TheTitleGoesWhenHomeIsLeftAndAnAreaCaptionStays) {
  struct Case {
    const char* what;
    game::ShowLevelName record;
    float leaveAfter;  // seconds from the caption to the next screen
    int screen;
    float checkAfter;  // seconds from the screen change to the check
    float alpha;
  };
  // Fades of 0.5 s; a caption waits 3 s before it fades in.
  const Case cases[] = {
      {"a shown title fades out", {.title = "Fernhollow", .isLevelName = false}, 4.0f, 2, 6.0f, 0.0f},
      {"a title still waiting never shows",
       {.title = "Fernhollow", .isLevelName = false},
       0.5f,
       3,
       6.0f,
       0.0f},
      {"home again keeps it", {.title = "Fernhollow", .isLevelName = false}, 4.0f, 0, 6.0f, 1.0f},
      {"an area caption still fades in", {.level = 4, .isLevelName = true}, 0.5f, 8, 3.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HudScene s;
    game::LevelNameScript& caption = MakeCaption(s);
    s.ui->FireEvent(c.record);
    s.Run(c.leaveAfter);
    // Screen 0 is home, so the row that sends 0 again must keep its title, while the other ids
    // mean home was left.
    s.ui->FireEvent(game::ShowNewScreen{.newScreenID = c.screen, .currentScreenID = 0});
    // For the area caption the check falls at 0.5 + 3.5 = 4 s, after its fade-in ends at 3.5 s and
    // before its fade-out could begin at 4.5 s.
    s.Run(c.checkAfter);
    EXPECT_NEAR(caption.txtHealthValue->Alpha(), c.alpha, 1e-4f);
  }
}

// A pool of countdown bars on the overlay and timed collectables to serve.
struct TimerBars {
  TimerBars(HudScene& s, int poolSize) : scene(s) {
    engine::GameObject& bar = s.scene.CreateTemplate("timerBar");
    // The template is inactive, and its copies start the same way, which is how a bar waits in the
    // pool until it is asked for.
    bar.SetActive(false);
    bar.AddComponent<engine::RectTransform>();
    engine::GameObject& fill = s.scene.CreateObject("timerFillImage", &bar);
    fill.AddComponent<engine::RectTransform>();
    fill.AddComponent<engine::Image>();
    bar.AddComponent<game::UpdateTimerBar>();
    pool = &s.scene.CreateObject("UIGenerator").AddComponent<game::UIGenerator>();
    pool->mainCanvas = s.canvas;
    pool->timerDisplayObject = &bar;
    pool->numberOfTimerHUDNeeded = poolSize;
    s.Run(kFrame);  // the pool fills on its first frame
  }

  // The tag matters: it decides which colour the bar takes.
  engine::GameObject& MakeCollectable(const char* tag) {
    engine::GameObject& object = scene.scene.CreateObject(tag);
    object.SetTag(tag);
    return object;
  }
  // What a timed collectable does when it shows: ask for a bar, then start its timer.
  void Show(engine::GameObject& collectable, int seconds) {
    // The order is essential. An idle bar does not hear TimerRunning, so the request has to wake
    // one before the timer is announced.
    scene.bus->FireEvent(game::TimerHUDRequestFromCollectable{});
    scene.bus->FireEvent(game::TimerRunning{.duration = seconds, .AttachedObject = &collectable});
  }
  [[nodiscard]] game::UpdateTimerBar& Bar(std::size_t i) const {
    // The checked at() throws on an index beyond the pool instead of reading past it.
    return *pool->spawnedTimerDisplays.at(i)->GetComponent<game::UpdateTimerBar>();
  }
  [[nodiscard]] int ActiveBars() const {
    int n = 0;
    for (const auto& bar : pool->spawnedTimerDisplays) n += bar->ActiveSelf() ? 1 : 0;
    return n;
  }

  HudScene& scene;
  game::UIGenerator* pool = nullptr;
};

TEST(UIGenerator, FillsThePoolOnceAndLeavesExtraCollectablesWithoutABar) {
  HudScene s;
  TimerBars bars(s, 2);
  ASSERT_EQ(bars.pool->spawnedTimerDisplays.size(), 2u);
  for (const auto& bar : bars.pool->spawnedTimerDisplays) {
    EXPECT_EQ(bar->Parent(), s.canvasObject);
    EXPECT_FALSE(bar->ActiveSelf()) << "copies keep the template's inactive state";
  }
  engine::GameObject& first = bars.MakeCollectable("Collectable2");
  engine::GameObject& second = bars.MakeCollectable("Collectable3");
  engine::GameObject& third = bars.MakeCollectable("Collectable4");
  bars.Show(first, 5);
  bars.Show(second, 5);
  // Both bars are taken by now, so this request finds none free, and its timer must not replace
  // what either bar is following.
  bars.Show(third, 5);
  s.Run(0.1f);
  EXPECT_EQ(bars.pool->spawnedTimerDisplays.size(), 2u);
  EXPECT_EQ(bars.Bar(0).AttachedObject(), &first);
  EXPECT_EQ(bars.Bar(1).AttachedObject(), &second) << "a busy bar ignores later timers";
}

TEST(UpdateTimerBar, TakesItsKindsColourAndFollowsOnlyItsCollectable) {
  HudScene s;
  TimerBars bars(s, 1);
  game::UpdateTimerBar& bar = bars.Bar(0);
  const char* tags[] = {"Collectable2", "Collectable3", "Collectable4", "Collectable5", "Other"};
  // Index into colorArray for the tag at the same position. The unknown tag "Other" shares entry 4
  // with Collectable5.
  const std::size_t entries[] = {1, 2, 3, 4, 4};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(tags[i]);
    engine::GameObject& collectable = bars.MakeCollectable(tags[i]);
    bars.Show(collectable, 3);
    ASSERT_EQ(bar.AttachedObject(), &collectable);
    EXPECT_EQ(bar.timerFillImage->color.r, bar.colorArray[entries[i]].r);
    EXPECT_EQ(bar.timerFillImage->color.b, bar.colorArray[entries[i]].b);
    EXPECT_EQ(bar.timerFillImage->fillAmount, 1.0f);
    // The pool holds a single bar, so it must be given back before the next tag can be served.
    bar.Deactivate();
  }

  engine::GameObject& mine = bars.MakeCollectable("Collectable2");
  engine::GameObject& other = bars.MakeCollectable("Collectable3");
  bars.Show(mine, 3);
  auto& rect = *bar.GetGameObject().GetComponent<engine::RectTransform>();
  s.bus->FireEvent(game::AttachTimerBartoWorld{.obj = &mine, .position = {200, 300, 5}});
  // The record's position is in screen pixels and the offset is added in pixels too, before the
  // conversion to canvas units. Adding it afterwards would shift the bar by a different amount.
  const engine::Vec2 expected =
      s.canvas->ScreenToCanvas({200 + bar.offsetPosition.x, 300 + bar.offsetPosition.y});
  EXPECT_FLOAT_EQ(rect.CanvasPosition().x, expected.x);
  EXPECT_FLOAT_EQ(rect.CanvasPosition().y, expected.y);
  // A position for a collectable this bar does not follow must leave it where it was.
  s.bus->FireEvent(game::AttachTimerBartoWorld{.obj = &other, .position = {10, 10, 5}});
  EXPECT_FLOAT_EQ(rect.CanvasPosition().x, expected.x);
}

TEST(UpdateTimerBar, GoesBackToThePoolWhicheverEndComesFirst) {
  struct Case {
    const char* what;
    std::function<void(engine::GameObject& bar, engine::GameObject& collectable)> end;
    float runFor;
  };
  // Each row ends the countdown in another way. Only the first has to wait for the clock: 0.2 s
  // plus 3.1 s passes the 3 s duration, while the other two must free the bar within 0.1 s.
  const Case cases[] = {
      {"the fill runs out", [](engine::GameObject&, engine::GameObject&) {}, 3.1f},
      {"the collectable is collected or expires",
       [](engine::GameObject&, engine::GameObject& collectable) { collectable.SetActive(false); }, 0.1f},
      {"someone deactivates the bar",
       [](engine::GameObject& bar, engine::GameObject&) { bar.SetActive(false); }, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HudScene s;
    TimerBars bars(s, 1);
    game::UpdateTimerBar& bar = bars.Bar(0);
    engine::GameObject& collectable = bars.MakeCollectable("Collectable4");
    bars.Show(collectable, 3);
    s.Run(0.2f);  // mid-punch
    ASSERT_EQ(bars.ActiveBars(), 1);
    c.end(bar.GetGameObject(), collectable);
    s.Run(c.runFor);
    EXPECT_EQ(bars.ActiveBars(), 0);
    // The end came in mid-punch, so this shows that the scale is restored and a reused bar does
    // not start out misshapen.
    EXPECT_FLOAT_EQ(bar.GetTransform().LocalScale().x, 1.0f);

    // Idle in the pool, the bar hears no timers; taken again, it serves exactly one.
    engine::GameObject& next = bars.MakeCollectable("Collectable2");
    s.bus->FireEvent(game::TimerRunning{.duration = 2, .AttachedObject = &next});
    EXPECT_EQ(bar.AttachedObject(), nullptr);
    bars.Show(next, 2);
    EXPECT_EQ(bar.AttachedObject(), &next);
    s.Run(1.0f);
    // Half of the 2 s duration has passed, so half the fill remains. A countdown left over from
    // the first collectable would spoil this value.
    EXPECT_NEAR(bar.timerFillImage->fillAmount, 0.5f, 0.03f) << "the new countdown drains linearly";
    s.Run(1.1f);
    EXPECT_EQ(bars.ActiveBars(), 0);
  }
}

TEST(UpdateTimerBar, KeepsCountingWhenItsCollectableIsDestroyed) {
  HudScene s;
  TimerBars bars(s, 1);
  engine::GameObject& collectable = bars.MakeCollectable("Collectable5");
  bars.Show(collectable, 2);
  // Destroying differs from deactivating: a deactivated collectable frees its bar almost at once,
  // whereas after a destroyed one the bar runs out its 2 s and only then returns to the pool.
  s.scene.Destroy(collectable);
  s.Run(1.0f);
  EXPECT_EQ(bars.ActiveBars(), 1);
  s.Run(1.1f);
  EXPECT_EQ(bars.ActiveBars(), 0);
}

}  // namespace
