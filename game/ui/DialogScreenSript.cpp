#include "game/ui/DialogScreenSript.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/render/RenderTexture.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutParts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsLeaderboards.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/services/ScreenShotManager.h"
#include "game/services/ScreenShotRecorder.h"
#include "game/ui/ScreenParts.h"

namespace game {

namespace {

using S = Constants::ScreenIDs;
using Action = Constants::TypeOfActionsForDialogUI;
using Shared = UiUpdatedStaticValues;
using Logger = Constants::MyFireBaseLogger;
constexpr const char* kLayoutFile = "data/ui/dialog.toml";
// Names our own service: the game has no other.
constexpr const char* kLeaderboardDescription =
    "Fernhollow online leaderboard is loading.\nPlease wait.\nDepending on the traffic, It may take few "
    "seconds.";

}  // namespace

void DialogScreenSript::BindLayout(engine::GameObject& root) {
  const engine::LayoutParts parts{root, "DialogScreenSript", kLayoutFile};
  txtTitle = parts.Get<engine::Label>("txtTitle");
  txtDescription = parts.Get<engine::Label>("txtDescription");
  imgLoading = parts.Get<engine::Image>("imgLoading");
  imgLoadingInner = parts.Get<engine::Image>("imgLoadingInner");
  btnYes = parts.Object("btnYes");
  btnNo = parts.Object("btnNo");
  btnBack = parts.Object("btnBack");
  rImgScreenshot = parts.Get<engine::Image>("rImgScreenshot");
  imgOutline = parts.Get<engine::Image>("imgOutline");
  // The layout's size is kept here because FitPreviewFrame overwrites sizeDelta. Each fit starts
  // from this box; otherwise the frame would shrink further with each picture of a different
  // shape.
  if (imgOutline)
    if (auto* rect = imgOutline->GetGameObject().GetComponent<engine::RectTransform>())
      previewFrameBox = rect->sizeDelta;
  const std::pair<const char*, void (DialogScreenSript::*)()> buttons[] = {
      {"BtnYesClicked", &DialogScreenSript::BtnYesClicked},
      {"BtnNoClicked", &DialogScreenSript::BtnNoClicked},
      {"BtnBackClicked", &DialogScreenSript::BtnBackClicked},
  };
  for (const auto& [handler, method] : buttons) parts.Bind(handler, [this, m = method] { (this->*m)(); });
}

void DialogScreenSript::OnEnable() {
  uiEventManager = UIEventManager::GetUIEventManager();
  if (!isAlreadyRegistered && uiEventManager) {
    isAlreadyRegistered = true;
    uiEventManager->RegisterListener<&DialogScreenSript::SetDescription>(this);
    uiEventManager->RegisterListener<&DialogScreenSript::LeaderboardUploadStatus>(this);
    uiEventManager->RegisterListener<&DialogScreenSript::GotoLeaderboardScreen>(this);
    uiEventManager->RegisterListener<&DialogScreenSript::LeaderBoardDataAvailable>(this);
    uiEventManager->RegisterListener<&DialogScreenSript::UploadStarted>(this);
    uiEventManager->RegisterListener<&DialogScreenSript::NoTopScores>(this);
  }
  if (imgLoadingInner) imgLoadingInner->fillAmount = 0;
}

void DialogScreenSript::OnDisable() {
  // The routines end with the object; the ring's tween is ours to stop.
  ringFill.Kill();
  loadingAnimation = {};
  wayOut = {};
  awaiting = Awaiting::Nothing;  // what comes now comes late
}

// Both tests are needed to decide whether an event may change the screen: the object can be active
// while another screen is the current one, and answers can arrive long after the player has left.
bool DialogScreenSript::Showing() const {
  return GetGameObject().ActiveInHierarchy() && Shared::currentScreenID == screenID;
}

bool DialogScreenSript::AwaitingLeaderboard() const {
  return (awaiting == Awaiting::SignIn || awaiting == Awaiting::TopScores) && Showing();
}

void DialogScreenSript::SetDescription(const PrepareDialogScreen& record) {
  typeOfAction = record.dialogData.typeOfAction;
  isFromGameOver = record.isFromGameOver;
  awaiting = Awaiting::Nothing;
  if (typeOfAction == Action::LEADERBOARD_LOADING) {
    awaiting = Awaiting::SignIn;  // the leaderboard's; an upload says so next
    preview.reset();
    if (txtTitle) txtTitle->SetText("Connecting to service..");
    if (txtDescription) txtDescription->SetText(kLeaderboardDescription);
    Show(txtDescription, true);
    Show(imgLoading, true);
    Show(btnYes, false);
    Show(btnNo, false);
    Show(rImgScreenshot, false);
    Show(imgOutline, false);
    Show(btnBack, false);
    StopCoroutine(loadingAnimation);
    StopCoroutine(wayOut);
    loadingAnimation = StartCoroutine(LoadingAnimation());
    wayOut = StartCoroutine(LoadingWayOut());
  } else if (typeOfAction == Action::SCREEN_SHOT_SHARE) {
    StopCoroutine(loadingAnimation);
    StopCoroutine(wayOut);
    ringFill.Kill();
    if (txtTitle) txtTitle->SetText("Screenshot captured");
    if (txtDescription) txtDescription->SetText("You can share or view it in file manager");
    Show(txtDescription, true);
    Show(imgLoading, false);
    Show(btnYes, true);
    Show(btnNo, true);
    Show(rImgScreenshot, true);
    Show(imgOutline, true);
    // The loading state hides the way back; a screenshot always offers it.
    Show(btnBack, true);
    preview.reset();
    if (rImgScreenshot) rImgScreenshot->texture = nullptr;
    preview = record.dialogData.texture;
    // The UI draws render targets: the capture is uploaded into the runner's one.
    if (preview && previewTexture && rImgScreenshot && previewTexture->Upload(*preview))
      rImgScreenshot->texture = previewTexture;
    FitPreviewFrame();
  }
}

// Shrinks the frame to the picture's proportions. It returns to the full layout box first, and
// keeps that size when there is no picture or the rim leaves no room.
void DialogScreenSript::FitPreviewFrame() {
  if (!imgOutline || !rImgScreenshot) return;
  auto* frame = imgOutline->GetGameObject().GetComponent<engine::RectTransform>();
  auto* picture = rImgScreenshot->GetGameObject().GetComponent<engine::RectTransform>();
  if (!frame || !picture) return;
  frame->sizeDelta = previewFrameBox;
  if (!preview || preview->Empty()) return;
  // The picture keeps the frame's rim (its negative size) on every side.
  const engine::Vec2 rim{-picture->sizeDelta.x, -picture->sizeDelta.y};
  const float roomX = previewFrameBox.x - rim.x;
  const float roomY = previewFrameBox.y - rim.y;
  if (roomX <= 0 || roomY <= 0) return;
  // The smaller ratio makes the picture fit both ways. With a box of 820 x 620 and a rim of 20 x
  // 20 the room is 800 x 600; a 1920 x 1080 capture gives min(0.417, 0.556) = 0.417, a picture of
  // 800 x 450 and a frame of 820 x 470.
  const float scale =
      std::min(roomX / static_cast<float>(preview->width), roomY / static_cast<float>(preview->height));
  frame->sizeDelta = {static_cast<float>(preview->width) * scale + rim.x,
                      static_cast<float>(preview->height) * scale + rim.y};
}

engine::Routine DialogScreenSript::LoadingAnimation() {
  co_await engine::WaitForSeconds{1.0f};
  // The loop has no exit of its own; it ends when SetDescription stops the routine or the object
  // is disabled. Each round fills the ring in 2 s and waits 2.5 s, so the full ring stays for half
  // a second before it restarts.
  for (;;) {
    spdlog::info("LoadingAnimation started");
    if (auto* tweens = GetScene().Find<engine::Tweens>(); tweens && imgLoadingInner) {
      imgLoadingInner->fillAmount = 0;
      ringFill.Kill();
      ringFill = engine::TweenFill(*tweens, *imgLoadingInner, 1, 2.0f).OnComplete([] {
        spdlog::info("LoadingAnimation ended");
      });
    }
    co_await engine::WaitForSeconds{2.5f};
  }
}

engine::Routine DialogScreenSript::LoadingWayOut() {
  co_await engine::WaitForSeconds{loadingWayOutSeconds};
  if (typeOfAction != Action::LEADERBOARD_LOADING || awaiting == Awaiting::Nothing || !Showing()) co_return;
  spdlog::warn("Dialog: no answer from the games service after {} s; moving on", loadingWayOutSeconds);
  const bool upload = awaiting == Awaiting::Upload;
  awaiting = Awaiting::Nothing;  // the answer, if it comes, comes late
  if (upload) {
    if (uiEventManager) uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = "Upload failed"});
    MoveOn(S::ACHIEVEMENTS);
  } else {
    // With nothing loaded, the board is not known to be empty: it could not be loaded.
    if (Shared::topPlayerScoreList.empty()) Shared::topPlayerScoreListFailed = true;
    MoveOn(S::LEADERBOARD);
  }
}

void DialogScreenSript::MoveOn(int toScreen) {
  if (uiEventManager)
    uiEventManager->FireEvent(ShowNewScreen{.newScreenID = toScreen, .currentScreenID = screenID});
}

void DialogScreenSript::UploadStarted(const ScoreUploadClicked&) {
  if (typeOfAction == Action::LEADERBOARD_LOADING && awaiting != Awaiting::Nothing && Showing())
    awaiting = Awaiting::Upload;
}

void DialogScreenSript::GotoLeaderboardScreen(const UserAuthenticated& record) {
  if (record.isSuccess) {
    // A sign-in that answers after the dialog gave up starts nothing.
    if (awaiting != Awaiting::SignIn || !Showing()) return;
    awaiting = Awaiting::TopScores;
    if (uiEventManager) uiEventManager->FireEvent(LoadTopScores{});
    return;
  }
  // A refused sign-in ends the leaderboard's flow and an upload's (which signs in first).
  if (awaiting == Awaiting::Nothing || !Showing()) return;
  awaiting = Awaiting::Nothing;
  MoveOn(S::ACHIEVEMENTS);
}

void DialogScreenSript::LeaderBoardDataAvailable(const LeaderboardDataLoded&) {
  // The list may also come from the silent sign-in at start while the sign-in on
  // request is still out: the leaderboard can show it all the same. A list that comes
  // while the Leaderboard screen shows refreshes it there, in place.
  LeaderboardAnswered();
}

void DialogScreenSript::NoTopScores(const TopScoresUnavailable&) {
  // No names will come: the Leaderboard screen says why at once.
  LeaderboardAnswered();
}

void DialogScreenSript::LeaderboardAnswered() {
  if (typeOfAction != Action::LEADERBOARD_LOADING || !AwaitingLeaderboard()) return;
  awaiting = Awaiting::Nothing;
  MoveOn(S::LEADERBOARD);
}

const char* DialogScreenSript::UploadMessage(const LeaderboardUploadSuccess& record) {
  if (record.isSuccess) return "Leaderboard updated Successfully";
  if (record.updateNeeded) return "Update the game to post scores";
  if (record.replayMissing) return "No replay of this best is kept: set a new best to post it";
  if (record.scoreAccepted) return "Best score uploaded, but the best area upload failed";
  if (record.areaAccepted) return "Best area uploaded, but the best score upload failed";
  return "Upload failed";
}

void DialogScreenSript::LeaderboardUploadStatus(const LeaderboardUploadSuccess& record) {
  if (!uiEventManager) return;
  // Only the upload this dialog waits for speaks and moves on; one that answers after the
  // dialog gave up (it said "Upload failed") is recorded without a word.
  const bool waited = awaiting == Awaiting::Upload && Showing();
  if (waited) uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = UploadMessage(record)});
  uiEventManager->FireEvent(LeaderboardUploadResult{.isSuccess = record.isSuccess,
                                                    .scoreAccepted = record.scoreAccepted,
                                                    .areaAccepted = record.areaAccepted});
  if (!waited) return;
  awaiting = Awaiting::Nothing;
  MoveOn(S::ACHIEVEMENTS);
}

std::string DialogScreenSript::AnalyticsValue() const {
  if (isFromGameOver) return "Screenshot Gameover ";
  return std::string("Screenshot Achievement and New Score : ") +
         Logger::Flag(Shared::isNewBestScoreAchieved) +
         " New Area : " + Logger::Flag(Shared::isNewBestAreaAchieved);
}

void DialogScreenSript::BtnYesClicked() {
  if (typeOfAction == Action::SCREEN_SHOT_SHARE) {
    Logger::Fire("screenshot", Logger::SHARE_SS, AnalyticsValue());
    // A share that failed keeps the picture pending: the red banner said why, and the
    // bar offers it again at home.
    if (!ScreenShotRecorder::SharePending(GetScene())) return;
  }
  Shared::screenShotImageURL.clear();
}

void DialogScreenSript::DeleteScreenshot(std::string_view analyticsKey) {
  // The deletion needs the path, so it comes before the clearing. The callers differ in the
  // analytics key and in how they leave the dialog.
  Common::ScreenShotManager::DeleteScreenShot(Shared::screenShotImageURL);
  Shared::screenShotImageURL.clear();
  if (uiEventManager) uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = "Screenshot Removed"});
  Logger::Fire("screenshot", analyticsKey, AnalyticsValue());
}

void DialogScreenSript::BtnNoClicked() {
  DeleteScreenshot(Logger::DELETE_SS);
  // From the game over screen this is the way home after a run: it must end that run
  // as going home does (reset, the world for home rebuilt), not only show the menu.
  if (isFromGameOver && uiEventManager) {
    uiEventManager->FireEvent(GoToHome{.comingFrom = screenID, .ignoreModule = 0});
    return;
  }
  MoveOn(S::HOME);
}

void DialogScreenSript::BtnBackClicked() {
  DeleteScreenshot(Logger::ABORT_SS);
  if (uiEventManager) uiEventManager->FireEvent(GoToHome{.comingFrom = screenID, .ignoreModule = 0});
}

}  // namespace game
