/*
 * Shows the player's bests and rank with animated counters and bars, and sends them on to upload,
 * leaderboard, screenshot or home. Each activation resets the widgets, plays the entry from a
 * snapshot of the shared values, then compares those values with the last uploaded ones to choose
 * the badges. The buttons stay inert until the entry sets isAnimationCompleted. Uploads and the
 * leaderboard go through the Dialog screen, and the result comes back as an event that updates the
 * stored record. A screenshot passes from the button through LateUpdate to a coroutine at the end
 * of the frame.
 */
#include "game/ui/AchievementScreenScript.h"

#include <spdlog/spdlog.h>

#include <utility>

#include "engine/platform/ScreenCapture.h"
#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutParts.h"
#include "engine/ui/UiTweens.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsLeaderboards.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/LeaderBoardData.h"
#include "game/services/ConfigStates.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/services/ScreenShotRecorder.h"
#include "game/ui/ScreenParts.h"

namespace game {

namespace {

using S = Constants::ScreenIDs;
using Shared = UiUpdatedStaticValues;
using Logger = Constants::MyFireBaseLogger;
constexpr const char* kLayoutFile = "data/ui/achievements.toml";
constexpr const char* kInsufficient =
    "Insufficient Score/Area to Upload. Minimum <b>Score : 50</b> and <b>Area : 3</b>";

}  // namespace

void AchievementScreenScript::BindLayout(engine::GameObject& root) {
  const engine::LayoutParts parts{root, "AchievementScreenScript", kLayoutFile};
  scoreText = parts.Get<engine::Label>("scoreText");
  levelText = parts.Get<engine::Label>("levelText");
  rankText = parts.Get<engine::Label>("rankText");
  imgScoreFill = parts.Get<engine::Image>("imgScoreFill");
  imgLevelFill = parts.Get<engine::Image>("imgLevelFill");
  imgRankFill = parts.Get<engine::Image>("imgRankFill");
  btnNewScoreObj = parts.TransformOf("btnNewScoreObj");
  btnNewAreaObj = parts.TransformOf("btnNewAreaObj");
  txtCurrentWorldRecord = parts.Get<engine::Label>("txtCurrentWorldRecord");
  txtHeading = parts.TransformOf("txtHeading");
  objBest = parts.TransformOf("objBest");
  objMaxLevel = parts.TransformOf("objMaxLevel");
  objRank = parts.TransformOf("objRank");
  btnHome = parts.TransformOf("btnHome");
  btnUpload = parts.TransformOf("btnUpload");
  BtnLeaderBoard = parts.TransformOf("BtnLeaderBoard");
  txtWorldRecord = parts.TransformOf("txtWorldRecord");
  btnShare = parts.TransformOf("btnShare");
  const std::pair<const char*, void (AchievementScreenScript::*)()> buttons[] = {
      {"BtnUploadClicked", &AchievementScreenScript::BtnUploadClicked},
      {"BtnLeaderBoardClicked", &AchievementScreenScript::BtnLeaderBoardClicked},
      {"BtnShareClicked", &AchievementScreenScript::BtnShareClicked},
      {"BtnBackClicked", &AchievementScreenScript::BtnBackClicked},
  };
  // The member pointer is copied into the closure because the array is gone once BindLayout
  // returns. The closures also keep a raw this, so the component must outlive the bindings.
  for (const auto& [handler, method] : buttons) {
    parts.Bind(handler, [this, m = method] { (this->*m)(); });
    parts.Hold(handler, [this] { return !isAnimationCompleted; });  // every button waits for the entry
  }
}

void AchievementScreenScript::OnEnable() {
  uiEventManager = UIEventManager::GetUIEventManager();
  tweens = GetScene().Find<engine::Tweens>();
  // The flag is set only when there is a bus, so an activation without one leaves the registration
  // to a later visit. Without the flag, every visit would register the handlers again.
  if (!isAlreadyRegistered && uiEventManager) {
    isAlreadyRegistered = true;
    uiEventManager->RegisterListener<&AchievementScreenScript::LeaderBoardResult>(this);
    uiEventManager->RegisterListener<&AchievementScreenScript::UpdateWorldRecord>(this);
    uiEventManager->RegisterListener<&AchievementScreenScript::RankAnimation>(this);
  }
  Show(btnUpload, !ConfigStates::disableLeaderBoard);
  Show(BtnLeaderBoard, !ConfigStates::disableLeaderBoard);
  Show(btnShare, !ConfigStates::disableScreenshotSharing);
  SetScoreText(0);
  SetLevelText(0);
  if (rankText) rankText->SetText("---");
  for (engine::Image* fill : {imgScoreFill, imgLevelFill, imgRankFill})
    if (fill) fill->fillAmount = 0;
  // Has to come before the record is loaded further down, or the old file would still supply the
  // uploaded values.
  if (eraseLBData) {
    DataManager::SaveLeaderBoardDataToDisk(nullptr);
    eraseLBData = false;
  }
  if (mainCamera && tweens) {
    // A previous zoom is stopped first so that two tweens never write the same field of view. The
    // tween holds a pointer into the camera, hence the camera object's liveness as its target and
    // not this screen's. OnDisable does not stop it.
    cameraTween.Kill();
    cameraTween =
        tweens->To(&mainCamera->fieldOfView, static_cast<float>(Constants::MyUnits::CameraNormalFoV), 1.0f)
            .SetEase(engine::Ease::OutBack)
            .SetTarget(mainCamera->GetGameObject().Liveness());
  }
  EntryAnimation();
  // Zero stands for "not known yet", so values already held in memory are not overwritten from
  // disk. With no file the score stays 0 and the area becomes 1: a best area of 1 is then nothing
  // new, while 2 earns a badge.
  if (uploadedScore == 0 || uploadedMaxArea == 0) {
    const std::optional<LeaderBoardData> record = DataManager::LoadLBDataFromDisk();
    if (uploadedScore == 0 && record) uploadedScore = record->uploadedBestScore;
    if (uploadedMaxArea == 0) uploadedMaxArea = record ? record->UploadedMaxLevel : 1;
  }
  // Must follow the load above, since the badges compare against the uploaded values it fills in.
  NewValueBadges();
  ShowWorldRecord();
}

void AchievementScreenScript::OnDisable() {
  // Unfinished animations stop where they are; the next activation starts from zero.
  entry.Kill();
  rankSequence.Kill();
  badges.Kill();
  worldRecordTween.Kill();
}

void AchievementScreenScript::LateUpdate() {
  if (!isTakeScreenShot) return;
  // Cleared before the coroutine starts, so one press gives one capture, not one per frame.
  isTakeScreenShot = false;
  StartCoroutine(RecordFrame());
}

// The casts keep the fraction that integer division would drop: 30 against a record of 120 gives
// 0.25. The result may exceed 1, as with 150 against 100, so the caller does the clamping.
float AchievementScreenScript::Ratio(std::int64_t value, std::int64_t record) noexcept {
  if (value == 0 || record == 0) return 0;
  return static_cast<float>(value) / static_cast<float>(record);
}

// Rank 1 fills the bar completely, rank 100 leaves 0.01, and both an unknown rank of 0 and rank
// 101 leave it empty.
float AchievementScreenScript::RankFill(int rank) noexcept {
  return rank >= 1 && rank <= 100 ? static_cast<float>(101 - rank) / 100.0f : 0.0f;
}

void AchievementScreenScript::SetScoreText(int value) {
  if (scoreText) scoreText->SetText(std::to_string(value));
}
void AchievementScreenScript::SetLevelText(int value) {
  if (levelText) levelText->SetText(std::to_string(value));
}
// Zero and below read as "#---", which is also what the count-up shows at its start and what an
// unranked player keeps.
void AchievementScreenScript::SetRankText(int value) {
  if (rankText) rankText->SetText(value <= 0 ? "#---" : "#" + std::to_string(value));
}

void AchievementScreenScript::EntryAnimation() {
  isAnimationCompleted = false;
  // Copied once so that the counters and the bars of this run agree even if the shared values
  // change while it plays.
  const int best = Shared::bestScore;
  const int level = Shared::bestLevel;
  const int rank = Shared::rank;
  // A ratio above 1 shows as a full bar.
  const float scoreRatio = std::min(1.0f, Ratio(best, Shared::leaderBoardBestScore));
  const float levelRatio = std::min(1.0f, Ratio(level, Shared::leaderBoardBestLevel));
  const float rankFill = RankFill(rank);
  // These are the same nine parts that the sequence below grows back. A part added here but not
  // there would stay invisible.
  for (engine::Transform* part : {txtHeading, objBest, objMaxLevel, objRank, btnHome, btnUpload,
                                  BtnLeaderBoard, txtWorldRecord, btnShare})
    SetScale(part, 0);
  entry.Kill();
  if (!tweens) {
    isAnimationCompleted = true;
    return;
  }
  engine::Tweens& t = *tweens;
  entry = t.Sequence().SetTarget(Liveness());
  const auto grow = [&](float at, engine::Transform* part, float duration) {
    if (part) entry.Insert(at, GrowIn(t, *part, duration));
  };
  // The getter always returns 0, so the count starts from zero whatever the label shows. The inner
  // closure copies the setter, because it runs long after this function's locals are gone.
  const auto count = [&](float at, int value, void (AchievementScreenScript::*setter)(int)) {
    entry.Insert(at, t.To([] { return 0; }, [this, setter](int v) { (this->*setter)(v); }, value, 0.7f)
                         .SetEase(engine::Ease::Linear));
  };
  const auto fill = [&](float at, engine::Image* image, float to, float duration) {
    if (image) entry.Insert(at, engine::TweenFill(t, *image, to, duration).SetEase(engine::Ease::OutBack));
  };
  grow(0, txtHeading, 0.7f);
  grow(0, objBest, 0.3f);
  grow(0, objMaxLevel, 0.5f);
  grow(0, objRank, 0.8f);
  count(1, best, &AchievementScreenScript::SetScoreText);
  fill(1, imgScoreFill, scoreRatio, 0.5f);
  count(1, level, &AchievementScreenScript::SetLevelText);
  fill(1, imgLevelFill, levelRatio, 0.7f);
  count(1, rank, &AchievementScreenScript::SetRankText);
  fill(1, imgRankFill, rankFill, 0.7f);
  grow(1, btnUpload, 0.7f);
  grow(1, BtnLeaderBoard, 0.9f);
  grow(1, txtWorldRecord, 1.0f);
  // The home button sets the length of the entry: it starts at 3 s and takes 1 s, while everything
  // else is done by 3 s. With it in the layout, the buttons therefore begin to answer after about
  // 4 s.
  grow(3, btnHome, 1.0f);
  grow(2, btnShare, 1.0f);
  entry.OnComplete([this] { isAnimationCompleted = true; });
}

void AchievementScreenScript::NewValueBadges() {
  // Both flags are set before the early return below because the button handlers read them too.
  // The comparison is strict: 120 uploaded against a best of 150 is new, 150 against 150 is not.
  isNewScoreFound = uploadedScore < Shared::bestScore;
  // An uploaded area of 0 counts as area 1, so the first area alone never appears as new.
  isNewMaxLevelFound = (uploadedMaxArea == 0 ? 1 : uploadedMaxArea) < Shared::bestLevel;
  SetScale(btnNewScoreObj, 0);
  SetScale(btnNewAreaObj, 0);
  badges.Kill();
  if (ConfigStates::disableLeaderBoard || !tweens) return;
  badges = tweens->Sequence().SetTarget(Liveness());
  badges.AppendInterval(2.0f);
  // Both badges are inserted at the same moment, 2 s in, so they pop up together when both values
  // are new.
  for (auto [badge, flag] :
       {std::pair{btnNewScoreObj, isNewScoreFound}, std::pair{btnNewAreaObj, isNewMaxLevelFound}})
    if (flag && badge) badges.Insert(2.0f, GrowIn(*tweens, *badge, 0.5f));
}

// Records below 50 points or below area 2 are shown as dashes, each judged by itself: a score of
// 50 with area 1 gives "Score : 50" and "Best Area : ---".
std::string AchievementScreenScript::WorldRecordText() {
  const std::string score =
      Shared::leaderBoardBestScore >= 50 ? std::to_string(Shared::leaderBoardBestScore) : std::string("---");
  const std::string area =
      Shared::leaderBoardBestLevel >= 2 ? std::to_string(Shared::leaderBoardBestLevel) : std::string("---");
  return "Current World Record\nScore : " + score + "\nBest Area : " + area;
}

// Serves both the activation and the arrival of leaderboard data, so a growth still running is
// stopped before the new one starts from zero.
void AchievementScreenScript::ShowWorldRecord() {
  SetScale(txtWorldRecord, 0);
  if (txtCurrentWorldRecord) txtCurrentWorldRecord->SetText(WorldRecordText());
  worldRecordTween.Kill();
  if (tweens && txtWorldRecord) worldRecordTween = GrowIn(*tweens, *txtWorldRecord, 1.0f);
}

// The record's content is ignored: the text is built from the shared leaderboard values, which the
// sender must have updated before firing.
void AchievementScreenScript::UpdateWorldRecord(const LeaderboardDataLoded&) { ShowWorldRecord(); }

// Replays the rank part alone, in its own sequence, so that a rank arriving late does not restart
// the whole entry. The rank is read from the shared state and not from the record, so it has to be
// stored there before the event is fired.
void AchievementScreenScript::RankAnimation(const UpdateRank&) {
  SetScale(objRank, 0);
  if (imgRankFill) imgRankFill->fillAmount = 0;
  rankSequence.Kill();
  if (!tweens) return;
  engine::Tweens& t = *tweens;
  const int rank = Shared::rank;
  rankSequence = t.Sequence().SetTarget(Liveness());
  if (objRank) rankSequence.Append(GrowIn(t, *objRank, 0.8f));
  // The badge grows from 0 to 0.8 s; the count and the bar then run together from 1.0 to 1.7 s.
  rankSequence.Insert(
      1.0f,
      t.To([] { return 0; }, [this](int v) { SetRankText(v); }, rank, 0.7f).SetEase(engine::Ease::Linear));
  if (imgRankFill)
    rankSequence.Insert(
        1.0f, engine::TweenFill(t, *imgRankFill, RankFill(rank), 0.7f).SetEase(engine::Ease::OutBack));
}

void AchievementScreenScript::LeaderBoardResult(const LeaderboardUploadResult& record) {
  const bool scoreTaken = record.isSuccess || record.scoreAccepted;
  const bool areaTaken = record.isSuccess || record.areaAccepted;
  // When the service took neither value, the file and the uploaded values in memory stay as they
  // were.
  if (!scoreTaken && !areaTaken) return;
  // The record keeps only what the service took: a value it refused keeps its badge and
  // goes up again with the next upload.
  LeaderBoardData uploaded = DataManager::LoadLBDataFromDisk().value_or(
      LeaderBoardData{uploadedScore, uploadedMaxArea == 0 ? 1 : uploadedMaxArea});
  // If the score was accepted and the area refused, the new score is saved next to the previously
  // uploaded area.
  if (scoreTaken) uploaded.uploadedBestScore = Shared::bestScore;
  if (areaTaken) uploaded.UploadedMaxLevel = Shared::bestLevel;
  DataManager::SaveLeaderBoardDataToDisk(&uploaded);
  // The copies in memory follow the file, so the next activation compares against what was just
  // accepted and drops the badge for it.
  uploadedScore = uploaded.uploadedBestScore;
  uploadedMaxArea = uploaded.UploadedMaxLevel;
}

// Opens the dialog in its loading state, where it first assumes a sign-in for the leaderboard. The
// caller fires the event that starts the actual work afterwards.
void AchievementScreenScript::OpenLoadingDialog() {
  if (!uiEventManager) return;
  uiEventManager->FireEvent(ShowNewScreen{
      .newScreenID = S::DIALOG,
      .currentScreenID = screenID,
      .dData = DialogData{.typeOfAction = Constants::TypeOfActionsForDialogUI::LEADERBOARD_LOADING}});
}

void AchievementScreenScript::BtnUploadClicked() {
  if (ConfigStates::disableLeaderBoard || !isAnimationCompleted) return;
  // Hidden so that a second press cannot start another upload. When the dialog opens, the button
  // stays hidden until OnEnable shows it again; the message path below restores it at once.
  Show(btnUpload, false);
  const bool enough = Shared::bestScore >= 50 || Shared::bestLevel >= 3;
  std::string message;
  if (isNewScoreFound || isNewMaxLevelFound) {
    if (enough) {
      // The dialog has to be up first: it switches from waiting for a sign-in to waiting for an
      // upload only if it is already showing its loading state when ScoreUploadClicked arrives.
      OpenLoadingDialog();
      if (uiEventManager) uiEventManager->FireEvent(ScoreUploadClicked{});
      return;
    }
    message = kInsufficient;
  } else {
    message = enough ? "Database is Up-to-date !" : kInsufficient;
  }
  if (uiEventManager) uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = message});
  Show(btnUpload, true);
}

void AchievementScreenScript::BtnLeaderBoardClicked() {
  if (ConfigStates::disableLeaderBoard || !isAnimationCompleted) return;
  Show(BtnLeaderBoard, false);
  Logger::Fire("Achievements", Logger::LEADERBOARD_PAGE_CLICKED,
               std::string("from :Achievements and new score : ") + (isNewScoreFound ? "Yes" : "No"));
  OpenLoadingDialog();
  // Fired after the dialog is open, because the dialog ignores a sign-in answer it is not waiting
  // for. On success it asks for the top scores itself.
  if (uiEventManager) uiEventManager->FireEvent(DoAuthentication{});
}

void AchievementScreenScript::BtnShareClicked() {
  if (ConfigStates::disableScreenshotSharing || !isAnimationCompleted) return;
  // Only a request: LateUpdate picks it up and starts the capture, by which time the share button
  // below is already hidden.
  isTakeScreenShot = true;
  Show(btnShare, false);  // kept out of the picture
  Logger::Fire("screenshot", Logger::SCREENSHOT_TAKEN,
               std::string("Screenshot achievement and New Score : ") +
                   Logger::Flag(Shared::isNewBestScoreAchieved) +
                   " New Area : " + Logger::Flag(Shared::isNewBestAreaAchieved));
}

void AchievementScreenScript::BtnBackClicked() {
  // Repeats the hold set in BindLayout, because this method is public and can be called without
  // going through the bound button.
  if (!isAnimationCompleted) return;
  if (uiEventManager)
    uiEventManager->FireEvent(ShowNewScreen{.newScreenID = S::HOME, .currentScreenID = screenID});
}

engine::Routine AchievementScreenScript::RecordFrame() {
  co_await engine::EndOfFrame{};
  engine::Scene& scene = GetScene();
  // Tested here as well as in RecordToFile, which would tell the player that saving failed. On a
  // machine that cannot capture, this path just logs and brings the button back.
  if (!scene.Find<engine::ScreenCapture>()) {
    spdlog::warn("Achievements: no screen capture on this machine; no screenshot taken");
    Show(btnShare, true);
    co_return;
  }
  const bool written = ScreenShotRecorder::RecordToFile(scene, ScreenShotRecorder::kAchievementsPrefix);
  // Comes after the file capture, to keep the button out of it, and runs whether or not the file
  // was written, so a failed capture does not cost the screen its share button.
  Show(btnShare, true);
  // Skipped on failure, since the dialog would otherwise offer to share or delete a picture that
  // was never saved.
  if (written) ScreenShotRecorder::OpenPreview(scene, screenID);
}

}  // namespace game
