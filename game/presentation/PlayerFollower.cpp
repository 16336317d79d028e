#include "game/presentation/PlayerFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsCollectables.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsPodium.h"

namespace game {

void PlayerFollower::OnEnable() {
  eventManager = EventManager::GetEventManager();
  if (!isAlreadyRegistered && eventManager) {
    isAlreadyRegistered = true;
    eventManager->RegisterListener<&PlayerFollower::LevelChangeCameraMovement>(this);
    eventManager->RegisterListener<&PlayerFollower::FOVChangerOnCollectableChange>(this);
    eventManager->RegisterListener<&PlayerFollower::FOVChangerOnCollectable2Change>(this);
    eventManager->RegisterListener<&PlayerFollower::FOVChangerOnCollectable3Change>(this);
    eventManager->RegisterListener<&PlayerFollower::FOVChangerOnCollectable4Change>(this);
    eventManager->RegisterListener<&PlayerFollower::FOVChangerOnCollectable5Change>(this);
    eventManager->RegisterListener<&PlayerFollower::OnPlayerSpawned>(this);
    eventManager->RegisterListener<&PlayerFollower::ShakeCamera>(this);
    eventManager->RegisterListener<&PlayerFollower::OnPlatFormType>(this);
    if (UIEventManager* ui = UIEventManager::GetUIEventManager())
      ui->RegisterListener<&PlayerFollower::OnBuildStaticWorld>(this);
  }
  player = dummyPlayerPlaceHolder;
}

void PlayerFollower::OnBuildStaticWorld(const BuildStaticWorld& record) {
  // The leaderboard's podium; the about screen's row of figures is seen from the stop.
  framingPodium = record.isBuild && record.screenId == Constants::ScreenIDs::LEADERBOARD;
}

double PlayerFollower::CameraOffsetX() const noexcept {
  return mainCamera ? mainCamera->GetTransform().Position().x - GetTransform().Position().x : 0;
}

bool PlayerFollower::HolderIsLevel() const noexcept {
  const engine::Transform* holder = GetTransform().Parent();
  return !holder || holder->Rotation() == engine::Quat::Identity();
}

double PlayerFollower::HalfViewWidthAt(engine::Vec3 point, double fieldOfView, bool fromRest) const noexcept {
  if (!mainCamera) return 0;
  const engine::Transform& eye = mainCamera->GetTransform();
  // At rest: the rig's home height and depth, so a shake or a pan never moves the bands.
  const engine::Vec3 fromRig = eye.Position() - GetTransform().Position();
  const engine::Vec3 from = fromRest ? engine::Vec3{point.x, cameraOriginalPosition.y + fromRig.y,
                                                    cameraOriginalPosition.z + fromRig.z}
                                     : eye.Position();
  const double depth = eye.Forward().Dot(point - from);
  const double tanHalf = std::tan(fieldOfView * 0.5 * engine::kDegToRad);
  return std::max(0.0, depth * tanHalf * static_cast<double>(mainCamera->Aspect()));
}

PlayerFollower::Band PlayerFollower::FramingFor(double playerX) const noexcept {
  if (KnowsTheGrid()) {
    const double b = blockSize;
    const double leftEdge = gridOrigin.x - b * 0.5;
    const double rightEdge = gridOrigin.x + (gridX - 0.5) * b;
    // The narrowest part of the picture an animal can stand in: the top of an animal on
    // the front edge of the first row, closest to the camera.
    const double half =
        HalfViewWidthAt({0, framedTopY, static_cast<float>(gridOrigin.z - b * 0.5)}, normalFoV);
    const double offset = CameraOffsetX();
    const auto rig = [&](double cameraX) { return static_cast<float>(cameraX - offset); };
    if (rightEdge - leftEdge + 2.0 * framingMargin <= 2.0 * half)
      return {rig((leftEdge + rightEdge) * 0.5), engine::Ease::Linear};
    // Stops from the one that shows the left edge (with the margin) to the one that
    // shows the right; spaced so that each band lies within half the room the view has
    // beyond an animal's cell, the other half being for the animal's lead while a pan runs.
    const double first = leftEdge - framingMargin + half;
    const double last = rightEdge + framingMargin - half;
    const double room = half - b * 0.5 - framingMargin;
    const int steps = room > 0 ? std::max(1, static_cast<int>(std::ceil((last - first) / room))) : gridX;
    const double spacing = (last - first) / steps;
    // Band i starts strictly beyond the midpoint between stops i - 1 and i.
    const double past = (playerX - first) / spacing - 0.5;
    const int stop = std::clamp(static_cast<int>(std::ceil(past)), 0, steps);
    return {rig(first + stop * spacing), engine::Ease::Linear};
  }
  // Thresholds and targets of the fixed table (0.7-unit columns), stretched to this world's blocks.
  const double k = bandScale;
  const auto scaled = [&](float v) { return static_cast<float>(v * k); };
  if (playerX > 13.4 * k) return {scaled(5), engine::Ease::Linear};
  if (playerX > 10.4 * k) return {scaled(3.5f), engine::Ease::Linear};
  if (playerX > 7.8 * k) return {scaled(1.6f), engine::Ease::Linear};
  if (playerX > 6.7 * k) return {scaled(-0.6f), engine::Ease::Default};
  return {cameraOriginalPosition.x, engine::Ease::Linear};
}

void PlayerFollower::FixedUpdate() {
  if (!HolderIsLevel()) {
    // The game-over view: no framing until the holder is level again and has put the
    // rig back home. A pan running on would hold the rig's x in the world while the
    // holder turns and lifts, leaving the rig low and aside on the holder.
    if (pan.IsActive()) {
      pan.Kill();
      MovePlayer = true;
    }
    return;
  }
  if (isLevelBeaten || !MovePlayer || !player) return;
  auto* tweens = GetScene().Find<engine::Tweens>();
  if (!tweens) return;
  const Band band = framingPodium
                        ? Band{static_cast<float>(podiumCenterX - CameraOffsetX()), engine::Ease::Linear}
                        : FramingFor(player->GetTransform().Position().x);
  MovePlayer = false;
  // Re-started as soon as it ends, so the band is looked at again every cameraSmoothing
  // seconds; inside one band the repeated pan holds the rig where it is.
  pan = engine::TweenPositionX(*tweens, GetTransform(), band.rigX, cameraSmoothing)
            .SetEase(band.ease)
            .OnComplete([this] { MovePlayer = true; });
}

void PlayerFollower::LateUpdate() {
  // After the tweens of this frame: when the animal outruns the stepped framing, the
  // picture's side pushes the rig along rather than letting the animal leave it. The
  // placeholder behind the home screen is only framed by the stops: its closer view
  // shows the grid centred.
  if (isLevelBeaten || !player || player == dummyPlayerPlaceHolder || !player->ActiveInHierarchy() ||
      !KnowsTheGrid() || !HolderIsLevel())
    return;
  const engine::Vec3 at = player->GetTransform().Position();
  // The picture as it is now: the home screen's closer view widens to the normal one
  // over the first second of a run, a pick-up's zoom and a hit's shake come and go, and
  // after the game-over view the rig is carried back home from wherever it was left.
  const double half = HalfViewWidthAt({at.x, framedTopY, static_cast<float>(at.z - blockSize * 0.5)},
                                      mainCamera->fieldOfView, false);
  const double keep = blockSize * 0.5 + framingMargin;
  if (half <= keep) return;
  const double offset = CameraOffsetX();
  engine::Vec3 rigAt = GetTransform().Position();
  const double cameraX = rigAt.x + offset;
  const double pushed = std::clamp(cameraX, at.x + keep - half, at.x - keep + half);
  if (pushed == cameraX) return;
  rigAt.x = static_cast<float>(pushed - offset);
  GetTransform().SetPosition(rigAt);
}

double PlayerFollower::FarEdgeHalfViewWidth() const noexcept {
  // The widest the grid shows is its far edge on the ground.
  const float farZ = gridOrigin.z + (static_cast<float>(gridRows) - 0.5f) * blockSize;
  return HalfViewWidthAt({0, gridOrigin.y, farZ}, normalFoV);
}

float PlayerFollower::RightFarEnd() const noexcept {
  if (!KnowsTheGrid()) return cameraRightFarEnd;
  const double half = FarEdgeHalfViewWidth();
  const double rightEdge = gridOrigin.x + (gridX - 0.5) * blockSize;
  return static_cast<float>(rightEdge + half + sweepOutMargin - CameraOffsetX());
}

float PlayerFollower::LeftFarEnd(float reentry) const noexcept {
  if (!KnowsTheGrid()) return cameraLeftFarEnd;
  // Every grid starts at the same column, whatever width the next build has. Where the
  // old field's left edge just leaves the picture, less a margin m that is the lead's
  // share of the whole way back (m = lead * (way + m)).
  const double half = FarEdgeHalfViewWidth();
  const double hidden = gridOrigin.x - blockSize * 0.5 - half - CameraOffsetX();
  const double lead = std::clamp(static_cast<double>(sweepInLead), 0.0, 0.9);
  const double margin = lead / (1 - lead) * std::max(0.0, reentry - hidden);
  return static_cast<float>(hidden - margin);
}

void PlayerFollower::LevelChangeCameraMovement(const TargetScoreIsAchieved&) {
  isLevelBeaten = true;
  player = dummyPlayerPlaceHolder;
  StartCoroutine(SweepAfterDelay());
}

engine::Routine PlayerFollower::SweepAfterDelay() {
  co_await engine::WaitForSeconds{moveCameraDelayAfterLevelComplete};
  auto* tweens = GetScene().Find<engine::Tweens>();
  if (!tweens) co_return;
  engine::TweenPositionX(*tweens, GetTransform(), RightFarEnd(), cameraSmoothing)
      .SetEase(easeType)
      .OnComplete([this] {
        // Off to the side while the world is rebuilt one step wider; back in from the left.
        ReenterUntil(GetScene().GetTime().Now() + cameraSmoothing);
      });
  if (eventManager) eventManager->FireEvent(NewAreaReached{});
}

void PlayerFollower::ReenterUntil(double endsAt) {
  auto* tweens = GetScene().Find<engine::Tweens>();
  if (!tweens) return;
  // To the stop that frames the followed object (the table's: next to its home stop).
  const float to = KnowsTheGrid() && player ? FramingFor(player->GetTransform().Position().x).rigX
                                            : cameraOriginalPosition.x + 1;
  const bool restart = reentry.IsActive();
  reentry.Kill();
  if (!restart)
    GetTransform().SetPosition({LeftFarEnd(to), cameraOriginalPosition.y, cameraOriginalPosition.z});
  reentryEndsAt = endsAt;
  const auto seconds = static_cast<float>(std::max(0.0, endsAt - GetScene().GetTime().Now()));
  reentry = engine::TweenPositionX(*tweens, GetTransform(), to, seconds).OnComplete([this] {
    isLevelBeaten = false;
  });
}

void PlayerFollower::ZoomFieldOfView() {
  auto* tweens = GetScene().Find<engine::Tweens>();
  if (!tweens || !mainCamera) return;
  engine::Camera* camera = mainCamera;
  const engine::LivenessPtr& life = camera->GetGameObject().Liveness();
  // Out and back; a pick-up during a zoom starts another pair and the last one started wins.
  tweens->To(&camera->fieldOfView, static_cast<float>(elevatedFoV), 0.2f)
      .SetTarget(life)
      .OnComplete([tweens, camera, life, to = static_cast<float>(normalFoV)] {
        if (life->alive) tweens->To(&camera->fieldOfView, to, 0.2f).SetTarget(life);
      });
}

void PlayerFollower::FOVChangerOnCollectableChange(const CollectableCollected&) { ZoomFieldOfView(); }
void PlayerFollower::FOVChangerOnCollectable2Change(const Collectable2Collected&) { ZoomFieldOfView(); }
void PlayerFollower::FOVChangerOnCollectable3Change(const Collectable3Collected&) { ZoomFieldOfView(); }
void PlayerFollower::FOVChangerOnCollectable4Change(const Collectable4Collected&) { ZoomFieldOfView(); }
void PlayerFollower::FOVChangerOnCollectable5Change(const Collectable5Collected&) { ZoomFieldOfView(); }

void PlayerFollower::OnPlayerSpawned(const PlayerSpawned& record) { player = record.player; }

void PlayerFollower::OnPlatFormType(const PlatFormType& record) {
  gridX = record.platFormTypeGridX;
  // The world is rebuilt while the rig comes back: it comes back to this grid's stop.
  if (isLevelBeaten && reentry.IsActive()) ReenterUntil(reentryEndsAt);
}

void PlayerFollower::ShakeCamera(const EnemyHit&) {
  auto* tweens = GetScene().Find<engine::Tweens>();
  if (!tweens) return;
  // On the holder, so a hit that ends the run shakes back to the rig's place on the
  // turning holder; a hit during a shake first ends the last one where it started.
  shake.Kill(true);
  shake = engine::ShakeLocalPosition(*tweens, GetTransform(), 0.5f, {0.5f, 0.5f, 0.5f}, 10, 90,
                                     GetScene().GetEffectsRandom());
}

}  // namespace game
