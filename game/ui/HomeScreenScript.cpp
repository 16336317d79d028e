/*
 * Runs the home menu by turning taps and visits into events on the UI bus; other code reacts to
 * those events and does the actual screen changes and run starts. OnEnable resets the view, starts
 * the camera zoom and the entry animation, and freezes the menu. TitleRoutine ends that freeze
 * after two seconds, once it has started the best-score and saved-game panels. Scores, mute state
 * and saved-game figures come from the shared statics, while the mute choice is also kept in the
 * settings. BindLayout has to fill the pointers before a visit for the screen to show anything, as
 * missing parts are skipped.
 */
#include "game/ui/HomeScreenScript.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/platform/Settings.h"
#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutParts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsLeaderboards.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/services/ConfigStates.h"
#include "game/ui/ScreenParts.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

using S = Constants::ScreenIDs;
using Shared = UiUpdatedStaticValues;
using Keys = Constants::Keys;
constexpr int kAppVersionCode = Constants::APP_VERSION_DETAILS::APP_VERSION_CODE;
constexpr const char* kLayoutFile = "data/ui/home.toml";

// Returns null both when no object has that name and when the object carries no Camera. The field
// then stays null, so the next OnEnable looks again.
engine::Camera* FindMainCamera(const engine::Scene& scene) {
  engine::GameObject* named = scene.FindObject("Main Camera");
  return named ? named->GetComponent<engine::Camera>() : nullptr;
}

}  // namespace

void HomeScreenScript::BindLayout(engine::GameObject& root) {
  const engine::LayoutParts parts{root, "HomeScreenScript", kLayoutFile};
  txtBest = parts.Get<engine::Label>("txtBest");
  imgBestFill = parts.Get<engine::Image>("imgBestFill");
  objProgressAvail = parts.Get<engine::RectTransform>("objProgressAvail");
  txtProgressContent = parts.Get<engine::Label>("txtProgressContent");
  imgMute = parts.Get<engine::Image>("imgMute");
  imgBtnPlus = parts.Get<engine::Image>("imgBtnPlus");
  objScore = parts.TransformOf("objScore");
  txtSubH1 = parts.TransformOf("txtSubH1");
  txtSubH2 = parts.TransformOf("txtSubH2");
  txtSubH3 = parts.TransformOf("txtSubH3");
  txtSubH4 = parts.TransformOf("txtSubH4");
  txtSubH5 = parts.TransformOf("txtSubH5");
  txtSubH6 = parts.TransformOf("txtSubH6");
  btnPower = parts.TransformOf("btnPower");
  btnSound = parts.TransformOf("btnSound");
  btnPlus = parts.TransformOf("btnPlus");

  // The table is local to this call, so each binding below copies its method pointer instead of
  // referring to the row. The bindings also capture this, so the component must outlive them.
  const std::pair<const char*, void (HomeScreenScript::*)()> buttons[] = {
      {"BtnStartGameClicked", &HomeScreenScript::BtnStartGameClicked},
      {"BtnLoadGameClicked", &HomeScreenScript::BtnLoadGameClicked},
      {"BtnWorldsClicked", &HomeScreenScript::BtnWorldsClicked},
      {"BtnAchievementsClicked", &HomeScreenScript::BtnAchievementsClicked},
      {"BtnQualityClicked", &HomeScreenScript::BtnQualityClicked},
      {"BtnAboutClicked", &HomeScreenScript::BtnAboutClicked},
      {"BtnPlusClicked", &HomeScreenScript::BtnPlusClicked},
      {"BtnPowerClicked", &HomeScreenScript::BtnPowerClicked},
      {"BtnMuteClicked", &HomeScreenScript::BtnMuteClicked},
  };
  for (const auto& [handler, method] : buttons) parts.Bind(handler, [this, m = method] { (this->*m)(); });
  // The menu waits for the title; plus, power and mute never do.
  for (const char* frozen : {"BtnStartGameClicked", "BtnLoadGameClicked", "BtnWorldsClicked",
                             "BtnAchievementsClicked", "BtnQualityClicked", "BtnAboutClicked"})
    parts.Hold(frozen, [this] { return isFreezeUI; });
}

void HomeScreenScript::OnEnable() {
  uiEventManager = UIEventManager::GetUIEventManager();
  tweens = GetScene().Find<engine::Tweens>();
  settings = GetScene().Find<engine::Settings>();
  if (!isAlreadyRegistered && uiEventManager) {
    // The flag is set only when a bus was found, so a visit without one leaves registration to a
    // later visit. The cast picks the overload that takes a record, since the bare name is
    // ambiguous.
    isAlreadyRegistered = true;
    // Kept while the screen is away: a late answer from the server still updates the panel.
    uiEventManager->RegisterListener<static_cast<void (HomeScreenScript::*)(
        const UpdateScoreAndLevelDataComingFromServer&)>(&HomeScreenScript::ShowBestScoreAnim)>(this);
  }
  // A count-up left from the last visit would go on writing into the panel that is being zeroed
  // here.
  bestScoreSequence.Kill();
  if (imgBestFill) imgBestFill->fillAmount = 0;
  Shared::attempts = 0;
  if (txtBest) txtBest->SetText("0");
  SetScale(objScore, 0);

  if (!mainCamera) mainCamera = FindMainCamera(GetScene());
  MuteSettings();
  ChangeCameraFoV(static_cast<float>(Constants::MyUnits::CameraZoomOutFoV));
  EntryAnimation();

  // Only TitleRoutine clears this flag, so the two lines belong together: without the routine the
  // six menu buttons would stay dead.
  isFreezeUI = true;
  StartCoroutine(TitleRoutine());
  // Comes last because a forced update deactivates this object and asks for another screen.
  PlusSignChanges();
}

void HomeScreenScript::Start() {
  // OnEnable has already drawn the toggle from the shared flag, before the stored choice was read,
  // so MuteSettings has to run again after this line. With nothing stored the default 0 means
  // sound on.
  if (settings) Shared::isMute = settings->GetInt(Keys::MUTE, 0) == 1;
  MuteSettings();
  PlusSignChanges();
  if (uiEventManager) uiEventManager->FireEvent(GameOpened{});
  // Strictly less: with app code 5 a published 6 starts the reminder, a published 5 does not.
  if (kAppVersionCode < ConfigStates::appNewVersionCode && !isUpdateMessageShown)
    StartCoroutine(NewVersionReminder());
}

void HomeScreenScript::OnDisable() {
  Show(objProgressAvail, false);
  // The disarm routine ends with the screen: left armed, one tap on a later visit
  // would quit at once.
  isExitCommand = false;
}

// Tests the freeze itself although the button is also held, so a call that does not come through
// the button is dropped as well.
void HomeScreenScript::BtnStartGameClicked() {
  if (isFreezeUI) return;
  StartRun(false);
}

void HomeScreenScript::BtnLoadGameClicked() {
  if (isFreezeUI) return;
  if (UIManager::isPlayLaterDataAvailable)
    StartRun(true);
  else
    ShowAlert("No Progress saved. Nothing to Load");
}

void HomeScreenScript::BtnWorldsClicked() {
  if (!isFreezeUI) ShowScreen(S::WORLDS);
}

void HomeScreenScript::BtnAchievementsClicked() {
  if (!isFreezeUI) ShowScreen(S::ACHIEVEMENTS);
}

void HomeScreenScript::BtnQualityClicked() {
  if (!isFreezeUI) ShowScreen(S::QUALITY);
}

void HomeScreenScript::BtnAboutClicked() {
  if (!isFreezeUI) ShowScreen(S::ABOUT);
}

void HomeScreenScript::BtnPlusClicked() { ShowScreen(S::PLUS); }

// With a first tap at 0 s, a second at 0.5 s cancels the hint and quits, one at 2 s quits after
// the hint has shown, and one at 3.5 s only arms again. The disarm routine is started only while
// unarmed, so two of them do not overlap and cut a later arming short.
void HomeScreenScript::BtnPowerClicked() {
  if (isExitCommand) {
    // The hint would otherwise still pop up while the app closes.
    StopCoroutine(exitHint);
    ShowScreen(-1);
    return;
  }
  isExitCommand = true;
  exitHint = StartCoroutine(ExitHintRoutine());
  StartCoroutine(ExitDisarmRoutine());
}

void HomeScreenScript::BtnMuteClicked() {
  if (imgMute) imgMute->picture.clear();
  // While all sounds are muted by configuration a tap cannot unmute: it stores 1 and leaves the
  // picture empty.
  if (ConfigStates::muteAllSounds) {
    StoreMute(1);
    return;
  }
  Shared::isMute = !Shared::isMute;
  SetMutePicture();
  StoreMute(Shared::isMute ? 1 : 0);
}

// The record's content is not read. The figures come from the shared statics, so these must be up
// to date before the record is fired.
void HomeScreenScript::ShowBestScoreAnim(const UpdateScoreAndLevelDataComingFromServer&) {
  ShowBestScoreAnim();
}

// Safe to call again mid-animation, because it kills the running sequence and starts over from
// zero. A server record may trigger it before TitleRoutine does, and the later call then replays
// it.
void HomeScreenScript::ShowBestScoreAnim() {
  bestScoreSequence.Kill();
  if (imgBestFill) imgBestFill->fillAmount = 0;
  countedBest = 0;
  if (txtBest) txtBest->SetText("0");
  SetScale(objScore, 0);
  const int best = Shared::bestScore;
  // The fill is the player's share of the top score: 300 against 1200 gives 0.25. A zero on either
  // side gives 0, which also avoids dividing by zero.
  const float target = best != 0 && Shared::leaderBoardBestScore != 0
                           ? static_cast<float>(best) / static_cast<float>(Shared::leaderBoardBestScore)
                           : 0.0f;
  if (!tweens) return;
  engine::Tweens& t = *tweens;
  // The panel grows from 0 to 0.7 s, the number counts from 0.7 to 1.5 s, and the bar fills from
  // 1.0 to 1.8 s, overlapping the count. If objScore is missing, an equal pause keeps the count at
  // its place.
  bestScoreSequence = t.Sequence().SetTarget(Liveness());
  if (objScore)
    bestScoreSequence.Append(GrowIn(t, *objScore, 0.7f));
  else
    bestScoreSequence.AppendInterval(0.7f);
  if (txtBest) {
    engine::Label* label = txtBest;
    bestScoreSequence.Append(t.To([this] { return countedBest; },
                                  [this, label](int value) {
                                    // Only a changed number is written: the count runs every frame.
                                    if (value == countedBest) return;
                                    // This is also the value the tween's getter reads, so it must
                                    // follow the label. A best of 0 writes nothing here, which is
                                    // why the label was set to "0" beforehand.
                                    countedBest = value;
                                    label->SetText(std::to_string(value));
                                  },
                                  best, 0.8f)
                                 .SetEase(engine::Ease::Linear)
                                 .SetTarget(label->GetGameObject().Liveness()));
  }
  if (imgBestFill)
    bestScoreSequence.Insert(1.0f,
                             engine::TweenFill(t, *imgBestFill, target, 0.8f).SetEase(engine::Ease::OutBack));
}

// Only asks for the change; a listener on the bus carries it out. BtnPowerClicked passes -1 as its
// request to quit.
void HomeScreenScript::ShowScreen(int newScreenID) {
  if (uiEventManager)
    uiEventManager->FireEvent(ShowNewScreen{.newScreenID = newScreenID, .currentScreenID = screenID});
}

// The run event goes out before the screen request, so its listeners hear whether this is a new or
// a loaded run before GAME is asked for.
void HomeScreenScript::StartRun(bool isLoadGame) {
  ChangeCameraFoV(static_cast<float>(Constants::MyUnits::CameraNormalFoV));
  if (uiEventManager) uiEventManager->FireEvent(StartGameOrLoadGame{.isLoadGame = isLoadGame});
  ShowScreen(S::GAME);
}

void HomeScreenScript::ShowAlert(std::string message) {
  if (uiEventManager) uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = std::move(message)});
}

// The tween's target is the camera's object, not this screen, because StartRun begins a zoom just
// before the screen is left. Without tweens the value is set at once.
void HomeScreenScript::ChangeCameraFoV(float fieldOfView) {
  if (!mainCamera) return;
  if (!tweens) {
    mainCamera->fieldOfView = fieldOfView;
    return;
  }
  cameraTween.Kill();  // the newest zoom wins over one still under way
  cameraTween = tweens->To(&mainCamera->fieldOfView, fieldOfView, 1.0f)
                    .SetEase(engine::Ease::OutBack)
                    .SetTarget(mainCamera->GetGameObject().Liveness());
}

// Every part is scaled to 0 first, so nothing shows at full size before its turn. The last buttons
// finish at 1 + 1.0 = 2 s, just as TitleRoutine lifts the freeze. Without tweens all parts go
// straight to full size.
void HomeScreenScript::EntryAnimation() {
  struct Entry {
    engine::Transform* transform;
    float start, duration;
  };
  // The menu pours in top to bottom, the round buttons pop in once the menu is nearly there.
  const Entry entries[] = {
      {txtSubH1, 0, 0.3f}, {txtSubH2, 0, 0.5f}, {txtSubH3, 0, 0.7f}, {txtSubH4, 0, 0.9f}, {txtSubH5, 0, 1.1f},
      {txtSubH6, 0, 1.3f}, {btnPower, 1, 0.8f}, {btnSound, 1, 1.0f}, {btnPlus, 1, 1.0f},
  };
  for (const Entry& e : entries) SetScale(e.transform, 0);
  if (!tweens) {
    for (const Entry& e : entries) SetScale(e.transform, 1);
    return;
  }
  engine::TweenSequence sequence = tweens->Sequence().SetTarget(Liveness());
  for (const Entry& e : entries)
    if (e.transform) sequence.Insert(e.start, GrowIn(*tweens, *e.transform, e.duration));
}

// The configured mute is enforced even without a toggle picture. It is also written to the
// settings, so it replaces the player's own stored choice.
void HomeScreenScript::MuteSettings() {
  if (!imgMute) {
    if (ConfigStates::muteAllSounds) {
      Shared::isMute = true;
      StoreMute(1);
    }
    return;
  }
  imgMute->picture.clear();
  if (ConfigStates::muteAllSounds) {
    Shared::isMute = true;
    imgMute->SetEnabled(false);
    StoreMute(1);
    return;
  }
  imgMute->SetEnabled(true);
  SetMutePicture();
}

void HomeScreenScript::SetMutePicture() {
  if (imgMute) imgMute->picture = Shared::isMute ? effectOnlySprite : fullSoundSprite;
}

// Picks the plus button's colour, an available update outranking unseen news. News counts only
// while the stored configuration version differs from the current one; this class reads that
// stored value but does not write it.
void HomeScreenScript::PlusSignChanges() {
  lastSeenConfigVersion = settings ? settings->GetString(Keys::LAST_SEEN_CONFIG_VERSION, "") : std::string();
  const bool anyNews = ConfigStates::isAnnouncementDataAvailable || ConfigStates::isPromotionDataAvailable ||
                       ConfigStates::isOtherDataAvailable || ConfigStates::isRatingRequestAvailable;
  engine::Color color = anyNews && lastSeenConfigVersion != ConfigStates::configVersion
                            ? btnPlusColorWhileNewConfig
                            : btnPlusColorNormal;
  if (kAppVersionCode < ConfigStates::forceUpdateAppVersionCode) {
    if (imgBtnPlus) imgBtnPlus->color = color;
    // A forced update leaves no way to play: straight on to the plus screen, every visit.
    GetGameObject().SetActive(false);
    ShowScreen(S::PLUS);
    return;
  }
  // With app code 5, a new version 6 and a forced minimum of 4, this line applies; a forced
  // minimum of 6 would have returned above.
  if (kAppVersionCode < ConfigStates::appNewVersionCode) color = btnPlusColorWhileUpdate;
  if (imgBtnPlus) imgBtnPlus->color = color;
}

// The panel starts at y -50 with no size, then rises to 50 while opening to 200 by 80; its text
// grows more slowly, over 1.2 s. OnDisable hides it again, so each visit opens it afresh.
void HomeScreenScript::ShowProgressIfAvailable() {
  if (!Shared::isPlayLaterAvailable || !objProgressAvail) return;
  engine::RectTransform& panel = *objProgressAvail;
  panel.GetGameObject().SetActive(true);
  panel.anchoredPosition = {50, -50};
  panel.sizeDelta = {0, 0};
  engine::Transform* text = TransformOf(txtProgressContent);
  SetScale(text, 0);
  if (txtProgressContent)
    txtProgressContent->SetText("<b>Progress Available.</b>\nScore : <b>" +
                                std::to_string(Shared::playLaterScore) + "</b>\nArea : <b>" +
                                std::to_string(Shared::playLaterArea) + "</b>");
  if (!tweens) return;
  engine::Tweens& t = *tweens;
  engine::TweenSequence sequence = t.Sequence().SetTarget(Liveness());
  sequence.Insert(0, engine::TweenAnchoredPositionY(t, panel, 50, 0.4f).SetEase(engine::Ease::OutBack));
  sequence.Insert(0, engine::TweenSizeDelta(t, panel, {200, 80}, 0.7f).SetEase(engine::Ease::OutBack));
  if (text) sequence.Insert(0, GrowIn(t, *text, 1.2f));
}

void HomeScreenScript::StoreMute(int value) {
  if (settings) settings->SetInt(Keys::MUTE, value);
}

// The unfreeze is the last step and does not depend on the bus, so the menu opens even when no
// title can be announced.
engine::Routine HomeScreenScript::TitleRoutine() {
  co_await engine::WaitForSeconds{2.0f};
  if (uiEventManager)
    uiEventManager->FireEvent(ShowLevelName{.title = std::string(Keys::GAME_NAME), .isLevelName = false});
  ShowBestScoreAnim();
  ShowProgressIfAvailable();
  isFreezeUI = false;
}

engine::Routine HomeScreenScript::ExitHintRoutine() {
  co_await engine::WaitForSeconds{1.0f};
  // Dropped before the alert, so a second tap from now on does not try to stop a routine that has
  // already done its waiting.
  exitHint = {};
  ShowAlert("Tap Twice to Exit");
}

engine::Routine HomeScreenScript::ExitDisarmRoutine() {
  co_await engine::WaitForSeconds{3.0f};
  isExitCommand = false;
}

engine::Routine HomeScreenScript::NewVersionReminder() {
  co_await engine::WaitForSeconds{5.0f};
  isUpdateMessageShown = true;
  ShowAlert("New version Available. Press '<b> + </b>' to know more");
}

}  // namespace game
