/*
 * Runs a browser over a list of worlds, in which one index, currentWorldArrayIndex, decides what
 * is shown. Update turns keys and touch strokes into directions, SendPreviewWorldID moves the
 * index, and then FirePreview asks for the preview over the UI bus while SetDetails rewrites the
 * labels, picture and tweens. SetDetails also locks input through isCameraAnimationPlaying, and
 * the end of the camera shake opens it again. BindLayout must come before OnEnable, which already
 * writes to the parts it finds.
 */
#include "game/ui/WorldsScreenSript.h"

#include <spdlog/spdlog.h>

#include "engine/platform/Input.h"
#include "engine/platform/Settings.h"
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
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/input/SwipeInputDetector.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/ui/GameOverScreenSript.h"
#include "game/ui/ScreenParts.h"
#include "game/world/WorldDetails.h"

namespace game {

namespace {

constexpr const char* kLayoutFile = "data/ui/worlds.toml";
using Directions = Constants::TouchDirections;
using Catalogue = Constants::WorldDetails;

}  // namespace

// worldIds must be filled before this call, as the trim at the end sees only the ids present then.
// mainCamera and worldPics are not looked up here.
void WorldsScreenSript::BindLayout(engine::GameObject& root) {
  const engine::LayoutParts parts{root, "WorldsScreenSript", kLayoutFile};
  txtWorldNumber = parts.Get<engine::Label>("txtWorldNumber");
  txtWorldName = parts.Get<engine::Label>("txtWorldName");
  txtWorldDetails = parts.Get<engine::Label>("txtWorldDetails");
  txtScoreRequired = parts.Get<engine::Label>("txtScoreRequired");
  imgWorldPic = parts.Get<engine::Image>("imgWorldPic");
  txtHeading = parts.TransformOf("txtHeading");
  txtSubHeading = parts.TransformOf("txtSubHeading");
  txtNotes = parts.TransformOf("txtNotes");
  btnHome = parts.TransformOf("btnHome");
  imgPicBG = parts.TransformOf("imgPicBG");
  txt1 = parts.TransformOf("txt1");
  txt2 = parts.TransformOf("txt2");
  txt3 = parts.TransformOf("txt3");
  parts.Bind("BtnBackClicked", [this] { BtnBackClicked(); });
  // SetDetails reads allWorldData with the same index that picks the world id, so the list may not
  // outgrow the catalogue. With 15 ids and 13 entries, the last two are dropped and the browsing
  // limit follows the new size.
  if (worldIds.size() > Catalogue::allWorldData.size()) {
    spdlog::error("WorldsScreenSript: {} world ids, but the catalogue has {}; the rest are not shown",
                  worldIds.size(), Catalogue::allWorldData.size());
    worldIds.resize(Catalogue::allWorldData.size());
  }
}

void WorldsScreenSript::OnEnable() {
  engine::Scene& scene = GetScene();
  input = scene.Find<engine::Input>();
  currentWorldArrayIndex = 0;
  isMainUIAnimationPlayed = false;
  uiEventManager = UIEventManager::GetUIEventManager();
  // An empty list has no entry 0 for FirePreview to read. The bus is fetched before this return,
  // so the back button still works.
  if (worldIds.empty()) return;
  FirePreview(0);
  if (auto* tweens = scene.Find<engine::Tweens>(); tweens && mainCamera) {
    // A zoom left from an earlier visit would write the same fieldOfView. The new one is tied to
    // the camera's liveness, not the screen's, because it writes through a pointer into the
    // camera.
    zoom.Kill();
    zoom = tweens->To(&mainCamera->fieldOfView, static_cast<float>(Constants::MyUnits::CameraNormalFoV), 1.0f)
               .SetEase(engine::Ease::OutBack)
               .SetTarget(mainCamera->GetGameObject().Liveness());
  }
  // Needs isMainUIAnimationPlayed to be false already, since DetailAnimation, run from here, reads
  // it to choose its delay.
  SetDetails();
  EntryAnimation();
  const auto* settings = scene.Find<engine::Settings>();
  controlInstructionShowAt = settings ? settings->GetInt(Constants::Keys::SHOW_WORLD_SCREEN_CONTROLS, 0) : 0;
  if (controlInstructionShowAt <= 1) StartCoroutine(ShowControlsHint());
  using Values = UiUpdatedStaticValues;
  Constants::MyFireBaseLogger::Fire(
      "worlds", Constants::MyFireBaseLogger::WORLDS_CLICKED,
      std::string("New Score : ") + Constants::MyFireBaseLogger::Flag(Values::isNewBestScoreAchieved) +
          "Best Scr : " + std::to_string(GameOverScreenSript::RoundToHundredsHalfEven(Values::bestScore)));
}

engine::Routine WorldsScreenSript::ShowControlsHint() {
  // Leaving within the wait ends the routine with the screen: no hint then.
  co_await engine::WaitForSeconds{3.0f};
  if (GetGameObject().ActiveInHierarchy() && uiEventManager)
    uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = "Swipe Up/Down to see more Worlds"});
}

// The index must lie within worldIds; OnEnable and SendPreviewWorldID make sure of that before
// calling. The width is drawn anew for each preview, so returning to a world can change it.
void WorldsScreenSript::FirePreview(int index) {
  if (!uiEventManager) return;
  const int width = preferredGridX[static_cast<std::size_t>(GetScene().GetRandom().Range(0, 3))];
  uiEventManager->FireEvent(
      ShowPreviewWorld{.worldID = worldIds[static_cast<std::size_t>(index)], .previewGridX = width});
}

void WorldsScreenSript::SetDetails() {
  const auto index = static_cast<std::size_t>(currentWorldArrayIndex);
  const Constants::worldDetailData& world = Catalogue::allWorldData[index];
  // A score equal to the threshold counts as unlocked: with a threshold of 0, a best score of 0
  // already shows "Unlocked".
  if (txtScoreRequired)
    txtScoreRequired->SetText(UiUpdatedStaticValues::bestScore >= world.scoreRequired
                                  ? std::string("Unlocked")
                                  : "Score : " + std::to_string(world.scoreRequired));
  if (imgWorldPic) {
    // worldPics is not trimmed or checked against worldIds, so an index beyond its end gives no
    // picture.
    imgWorldPic->texture = index < worldPics.size() ? worldPics[index] : nullptr;
    imgWorldPic->fillAmount = 0;
  }
  if (txtWorldDetails) txtWorldDetails->SetText(std::string(world.playerAndEnemies));
  if (txtWorldName) txtWorldName->SetText(std::string(world.worldName));
  auto* tweens = GetScene().Find<engine::Tweens>();
  if (tweens && mainCamera) {
    // A shake still under way (two browses in one frame) ends first, putting the camera
    // back where it stood; its completion must not unlock the input the new one locks.
    shake.Kill(true);
    // Set after the kill, so that a completion triggered by the kill cannot clear it again.
    isCameraAnimationPlaying = true;
    // The shake is tied to the camera, which may outlive this screen, so the callback checks this
    // component's own liveness before touching a member.
    const engine::LivenessPtr self = Liveness();
    const unsigned thisShake = ++shakeCount;
    shake = engine::ShakeLocalPosition(*tweens, mainCamera->GetGameObject().GetTransform(), 1.0f, {1, 1, 1},
                                       10, 90, GetScene().GetEffectsRandom())
                .SetTarget(mainCamera->GetGameObject().Liveness())
                .OnComplete([this, self, thisShake] {
                  if (self->alive && thisShake == shakeCount) isCameraAnimationPlaying = false;
                });
  } else {
    // With no shake there is no completion to clear the flag, and Update would ignore input for
    // good.
    isCameraAnimationPlaying = false;
  }
  if (txtWorldNumber)
    txtWorldNumber->SetText("< <b>" + std::to_string(currentWorldArrayIndex + 1) + "</b> out of <b>" +
                            std::to_string(worldIds.size()) + "</b> >");
  DetailAnimation();
}

// With all parts present the heading grows from 0 to 0.7 s, the next two start together at 1 s,
// and btnHome runs from 2 to 2.8 s. Only then is isMainUIAnimationPlayed set, so a browse at 1.5 s
// still gets the delayed details.
void WorldsScreenSript::EntryAnimation() {
  for (engine::Transform* part : {txtHeading, txtSubHeading, txtNotes, btnHome}) SetScale(part, 0);
  auto* tweens = GetScene().Find<engine::Tweens>();
  if (!tweens) return;
  engine::Tweens& t = *tweens;
  entry.Kill();
  entry = t.Sequence().SetTarget(Liveness());
  if (txtHeading) entry.Append(GrowIn(t, *txtHeading, 0.7f));
  if (txtSubHeading) entry.Insert(1.0f, GrowIn(t, *txtSubHeading, 0.3f));
  if (txtNotes) entry.Insert(1.0f, GrowIn(t, *txtNotes, 0.5f));
  if (btnHome) entry.Insert(2.0f, GrowIn(t, *btnHome, 0.8f));
  const engine::LivenessPtr self = Liveness();
  entry.OnComplete([this, self] {
    if (self->alive) isMainUIAnimationPlayed = true;
  });
}

void WorldsScreenSript::DetailAnimation() {
  if (imgWorldPic) imgWorldPic->fillAmount = 0;
  for (engine::Transform* part : {imgPicBG, txt1, txt2, txt3}) SetScale(part, 0);
  auto* tweens = GetScene().Find<engine::Tweens>();
  if (!tweens) return;
  engine::Tweens& t = *tweens;
  // Input reopens after the one-second shake, while a delayed sequence runs until 1.7 s, so a
  // quick browse would otherwise leave two sequences writing the same scales.
  details.Kill();
  details = t.Sequence().SetTarget(Liveness());
  // On the first world of a visit the details wait for the heading to grow first.
  const float t0 = isMainUIAnimationPlayed ? 0.0f : 1.0f;
  if (t0 > 0) details.AppendInterval(t0);
  if (imgWorldPic)
    details.Append(engine::TweenFill(t, *imgWorldPic, 1.0f, 0.6f).SetEase(engine::Ease::OutBack));
  // Insert places each row at t0 itself, so all rows start together with the picture's fill
  // instead of queueing behind it.
  const std::pair<engine::Transform*, float> rows[] = {
      {imgPicBG, 0.6f}, {txt1, 0.3f}, {txt2, 0.5f}, {txt3, 0.7f}};
  for (const auto& [part, duration] : rows)
    if (part) details.Insert(t0, GrowIn(t, *part, duration));
}

void WorldsScreenSript::Update() {
  // Tested once per frame, so two keys pressed in the same frame both browse.
  if (isCameraAnimationPlaying || !input || worldIds.empty()) return;
  const std::pair<engine::Key, int> keys[] = {{engine::Key::Up, Directions::UP},
                                              {engine::Key::Down, Directions::DOWN},
                                              {engine::Key::Right, Directions::RIGHT},
                                              {engine::Key::Left, Directions::LEFT}};
  for (const auto& [key, direction] : keys)
    if (input->GetKeyDown(key)) SendPreviewWorldID(direction);
  for (const engine::Touch& touch : input->Touches()) {
    if (touch.phase == engine::TouchPhase::Began) {
      // fingerUpPosition is the point a stroke is measured from and fingerDownPosition its latest
      // point; setting both gives a new stroke zero length.
      fingerUpPosition = touch.position;
      fingerDownPosition = touch.position;
    } else if (touch.phase == engine::TouchPhase::Moved && !detectSwipeOnlyAfterRelease) {
      fingerDownPosition = touch.position;
      JudgeSwipe();
    } else if (touch.phase == engine::TouchPhase::Ended) {
      fingerDownPosition = touch.position;
      JudgeSwipe();
    }
  }
}

void WorldsScreenSript::JudgeSwipe() {
  const int direction =
      SwipeInputDetector::Classify(fingerUpPosition, fingerDownPosition, minDistanceForSwipe);
  // The starting point stays put on a TAP, so while movement is being judged a slow drag keeps
  // adding up until it counts as a swipe.
  if (direction == Directions::TAP) return;
  SendPreviewWorldID(direction);
  // Measuring restarts here, so a further step in the same drag needs the full distance again.
  fingerUpPosition = fingerDownPosition;
}

void WorldsScreenSript::SendPreviewWorldID(int direction) {
  // Starting from 0, three browses in one visit store 0, 1 and 2; OnEnable shows the hint only up
  // to 1, so it stops with the next visit.
  if (controlInstructionShowAt <= 2) {
    // The stored count lags one behind the browses counted on this visit.
    if (auto* settings = GetScene().Find<engine::Settings>())
      settings->SetInt(Constants::Keys::SHOW_WORLD_SCREEN_CONTROLS, controlInstructionShowAt);
    ++controlInstructionShowAt;
  }
  // The cast comes before the subtraction because an unsigned size of 0 would wrap. An empty list
  // gives -1, and both directions then return without reading an entry.
  const int last = static_cast<int>(worldIds.size()) - 1;
  if (direction == Directions::UP || direction == Directions::LEFT) {
    if (currentWorldArrayIndex >= last) return;
    ++currentWorldArrayIndex;
  } else if (direction == Directions::DOWN || direction == Directions::RIGHT) {
    if (currentWorldArrayIndex <= 0) return;
    --currentWorldArrayIndex;
  } else {
    return;
  }
  FirePreview(currentWorldArrayIndex);
  SetDetails();
}

// Only announces the wish to leave; nothing on this screen is stopped or reset here, as OnEnable
// resets the index at the next visit.
void WorldsScreenSript::BtnBackClicked() {
  if (uiEventManager) uiEventManager->FireEvent(GoBack{.currentScreenID = screenID});
}

}  // namespace game
