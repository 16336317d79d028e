/*
 * Plays the entry of the result screen and answers its four buttons. Each activation fetches the
 * UI bus and the tween engine, scales the animated parts to 0 and builds one sequence that grows
 * them and counts the numbers up at fixed times. The numbers come from the shared
 * UiUpdatedStaticValues, and some are used up on the way: the hits and the frame rate sum at once,
 * the two new-best flags only when their badge step completes. The ways on to other screens are
 * records fired on the UI bus. A share press only raises a flag, which LateUpdate turns into a
 * capture at the end of the frame.
 */
#include "game/ui/GameOverScreenSript.h"

#include <functional>
#include <string>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutParts.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/services/ConfigStates.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/services/ScreenShotRecorder.h"
#include "game/ui/ScreenParts.h"

namespace game {

namespace {

using Logger = Constants::MyFireBaseLogger;

constexpr const char* kLayoutFile = "data/ui/gameover.toml";

// A label that was not found stays null, and its number is then dropped without a word.
void SetLabel(engine::Label* label, int value) {
  if (label) label->SetText(std::to_string(value));
}

}  // namespace

void GameOverScreenSript::BindLayout(engine::GameObject& root) {
  const engine::LayoutParts parts{root, "GameOverScreenSript", kLayoutFile};
  scoreText = parts.Get<engine::Label>("scoreText");
  areaText = parts.Get<engine::Label>("areaText");
  bestScoreText = parts.Get<engine::Label>("bestScoreText");
  rankText = parts.Get<engine::Label>("rankText");
  txtHeading = parts.TransformOf("txtHeading");
  // Position in this table decides the name looked up: i = 0 fills txtSubH1 and i = 7 fills
  // txtSubH8, so the order must follow the numbers.
  engine::Transform** rows[] = {&txtSubH1, &txtSubH2, &txtSubH3, &txtSubH4,
                                &txtSubH5, &txtSubH6, &txtSubH7, &txtSubH8};
  for (int i = 0; i < 8; ++i) *rows[i] = parts.TransformOf(("txtSubH" + std::to_string(i + 1)).c_str());
  btn1 = parts.TransformOf("btn1");
  btn2 = parts.TransformOf("btn2");
  btnHome = parts.TransformOf("btnHome");
  btnNewBest = parts.TransformOf("btnNewBest");
  btnNewBestArea = parts.TransformOf("btnNewBestArea");
  btnShare = parts.TransformOf("btnShare");

  // The handlers hold a bare this, so none of them may be called once the component is gone.
  parts.Bind("btnNewGameClicked", [this] { btnNewGameClicked(); });
  parts.Bind("btnHomeClicked", [this] { btnHomeClicked(); });
  parts.Bind("BtnAchievementsClicked", [this] { BtnAchievementsClicked(); });
  parts.Bind("BtnShareClicked", [this] { BtnShareClicked(); });
}

// The bus and the tween engine must be fetched before StartAnimation, which reads both. Showing
// the share button here also brings it back if a press in an earlier opening left it hidden.
void GameOverScreenSript::OnEnable() {
  uiEventManager = UIEventManager::GetUIEventManager();
  tweens = GetScene().Find<engine::Tweens>();
  Show(btnShare, !ConfigStates::disableScreenshotSharing);
  StartAnimation();
}

// The switch is read once here, so a later change does not move the button; BtnAchievementsClicked
// therefore checks the switch again on each press.
void GameOverScreenSript::Start() { Show(btn2, !ConfigStates::disableLeaderBoard); }

void GameOverScreenSript::LateUpdate() {
  if (!isTakeScreenShot) return;
  // Lowered before the coroutine starts, so one press gives one capture and not one per frame.
  isTakeScreenShot = false;
  StartCoroutine(RecordFrame());
}

engine::Routine GameOverScreenSript::RecordFrame() {
  co_await engine::EndOfFrame{};
  const bool written = ScreenShotRecorder::RecordToFile(GetScene(), ScreenShotRecorder::kGameOverPrefix);
  // Comes after the capture, so the button is not in the saved picture, and does not depend on the
  // result, so a failed write still leaves the player a button to try again.
  Show(btnShare, true);
  // The preview is a second capture of the same frame, so it never waits for the file;
  // with no file there is nothing to share or delete, so no dialog.
  if (written) ScreenShotRecorder::OpenPreview(GetScene(), screenID);
}

void GameOverScreenSript::OnDisable() {
  entry.Kill();
  if (uiEventManager) uiEventManager->FireEvent(GameOverUIClosed{});
}

// Works in a fixed order: hide the parts, copy the run's numbers into locals, send the frame rate
// report, then build the sequence. The counts run to the copied values, so a later change of the
// shared state does not alter an entry that is already playing. The share button is not among the
// scaled parts; OnEnable alone decides whether it shows at opening.
void GameOverScreenSript::StartAnimation() {
  using Values = UiUpdatedStaticValues;
  for (engine::Transform* part : {txtHeading, txtSubH1, txtSubH2, txtSubH3, txtSubH4, txtSubH5, txtSubH6,
                                  txtSubH7, txtSubH8, btn1, btn2, btnHome, btnNewBest, btnNewBestArea})
    SetScale(part, 0);

  // The hits are consumed: showing the screen again without a new run shows 0.
  const int hits = Values::attempts;
  Values::attempts = 0;
  const int score = Values::score;
  const int area = Values::currentArea;
  const int best = Values::bestScore;

  // The report goes out before the entry plays. The sum holds one sample per
  // completed area, hence area - 1.
  if (area >= 2 && Values::totalFPSofAllAreas != 0) {
    // Integer division: a sum of 174 on reaching area 4 covers three completed areas and gives 58.
    // The test for area 2 or more keeps the divisor at 1 at least.
    const int average = Values::totalFPSofAllAreas / (Values::currentArea - 1);
    Constants::MyFireBaseLogger::Fire("average_fps", Constants::MyFireBaseLogger::AVG_FPS,
                                      "fps : " + std::to_string(average));
    // Cleared once reported, so opening the screen again without a new run sends no second report.
    Values::totalFPSofAllAreas = 0;
  }

  // Stops an entry left from an earlier call, so two sequences never drive the same parts.
  entry.Kill();
  if (!tweens) return;
  engine::Tweens& t = *tweens;
  entry = t.Sequence().SetTarget(Liveness());
  // The times are absolute from the start of the sequence, so a missing part leaves the timing of
  // the others as it was.
  const auto insertGrow = [&](float at, engine::Transform* part, float duration) {
    if (part) entry.Insert(at, GrowIn(t, *part, duration));
  };
  // Intermediate numbers round to the nearest int; the last step lands on the value.
  const auto insertCount = [&](float at, int value, void (GameOverScreenSript::*setter)(int)) {
    // Linear over 1.5 s: a score of 300 reads about 100 after half a second.
    entry.Insert(at, t.To([] { return 0; }, [this, setter](int v) { (this->*setter)(v); }, value, 1.5f)
                         .SetEase(engine::Ease::Linear));
  };
  const auto insertBadge = [&](engine::Transform* badge, float duration, bool& flag) {
    if (!flag) return;  // stays at scale 0, unseen
    UIEventManager* ui = uiEventManager;
    const auto announce = [ui] {
      if (ui) ui->FireEvent(NewAchievement{});
    };
    // The flag is a reference to a static value, so the callback may use it long after this
    // function has returned. Passing a local variable as the flag would leave it dangling.
    const auto consume = [&flag] { flag = false; };
    if (badge) {
      entry.Insert(4.0f, GrowIn(t, *badge, duration).OnStart(announce).OnComplete(consume));
    } else {
      // Without a badge object the same two moments are kept: the record still goes out at 4 s,
      // and the flag is cleared when the badge would have finished, at 4.8 s for the area.
      entry.InsertCallback(4.0f, announce).InsertCallback(4.0f + duration, consume);
    }
  };

  if (txtHeading) entry.Append(GrowIn(t, *txtHeading, 0.7f));
  entry.AppendInterval(0.2f);
  // The rows follow each other by a second: score at 1 s, area and hits at 2 s, best score and two
  // buttons at 3 s, badges at 4 s, home at 5 s. A count lasts 1.5 s, so it still runs when the
  // next row appears.
  insertGrow(1.0f, txtSubH1, 0.7f);
  insertGrow(1.0f, txtSubH2, 1.0f);
  insertCount(1.0f, score, &GameOverScreenSript::SetScoreText);
  insertGrow(2.0f, txtSubH3, 0.5f);
  insertGrow(2.0f, txtSubH5, 0.5f);
  insertGrow(2.0f, txtSubH4, 0.7f);
  insertGrow(2.0f, txtSubH6, 0.7f);
  insertCount(2.0f, area, &GameOverScreenSript::SetAreaText);
  insertCount(2.0f, hits, &GameOverScreenSript::SetTotalAttempts);
  insertGrow(3.0f, txtSubH7, 0.5f);
  insertGrow(3.0f, btn1, 0.5f);
  insertGrow(3.0f, txtSubH8, 0.7f);
  insertGrow(3.0f, btn2, 0.8f);
  insertCount(3.0f, best, &GameOverScreenSript::SetBestScoreText);
  insertBadge(btnNewBest, 0.5f, Values::isNewBestScoreAchieved);
  insertBadge(btnNewBestArea, 0.8f, Values::isNewBestAreaAchieved);
  insertGrow(5.0f, btnHome, 0.7f);
}

void GameOverScreenSript::btnNewGameClicked() {
  if (uiEventManager) uiEventManager->FireEvent(StartNewGame{});
}

void GameOverScreenSript::btnHomeClicked() {
  using Values = UiUpdatedStaticValues;
  Constants::MyFireBaseLogger::Fire("gameover", Constants::MyFireBaseLogger::HOME_PAGE_FROM_GAMEOVER_CLICKED,
                                    std::string("from : Game over and new score : ") +
                                        Logger::Flag(Values::isNewBestScoreAchieved) +
                                        " New Area : " + Logger::Flag(Values::isNewBestAreaAchieved));
  // From the game over screen the screen stack goes home after its delay.
  if (uiEventManager) uiEventManager->FireEvent(GoToHome{.comingFrom = screenID, .ignoreModule = 0});
}

void GameOverScreenSript::BtnAchievementsClicked() {
  using Values = UiUpdatedStaticValues;
  if (ConfigStates::disableLeaderBoard) return;
  Constants::MyFireBaseLogger::Fire(
      "gameover", Constants::MyFireBaseLogger::ACHIEVEMENTS_PAGE_FROM_GAMEOVER_CLICKED,
      std::string("from : G.O. new score : ") + Logger::Flag(Values::isNewBestScoreAchieved) +
          " New Area : " + Logger::Flag(Values::isNewBestAreaAchieved) +
          "Scr : " + std::to_string(RoundToHundredsHalfEven(Values::score)));
  if (!uiEventManager) return;
  // Everyone but the screen stack treats this as going home (the run is reset and
  // the home world built); the stack itself opens the achievements screen instead.
  uiEventManager->FireEvent(
      GoToHome{.comingFrom = screenID, .ignoreModule = Constants::KeyIgnoreModules::IGNORE_UI});
  // The record before this one told the screen stack to ignore it, so this one is what changes the
  // screen.
  uiEventManager->FireEvent(
      ShowNewScreen{.newScreenID = Constants::ScreenIDs::ACHIEVEMENTS, .currentScreenID = screenID});
}

// Takes no picture itself: it raises the flag for LateUpdate and hides the button, so that the
// frame is drawn without it.
void GameOverScreenSript::BtnShareClicked() {
  if (ConfigStates::disableScreenshotSharing) return;
  isTakeScreenShot = true;
  Show(btnShare, false);
  using Values = UiUpdatedStaticValues;
  Constants::MyFireBaseLogger::Fire("screenshot", Constants::MyFireBaseLogger::SCREENSHOT_TAKEN,
                                    std::string("Game over and New Score : ") +
                                        Logger::Flag(Values::isNewBestScoreAchieved) +
                                        " New Area : " + Logger::Flag(Values::isNewBestAreaAchieved));
}

// These four share one signature, which lets insertCount take any of them as a member pointer.
void GameOverScreenSript::SetScoreText(int value) { SetLabel(scoreText, value); }
void GameOverScreenSript::SetAreaText(int value) { SetLabel(areaText, value); }
void GameOverScreenSript::SetTotalAttempts(int value) { SetLabel(rankText, value); }
void GameOverScreenSript::SetBestScoreText(int value) { SetLabel(bestScoreText, value); }

// 1250 splits into 12 and 50, and 12 is even, so it gives 1200; 1350 gives 1400, and 1251 gives
// 1300. For -150 the division yields -1 and -50, corrected to -2 and 50, so the result is -200.
int GameOverScreenSript::RoundToHundredsHalfEven(int score) noexcept {
  int hundreds = score / 100;
  int rest = score % 100;
  if (rest < 0) {  // floor division, so the rest is 0..99
    rest += 100;
    --hundreds;
  }
  // The oddness test compares with 0 and not 1, because the remainder of a negative odd number is
  // -1.
  if (rest > 50 || (rest == 50 && hundreds % 2 != 0)) ++hundreds;
  return hundreds * 100;
}

}  // namespace game
