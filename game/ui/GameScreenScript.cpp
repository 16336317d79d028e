/*
 * Runs the overlay shown during play: its entry and collapse, the pause, sound, save and
 * screenshot buttons, and a smoothed frame rate. Opening it fetches the buses, registers three
 * game handlers once and plays the entry. After that, game records resize, collapse or hide parts,
 * while button presses change shared state, such as the time scale and the mute flag, or fire
 * records. A completed area runs StartAnimation2, whose end calls StartAnimation again with a
 * delay, so the two form a cycle. Handlers can be called while the object is inactive, so work on
 * the visible parts is guarded by a check of the hierarchy.
 */
#include "game/ui/GameScreenScript.h"

#include <string>

#include "engine/platform/Settings.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutParts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsScore.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/services/ConfigStates.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/services/ScreenShotRecorder.h"
#include "game/ui/GameOverScreenSript.h"
#include "game/ui/ScreenParts.h"

namespace game {

namespace {

constexpr const char* kLayoutFile = "data/ui/game.toml";

}  // namespace

void GameScreenScript::BindLayout(engine::GameObject& root) {
  const engine::LayoutParts parts{root, "GameScreenScript", kLayoutFile};
  imgMute = parts.Get<engine::Image>("imgMute");
  // Keeps the layout's own alpha, which FitSoundToggleBacking gives back to a toggle with a
  // picture. It must be read before that method first writes 0; binding again while the icon is
  // transparent would record 0.
  if (imgMute) muteIconAlpha = imgMute->color.a;
  imgRadarOutline = parts.Get<engine::Image>("imgRadarOutline");
  imgRadarCamObj = parts.Object("imgRadarCamObj");
  btnPauseObj = parts.Object("btnPauseObj");
  btnResumeObj = parts.Object("btnResumeObj");
  btnHomeObj = parts.Object("btnHomeObj");
  btnSaveObj = parts.Object("btnSaveObj");
  imgTopDown = parts.TransformOf("imgTopDown");
  imgTopDownBG = parts.TransformOf("imgTopDownBG");
  imgPause = parts.TransformOf("imgPause");
  imgSound = parts.TransformOf("imgSound");
  imgHome = parts.TransformOf("imgHome");
  btnSaveGame = parts.TransformOf("btnSaveGame");
  btnScreenShot = parts.TransformOf("btnScreenShot");
  objControlInfo = parts.TransformOf("objControlInfo");
  objPaused = parts.Object("objPaused");
  objScore = parts.TransformOf("objScore");
  objHealth = parts.Get<engine::RectTransform>("objHealth");

  parts.Bind("BtnPauseClicked", [this] { BtnPauseClicked(); });
  parts.Bind("BtnResumeClicked", [this] { BtnResumeClicked(); });
  parts.Bind("btnHomeClicked", [this] { btnHomeClicked(); });
  parts.Bind("BtnSaveClicked", [this] { BtnSaveClicked(); });
  parts.Bind("BtnMuteClicked", [this] { BtnMuteClicked(); });
  parts.Bind("btnTakeScreenShotClicked", [this] { btnTakeScreenShotClicked(); });
}

void GameScreenScript::OnEnable() {
  uiEventManager = UIEventManager::GetUIEventManager();
  eventManager = EventManager::GetEventManager();
  tweens = GetScene().Find<engine::Tweens>();
  Show(btnScreenShot, !ConfigStates::disableScreenshotSharing);
  // Must be set before LevelChanged, because GetSize works from it. Reading the shared value also
  // picks up a grid change that came while the screen was hidden.
  gridX = UiUpdatedStaticValues::currentGridX;
  LevelChanged();
  // OnEnable runs on each opening, and the flag keeps the handlers from being registered again. If
  // there is no bus yet the flag stays false, so the next opening tries once more.
  if (!isAlreadyRegistered && eventManager) {
    isAlreadyRegistered = true;
    eventManager->RegisterListener<&GameScreenScript::OnPlatFormType>(this);
    eventManager->RegisterListener<&GameScreenScript::OnUpdateLevel>(this);
    eventManager->RegisterListener<&GameScreenScript::OnEnemyHit>(this);
  }
  MuteSettings();
  // SaveOptionVisibility does nothing when saving is switched off, so this line is what hides the
  // button in that case.
  Show(btnSaveObj, !ConfigStates::disableSaveProgressOption);
  StartAnimation(0);
}

void GameScreenScript::Update() {
  // Real time, so the rate keeps being measured while the game is paused.
  const float frameTime = GetScene().GetTime().UnscaledDeltaTime();
  // Moves a tenth of the way towards the newest frame time, so one slow frame hardly shows. From
  // 0.020 s, a frame of 0.010 s gives 0.019 s, which reads as 52 frames a second after the cut to
  // a whole number.
  deltaTime += (frameTime - deltaTime) * 0.1f;
  // Until a frame has taken time there is no rate to speak of: 0.
  currentFPS = deltaTime > 0 ? static_cast<int>(1.0f / deltaTime) : 0;
}

void GameScreenScript::LateUpdate() {
  if (!isTakeScreenShot) return;
  isTakeScreenShot = false;
  StartCoroutine(RecordFrame());
}

engine::Routine GameScreenScript::RecordFrame() {
  // The button hidden by the press is out of this frame's picture.
  co_await engine::EndOfFrame{};
  // The capture is the left operand, so it is made even without a bus; the message needs both a
  // written file and a bus. It is fired after the capture, so it cannot appear in the picture.
  if (ScreenShotRecorder::RecordToFile(GetScene(), ScreenShotRecorder::kGameOverPrefix) && uiEventManager)
    uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = "Screenshot captured"});
  Show(btnScreenShot, true);
}

// Only the width depends on the grid: 8 gives 185 by 270, while a value not listed, such as 10,
// keeps the starting width of 222.
engine::Vec2 GameScreenScript::GetSize() const noexcept {
  float width = 222;
  switch (gridX) {
    case 6:
      width = 145;
      break;
    case 8:
      width = 185;
      break;
    case 12:
      width = 262;
      break;
    case 16:
      width = 342;
      break;
    case 18:
      width = 380;
      break;
    case 20:
      width = 420;
      break;
    default:
      break;
  }
  return {width, 270};
}

// Shared by the opening and by a grid change: resizes the outline, renews the save offer with a
// fresh timer and announces the area. While the screen is hidden it does nothing, and the next
// OnEnable runs it again.
void GameScreenScript::LevelChanged() {
  if (!GetGameObject().ActiveInHierarchy()) return;
  if (imgRadarOutline && tweens)
    if (auto* rect = imgRadarOutline->GetGameObject().GetComponent<engine::RectTransform>())
      engine::TweenSizeDelta(*tweens, *rect, GetSize(), 0.5f);
  SaveOptionVisibility(true);
  // Earlier timers keep running: each one hides the button when it ends.
  StartCoroutine(HideSaveGameOptionAfterXSec());
  if (uiEventManager)
    uiEventManager->FireEvent(
        ShowLevelName{.level = UiUpdatedStaticValues::currentArea, .isLevelName = true});
}

void GameScreenScript::SaveOptionVisibility(bool active) {
  // Returns before touching the button, so with saving switched off a call with true cannot bring
  // it back.
  if (ConfigStates::disableSaveProgressOption) return;
  Show(btnSaveObj, active);
}

engine::Routine GameScreenScript::HideSaveGameOptionAfterXSec() {
  // Game time: a paused game does not use up the offer.
  co_await engine::WaitForSeconds{static_cast<float>(saveOptionAvailability)};
  SaveOptionVisibility(false);
}

void GameScreenScript::OnPlatFormType(const PlatFormType& record) {
  gridX = record.platFormTypeGridX;
  LevelChanged();
}

void GameScreenScript::OnUpdateLevel(const UpdateLevel& record) {
  // Area 1 is announced as a run starts; only completed areas collapse the overlay.
  if (record.level < 2 || !GetGameObject().ActiveInHierarchy()) return;
  // Adds one sample for each completed area handled here: the smoothed rate at that moment, not a
  // mean over the area. The game over screen divides the sum by the number of completed areas.
  UiUpdatedStaticValues::totalFPSofAllAreas += currentFPS;
  // Switched off as an object, apart from the scale that StartAnimation resets and grows again.
  Show(objControlInfo, false);
  StartAnimation2();
}

// The three buttons vanish at once, without a tween, by scale alone; their objects stay active,
// and ReEnableOptions scales them back.
void GameScreenScript::OnEnemyHit(const EnemyHit&) {
  if (!GetGameObject().ActiveInHierarchy()) return;
  // Out of reach of a panicked thumb right after a hit.
  SetScale(imgPause, 0);
  SetScale(imgSound, 0);
  SetScale(imgHome, 0);
  StartCoroutine(ReEnableOptions());
}

engine::Routine GameScreenScript::ReEnableOptions() {
  // Counted in game time, so pausing right after a hit holds the return back.
  co_await engine::WaitForSeconds{2.0f};
  if (!tweens) co_return;
  engine::TweenSequence sequence = tweens->Sequence().SetTarget(Liveness());
  // All three are inserted at 0, so they grow together and are full size 0.3 s after the wait.
  for (engine::Transform* button : {imgPause, imgSound, imgHome})
    if (button) sequence.Insert(0, engine::TweenScale(*tweens, *button, 1.0f, 0.3f));
}

void GameScreenScript::BtnPauseClicked() {
  Show(btnPauseObj, false);
  Show(imgMute, false);
  Show(imgRadarCamObj, false);
  Show(imgRadarOutline, false);
  Show(btnResumeObj, true);
  Show(btnHomeObj, false);
  Show(objPaused, true);
  SaveOptionVisibility(false);
  // Must come after the toggle is hidden, because it reads the toggle's active state to decide
  // whether the disc shows.
  FitSoundToggleBacking();
  // Stops game time, and with it the waits of the save offer and of ReEnableOptions; Update goes
  // on measuring with unscaled time.
  GetScene().GetTime().SetTimeScale(0);
}

void GameScreenScript::BtnResumeClicked() {
  Show(btnPauseObj, true);
  // Shown even if MuteSettings found every sound switched off. The picture is empty then, so
  // FitSoundToggleBacking keeps the icon transparent and the disc hidden.
  Show(imgMute, true);
  Show(imgRadarCamObj, true);
  Show(imgRadarOutline, true);
  Show(btnResumeObj, false);
  Show(btnHomeObj, true);
  Show(objPaused, false);
  FitSoundToggleBacking();
  // The save button stays away until the next grid change or the next opening.
  GetScene().GetTime().SetTimeScale(1);
}

void GameScreenScript::btnHomeClicked() {
  // comingFrom HOME (0): the screen stack goes home at once, with no game-over delay.
  if (uiEventManager)
    uiEventManager->FireEvent(GoToHome{.comingFrom = Constants::ScreenIDs::HOME, .ignoreModule = 0});
}

void GameScreenScript::BtnSaveClicked() {
  if (ConfigStates::disableSaveProgressOption) return;
  if (btnSaveGame && tweens) {
    // The shrink may end after this component is gone. The callback holds its own copy of the
    // liveness record and checks it before it touches this.
    const engine::LivenessPtr self = Liveness();
    engine::TweenScale(*tweens, *btnSaveGame, 0.0f, 0.5f).OnComplete([this, self] {
      if (self->alive) SaveOptionVisibility(false);
    });
  }
  // Fired at the press and not when the shrink ends, so saving does not depend on the button or
  // the tween engine being there.
  if (eventManager) eventManager->FireEvent(SaveCurrentProgress{});
  Constants::MyFireBaseLogger::Fire("save_game", Constants::MyFireBaseLogger::SAVE_GAME_CLICKED,
                                    "max_level : " + std::to_string(UiUpdatedStaticValues::bestLevel));
}

void GameScreenScript::StoreMute(bool muted) {
  // The result of the write is dropped: the mute in force is UiUpdatedStaticValues::isMute, and
  // this is only its stored copy.
  if (auto* settings = GetScene().Find<engine::Settings>())
    (void)settings->SetInt(Constants::Keys::MUTE, muted ? 1 : 0);
}

void GameScreenScript::MuteSettings() {
  if (imgMute) imgMute->picture.clear();
  if (ConfigStates::muteAllSounds) {
    // The switch overrides the player's choice both in the shared state and, through StoreMute, in
    // the settings.
    UiUpdatedStaticValues::isMute = true;
    Show(imgMute, false);
    StoreMute(true);
    FitSoundToggleBacking();
    return;
  }
  Show(imgMute, true);
  if (imgMute) imgMute->picture = UiUpdatedStaticValues::isMute ? effectOnlySprite : fullSoundSprite;
  // Has to follow the choice of picture, since an empty picture is what makes the icon transparent
  // and hides the disc.
  FitSoundToggleBacking();
}

// The disc under the toggle belongs to it: hidden with it (paused, or every sound
// switched off remotely), it would read as an empty slot in the row. A toggle left
// without a picture draws nothing either, though it still takes a press.
void GameScreenScript::FitSoundToggleBacking() {
  if (!imgMute) return;
  const bool hasPicture = !imgMute->picture.empty();
  imgMute->color.a = hasPicture ? muteIconAlpha : 0.0f;
  if (!imgSound) return;
  // ActiveSelf looks at the toggle's own state, so a hidden parent does not turn the disc off.
  if (auto* disc = imgSound->GetGameObject().GetComponent<engine::Image>())
    disc->SetEnabled(imgMute->GetGameObject().ActiveSelf() && hasPicture);
}

void GameScreenScript::BtnMuteClicked() {
  if (imgMute) imgMute->picture.clear();
  // With every sound switched off a press cannot unmute: the icon stays empty, and muted is stored
  // again.
  if (ConfigStates::muteAllSounds) {
    StoreMute(true);
    FitSoundToggleBacking();
    return;
  }
  const bool muted = !UiUpdatedStaticValues::isMute;
  UiUpdatedStaticValues::isMute = muted;
  if (imgMute) imgMute->picture = muted ? effectOnlySprite : fullSoundSprite;
  FitSoundToggleBacking();
  StoreMute(muted);
  Constants::MyFireBaseLogger::Fire("sound_mute", Constants::MyFireBaseLogger::MUTE_CLICKED,
                                    muted ? "status : muted" : "status : un_muted");
}

void GameScreenScript::btnTakeScreenShotClicked() {
  if (ConfigStates::disableScreenshotSharing) return;
  isTakeScreenShot = true;
  Show(btnScreenShot, false);
  // The score is reported in whole hundreds, so 1349 goes out as 1300.
  Constants::MyFireBaseLogger::Fire(
      "screenshot", Constants::MyFireBaseLogger::SCREENSHOT_TAKEN,
      "GamePlay and gridX : " + std::to_string(gridX) + "Scr : " +
          std::to_string(GameOverScreenSript::RoundToHundredsHalfEven(UiUpdatedStaticValues::score)));
}

// Called with 0 on opening and with 4 after a completed area. The score and health bars are reset
// and regrown only when there is a delay; on opening they keep the scale they have.
void GameScreenScript::StartAnimation(float delay) {
  for (engine::Transform* part :
       {imgTopDown, imgTopDownBG, imgPause, imgSound, imgHome, btnSaveGame, objControlInfo})
    SetScale(part, 0);
  if (!tweens) return;
  engine::Tweens& t = *tweens;
  engine::TweenSequence sequence = t.Sequence().SetTarget(Liveness());
  engine::Transform* health = TransformOf(objHealth);
  if (delay > 0) {
    SetScale(objScore, 0);
    SetScale(health, 0);
    sequence.AppendInterval(delay);
    // At 3 s from the start whatever the delay: the bars return while the world is rebuilt.
    if (objScore) sequence.Insert(3.0f, GrowIn(t, *objScore, 0.7f));
    if (health) sequence.Insert(3.0f, GrowIn(t, *health, 1.2f));
  }
  // Appended after everything placed so far, the inserted bars included.
  for (engine::Transform* radar : {imgTopDown, imgTopDownBG}) {
    // With a delay of 4 the health bar ends at 3 + 1.2 = 4.2 s, so these two steps run from 4.2 to
    // 5.2 s; with no delay they run from 0 to 1 s. A missing part is replaced by an equal pause,
    // which keeps the buttons on time.
    if (radar)
      sequence.Append(GrowIn(t, *radar, 0.5f));
    else
      sequence.AppendInterval(0.5f);
  }
  // The captured t refers to the tween engine itself and not to a local copy, so it is still valid
  // when the sequence ends, long after this function has returned.
  sequence.OnComplete([this, &t] {
    const struct {
      engine::Transform* part;
      float duration;
    } buttons[] = {
        {imgPause, 0.5f}, {imgSound, 0.7f}, {imgHome, 0.9f}, {btnSaveGame, 1.1f}, {objControlInfo, 0.8f}};
    // Separate tweens outside the sequence: they start together and finish one by one, from 0.5 s
    // to 1.1 s later.
    for (const auto& b : buttons)
      if (b.part) GrowIn(t, *b.part, b.duration);
  });
}

void GameScreenScript::StartAnimation2() {
  if (!tweens) return;
  engine::Tweens& t = *tweens;
  engine::TweenSequence sequence = t.Sequence().SetTarget(Liveness());
  for (engine::Transform* radar : {imgTopDown, imgTopDownBG}) {
    if (radar)
      sequence.Append(engine::TweenScale(t, *radar, 0.0f, 0.3f));
    else
      sequence.AppendInterval(0.3f);
  }
  engine::Transform* health = TransformOf(objHealth);
  const struct {
    engine::Transform* part;
    float duration;
  } parts[] = {{imgPause, 0.2f},    {imgSound, 0.2f}, {imgHome, 0.2f},
               {btnSaveGame, 0.1f}, {objScore, 0.3f}, {health, 0.3f}};
  // Inserted at 0, so these shrink alongside the first radar step. The two radar steps of 0.3 s
  // set the full length of 0.6 s.
  for (const auto& p : parts)
    if (p.part) sequence.Insert(0, engine::TweenScale(t, *p.part, 0.0f, p.duration));
  // The delay must be above 0: only then does StartAnimation grow the score and health bars again,
  // which were shrunk to 0 here.
  sequence.OnComplete([this] { StartAnimation(4.0f); });
}

}  // namespace game
