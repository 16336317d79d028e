#include "game/ui/UIManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutParts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiButtons.h"
#include "engine/ui/UiTweens.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/services/ScreenShotManager.h"
#include "game/services/ScreenShotRecorder.h"
#include "game/ui/ScreenParts.h"

namespace game {

namespace {

using S = Constants::ScreenIDs;
using Shared = UiUpdatedStaticValues;
constexpr const char* kLayoutFile = "data/ui/shell.toml";
constexpr float kBannerHeight = 70;  // a banner of one line

// About how many lines a message takes in a label `width` wide. No font is at hand
// here (a headless run has none), so it is an estimate: the bold face averages a little
// under 0.6 em a character, and the markup tags take no room.
int EstimatedLines(std::string_view message, float fontSize, float width) {
  if (width <= 0 || fontSize <= 0) return 1;
  int lines = 0;
  std::size_t characters = 0;
  const auto endLine = [&] {
    const float length = static_cast<float>(characters) * 0.6f * fontSize;
    lines += std::max(1, static_cast<int>(std::ceil(length / width)));
    characters = 0;
  };
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message.compare(i, 3, "<b>") == 0) {
      i += 2;
    } else if (message.compare(i, 4, "</b>") == 0) {
      i += 3;
    } else if (message[i] == '\n') {
      endLine();
    } else if ((static_cast<unsigned char>(message[i]) & 0xC0) != 0x80) {
      ++characters;  // the first byte of a character
    }
  }
  endLine();
  return lines;
}

}  // namespace

void UIManager::BindLayout(engine::GameObject& root) {
  const engine::LayoutParts parts{root, "UIManager", kLayoutFile};
  backgroundImage = parts.Get<engine::Image>("backgroundImage");
  btnAlert = parts.Get<engine::RectTransform>("btnAlert");
  btnGreenAlert = parts.Get<engine::RectTransform>("btnGreenAlert");
  txtAlertMessage = parts.Get<engine::Label>("txtAlertMessage");
  txtGreenAlertMessage = parts.Get<engine::Label>("txtGreenAlertMessage");
  scoreBar = parts.Get<engine::RectTransform>("scoreBar");
  healthBar = parts.Get<engine::RectTransform>("healthBar");
  imgScoreFill = parts.Get<engine::Image>("imgScoreFill");
  imgHealthFill = parts.Get<engine::Image>("imgHealthFill");
  trnfScreenShotAvailContainer = parts.TransformOf("trnfScreenShotAvailContainer");
  txtScreenShotAvailability = parts.TransformOf("txtScreenShotAvailability");
  btnSSShare = parts.TransformOf("btnSSShare");
  btnSSDelete = parts.TransformOf("btnSSDelete");
  engine::BindButton(root, "ShareSSClicked", [this] { ShareSSClicked(); });
  engine::BindButton(root, "DeleteSSClicked", [this] { DeleteSSClicked(); });
  // Optional: a quit button in the scene (the power button of the home screen is the usual way).
  engine::BindButton(root, "QuitGame", [this] { QuitGame(); });
}

void UIManager::OnEnable() {
  screenStack.clear();
  uiEventManager = UIEventManager::GetUIEventManager();
  tweens = GetScene().Find<engine::Tweens>();
  if (!isAlreadyRegistered && uiEventManager) {
    uiEventManager->RegisterListener<&UIManager::ShowScreen>(this);
    uiEventManager->RegisterListener<&UIManager::GoToPreviousScreen>(this);
    uiEventManager->RegisterListener<&UIManager::NewGame>(this);
    uiEventManager->RegisterListener<&UIManager::GoHome>(this);
    uiEventManager->RegisterListener<&UIManager::GameOver>(this);
    uiEventManager->RegisterListener<&UIManager::OnUpdateBestScoreAndLevel>(this);
    uiEventManager->RegisterListener<&UIManager::OnUpdatePlayLaterStatus>(this);
    uiEventManager->RegisterListener<&UIManager::OnShowGameMessage>(this);
    uiEventManager->RegisterListener<&UIManager::OnShowGameGreenMessage>(this);
  }
  // The home screen is shown before the game-event handlers exist: its activation may
  // already fire orders (a forced update sends it on to the plus screen).
  screenStack.push_back(S::HOME);
  // A screenshot still pending from the last launch is offered at once.
  if (ActivateScreen(S::HOME)) showScreenShotAvailAnim(false);
  if (isAlreadyRegistered) return;
  eventManager = EventManager::GetEventManager();
  if (eventManager) {
    eventManager->RegisterListener<&UIManager::OnPlatFormType>(this);
    eventManager->RegisterListener<&UIManager::OnUpdateLevel>(this);
  }
  if (uiEventManager) uiEventManager->RegisterListener<&UIManager::OnPostProcessingEffectChange>(this);
  isAlreadyRegistered = true;
}

void UIManager::ShowScreen(const ShowNewScreen& record) {
  if (record.newScreenID == -1) {
    QuitGame();
    return;
  }
  // A return home still waiting out its second would otherwise show the home screen
  // on top of this one.
  if (pendingGoHome) StopCoroutine(pendingGoHome);
  SetScreenActive(activeScreenID, false);
  screenStack.push_back(record.newScreenID);
  const int leaving = Shared::currentScreenID;
  // The new screen becomes active (and prepares itself) before anything is sent to it.
  // If it has already moved on to another screen, that screen's order has done the rest.
  if (!ActivateScreen(record.newScreenID)) return;
  if (record.newScreenID == S::DIALOG && uiEventManager) {
    uiEventManager->FireEvent(
        PrepareDialogScreen{.dialogData = record.dData, .isFromGameOver = leaving == S::GAMEOVER});
  }
  MoveScoreAndHealthBar(record.newScreenID != S::GAME);
  if (record.newScreenID != S::HOME) showScreenShotAvailAnim(true);
}

void UIManager::GoToPreviousScreen(const GoBack& record) {
  if (record.currentScreenID == S::WORLDS && uiEventManager) uiEventManager->FireEvent(BackFromPreview{});
  // With fewer than two entries there is nothing to go back to: the way out that is
  // always safe is the home screen.
  const int previous =
      screenStack.size() >= 2 ? screenStack[screenStack.size() - 2] : static_cast<int>(S::HOME);
  SetScreenActive(record.currentScreenID, false);
  if (const auto it = std::find(screenStack.begin(), screenStack.end(), record.currentScreenID);
      it != screenStack.end())
    screenStack.erase(it);
  if (screenStack.empty()) screenStack.push_back(S::HOME);
  ActivateScreen(previous);
  // The score and health bars stay where they are.
  if (previous != S::HOME) showScreenShotAvailAnim(true);
}

void UIManager::GoHome(const GoToHome& record) {
  if (record.ignoreModule == Constants::KeyIgnoreModules::IGNORE_UI) return;
  screenStack.assign(1, S::HOME);
  SetScreenActive(activeScreenID, false);
  if (pendingGoHome) StopCoroutine(pendingGoHome);
  if (record.comingFrom == S::GAMEOVER) {
    // A breath of empty screen between the result and the home menu.
    pendingGoHome = StartCoroutine(GoHomeAfterDelay(1.0f));
    if (pendingGoHome) return;
  }
  FinishGoHome();
}

engine::Routine UIManager::GoHomeAfterDelay(float seconds) {
  co_await engine::WaitForSeconds{seconds};
  pendingGoHome = {};
  FinishGoHome();
}

void UIManager::FinishGoHome() {
  if (!ActivateScreen(S::HOME)) return;
  MoveScoreAndHealthBar(true);
  showScreenShotAvailAnim(false);
}

void UIManager::NewGame(const StartNewGame&) {
  if (uiEventManager) uiEventManager->FireEvent(StartGameOrLoadGame{.isLoadGame = false, .isGameOver = true});
  ShowScreen(ShowNewScreen{.newScreenID = S::GAME, .currentScreenID = S::GAMEOVER});
}

void UIManager::GameOver(const GameOverUI& record) {
  Shared::score = record.score;
  Shared::bestScore = record.highScore;
  Shared::bestLevel = record.highLevel;
  Shared::isNewBestScoreAchieved = record.isNewBest;
  Shared::isNewBestAreaAchieved = record.isNewBestArea;
  if (record.isNewWorldUnlocked) ShowGreenAlerter("New World Unlocked");
  ShowScreen(ShowNewScreen{.newScreenID = S::GAMEOVER, .currentScreenID = 0});
  showScreenShotAvailAnim(false);
}

void UIManager::showScreenShotAvailAnim(bool hide) {
  screenShotBarSequence.Kill();
  for (engine::Transform* part :
       {trnfScreenShotAvailContainer, txtScreenShotAvailability, btnSSShare, btnSSDelete})
    SetScale(part, 0);
  if (hide || Shared::screenShotImageURL.empty() || !tweens) return;
  if (txtScreenShotAvailability)
    if (auto* label = txtScreenShotAvailability->GetGameObject().GetComponent<engine::Label>())
      label->SetText("Screenshot available");
  engine::Tweens& t = *tweens;
  screenShotBarSequence = t.Sequence().SetTarget(Liveness());
  screenShotBarSequence.AppendInterval(1.0f);
  if (trnfScreenShotAvailContainer)
    screenShotBarSequence.Insert(1.0f, GrowIn(t, *trnfScreenShotAvailContainer, 0.6f));
  if (txtScreenShotAvailability) {
    const engine::LivenessPtr self = Liveness();
    screenShotBarSequence.Insert(1.0f, GrowIn(t, *txtScreenShotAvailability, 0.8f).OnComplete([this, self] {
      if (!self->alive || !tweens) return;
      for (engine::Transform* button : {btnSSShare, btnSSDelete})
        if (button) GrowIn(*tweens, *button, 0.6f).SetTarget(self);
    }));
  }
}

void UIManager::ShareSSClicked() {
  showScreenShotAvailAnim(true);
  using Log = Constants::MyFireBaseLogger;
  Log::Fire("screenshot", Log::SHARE_SS_NOTIFICATION,
            activeScreenID == S::HOME ? "share_notifictaion_from_home" : "share_notifictaion_from_gameover");
  if (!ScreenShotRecorder::SharePending(GetScene())) {
    // Not shared: the red banner said why, and the picture stays on offer.
    showScreenShotAvailAnim(false);
    return;
  }
  // The file stays until the next capture replaces it.
  Shared::screenShotImageURL.clear();
}

void UIManager::DeleteSSClicked() {
  showScreenShotAvailAnim(true);
  Common::ScreenShotManager::DeleteScreenShot(Shared::screenShotImageURL);
  if (uiEventManager) uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = "Screenshot Removed"});
  Shared::screenShotImageURL.clear();
  using Log = Constants::MyFireBaseLogger;
  Log::Fire(
      "screenshot", Log::DELETE_SS_NOTIFICATION,
      activeScreenID == S::HOME ? "delete_notification_from_home" : "delete_notification_from_gameover");
}

void UIManager::ShowAlerter(std::string_view message) {
  QueueAlert({.green = false, .message = std::string(message)});
}

void UIManager::ShowGreenAlerter(std::string_view message) {
  QueueAlert({.green = true, .message = std::string(message)});
}

void UIManager::QueueAlert(Alert alert) {
  if (!isAlertShowing) {
    PlayAlert(alert);
    return;
  }
  // The same message twice in a row says nothing new (a player tapping the camera
  // button again and again).
  if (alert == alertOnShow ||
      std::find(waitingAlerts.begin(), waitingAlerts.end(), alert) != waitingAlerts.end())
    return;
  if (waitingAlerts.size() >= kMostWaitingAlerts) {
    auto lost =
        std::find_if(waitingAlerts.begin(), waitingAlerts.end(), [](const Alert& a) { return a.green; });
    if (lost == waitingAlerts.end()) {
      if (alert.green) {
        spdlog::info("Too many messages at once; not shown: {}", alert.message);
        return;
      }
      lost = waitingAlerts.begin();
    }
    spdlog::info("Too many messages at once; not shown: {}", lost->message);
    waitingAlerts.erase(lost);
  }
  waitingAlerts.push_back(std::move(alert));
}

void UIManager::AlertEnded() {
  isAlertShowing = false;
  alertOnShow = {};
  while (!waitingAlerts.empty() && !isAlertShowing) {
    const Alert next = std::move(waitingAlerts.front());
    waitingAlerts.pop_front();
    PlayAlert(next);
  }
}

void UIManager::PlayAlert(const Alert& alert) {
  engine::RectTransform* banner = alert.green ? btnGreenAlert : btnAlert;
  engine::Label* text = alert.green ? txtGreenAlertMessage : txtAlertMessage;
  // The red banner holds 2 s between its grow and its shrink, the green one 5 s.
  const float secondsShown = alert.green ? 5.0f : 2.0f;
  const std::string_view message = alert.message;
  if (!banner || !tweens) return;
  if (text) {
    text->text.clear();
    text->SetAlpha(0);
  }
  banner->GetGameObject().SetActive(true);
  isAlertShowing = true;
  alertOnShow = alert;

  const float width = banner->sizeDelta.x;
  // A message too long for one line gets a taller banner, so that no line spills out of it.
  float height = kBannerHeight;
  if (text) {
    const auto* box = text->GetGameObject().GetComponent<engine::RectTransform>();
    const float textWidth = box && box->sizeDelta.x > 0 ? box->sizeDelta.x : width;
    height +=
        static_cast<float>(EstimatedLines(message, text->fontSize, textWidth) - 1) * text->fontSize * 1.2f;
  }
  engine::Tweens& t = *tweens;
  const engine::LivenessPtr self = Liveness();
  std::string shown(message);
  // On real time: a message that comes while the game is paused (a screenshot, a save)
  // is read then, not left as a banner frozen before its text appears.
  engine::TweenSequence sequence = t.Sequence().SetTarget(self).SetUpdate(true);
  sequence.Append(engine::TweenSizeDelta(t, *banner, {width, height}, 0.5f)
                      .SetEase(engine::Ease::OutBack)
                      .OnComplete([text, &t, shown = std::move(shown)] {
                        if (!text) return;
                        text->SetText(shown);
                        // Fades in while the banner holds, outside the sequence's timeline.
                        engine::TweenAlpha(t, *text, 1.0f, 0.3f).SetUpdate(true);
                      }));
  sequence.AppendInterval(secondsShown);
  if (text)
    sequence.Append(engine::TweenAlpha(t, *text, 0.0f, 0.5f));
  else
    sequence.AppendInterval(0.5f);
  sequence.Append(engine::TweenSizeDelta(t, *banner, {width, 0}, 0.3f).SetEase(engine::Ease::OutBack));
  // The shrink is the sequence's last step, so its end is the sequence's end: both the
  // banner and the flag are settled there (a child's own completion can be skipped when
  // the sequence reaches its end a hair before the child's float end).
  sequence.OnComplete([this, self, banner] {
    if (!self->alive) return;
    banner->GetGameObject().SetActive(false);
    AlertEnded();
  });
}

void UIManager::MoveScoreAndHealthBar(bool hide) {
  if (!tweens) return;
  engine::Tweens& t = *tweens;
  // A new move takes over from one still under way, so the bars never get two
  // targets at once.
  barsSequence.Kill();
  barsSequence = t.Sequence().SetTarget(Liveness());
  const float y = static_cast<float>(hide ? healthBarUpPositionY : healthBarDownPositionY);
  if (!hide) {
    if (imgScoreFill) imgScoreFill->fillAmount = 1;
    if (imgHealthFill) imgHealthFill->fillAmount = 0;
  }
  if (scoreBar)
    barsSequence.Append(engine::TweenAnchoredPositionY(t, *scoreBar, y, 0.2f).SetEase(engine::Ease::OutBack));
  if (healthBar)
    barsSequence.Append(
        engine::TweenAnchoredPositionY(t, *healthBar, y, 0.2f).SetEase(engine::Ease::OutBack));
  if (hide) return;
  const float healthShare = Shared::maxHealth > 0 ? static_cast<float>(Shared::currentHealth) /
                                                        static_cast<float>(Shared::maxHealth)
                                                  : 0;
  // The score fill settles on the run's progress: a continued run is part of the way.
  if (imgScoreFill)
    barsSequence.Append(
        engine::TweenFill(t, *imgScoreFill, Shared::scoreFill, 2.0f).SetEase(engine::Ease::OutBack));
  if (imgHealthFill) {
    engine::Tween fill =
        engine::TweenFill(t, *imgHealthFill, healthShare, 2.0f).SetEase(engine::Ease::OutBack);
    if (imgScoreFill)
      barsSequence.Join(fill);
    else
      barsSequence.Append(fill);
  }
}

void UIManager::QuitGame() {
  engine::Scene& scene = GetScene();
  if (scene.QuitRequested()) return;
  scene.RequestQuit();
  spdlog::info("Quit requested");
}

void UIManager::OnUpdateBestScoreAndLevel(const UpdateBestScoreAndLevel& record) {
  Shared::bestScore = record.bestScore;
  Shared::bestLevel = record.bestLevel;
}

void UIManager::OnUpdatePlayLaterStatus(const UpdatePlayLaterStatus& record) {
  isPlayLaterDataAvailable = record.isDataAvailable;
}

void UIManager::OnShowGameMessage(const ShowGameMessage& record) { ShowAlerter(record.messageToDisplay); }

void UIManager::OnShowGameGreenMessage(const ShowGameGreenMessage& record) {
  ShowGreenAlerter(record.messageToDisplay);
}

void UIManager::OnPlatFormType(const PlatFormType& record) {
  Shared::currentGridX = record.platFormTypeGridX;
}

void UIManager::OnUpdateLevel(const UpdateLevel& record) { Shared::currentArea = record.level; }

void UIManager::OnPostProcessingEffectChange(const PostProcessingEffectChange& record) {
  if (!backgroundImage || !tweens) return;
  if (record.worldIndex < 0 || record.worldIndex >= static_cast<int>(backgroundColors.size())) {
    spdlog::warn("UIManager: no background colour for world {} ({} in UIManager.backgroundColors)",
                 record.worldIndex, backgroundColors.size());
    return;
  }
  // The game's default easing: the tint drifts rather than bounces.
  engine::TweenColor(*tweens, *backgroundImage, backgroundColors[static_cast<std::size_t>(record.worldIndex)],
                     2.0f);
}

bool UIManager::ActivateScreen(int screenID) {
  // Recorded first: a screen that switches screens from its own activation (home on a
  // forced update) must find itself recorded as the one to leave, or it stays shown
  // beside the next one.
  activeScreenID = screenID;
  Shared::currentScreenID = screenID;
  SetScreenActive(screenID, true);
  return activeScreenID == screenID;
}

void UIManager::SetScreenActive(int screenID, bool active) {
  if (screenID < 0 || screenID >= static_cast<int>(allScreens.size())) return;
  if (engine::GameObject* screen = allScreens[static_cast<std::size_t>(screenID)]) screen->SetActive(active);
}

}  // namespace game
