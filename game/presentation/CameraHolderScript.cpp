/*
 * Reacts to three records on the UI bus by starting tweens on the holder's transform and, for
 * narrow screens, on the main camera's field of view. The game over pair both go through
 * MoveCameraHolder, while podium builds and removals have their own handler. Each handler first
 * asks TweensIfActive and does nothing when that gives null, so a record that arrives while the
 * object is inactive is dropped, not deferred. The holder's sequences are bound to its object's
 * liveness.
 */
#include "game/presentation/CameraHolderScript.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsPodium.h"
#include "game/core/records/UIEventsRun.h"

namespace game {

void CameraHolderScript::OnEnable() {
  _uiEventManager = UIEventManager::GetUIEventManager();
  // The flag is set only once a bus is found, so an activation without one leaves registration to
  // a later activation, and repeated activations never add the handlers twice.
  if (isAlreadyRegistered || !_uiEventManager) return;
  isAlreadyRegistered = true;
  _uiEventManager->RegisterListener<&CameraHolderScript::ChangeCameraAngle>(this);
  _uiEventManager->RegisterListener<&CameraHolderScript::OnGameOverUIClosed>(this);
  _uiEventManager->RegisterListener<&CameraHolderScript::OnBuildStaticWorld>(this);
}

engine::Tweens* CameraHolderScript::TweensIfActive() const {
  return GetGameObject().ActiveInHierarchy() ? GetScene().Find<engine::Tweens>() : nullptr;
}

void CameraHolderScript::ChangeCameraAngle(const GameOverUI&) { MoveCameraHolder(false); }

void CameraHolderScript::OnGameOverUIClosed(const GameOverUIClosed&) { MoveCameraHolder(true); }

void CameraHolderScript::MoveCameraHolder(bool toNormalPos) {
  engine::Tweens* tweens = TweensIfActive();
  if (!tweens) return;
  engine::Transform& holder = GetTransform();
  engine::TweenSequence sequence = tweens->Sequence().SetTarget(GetGameObject().Liveness());
  if (!toNormalPos) {
    sequence.Append(engine::TweenRotation(*tweens, holder, {15, -15, 0}, 2).SetEase(engine::Ease::OutBack));
    // Inserted at time 0, the move runs beside the turn instead of after it.
    sequence.Insert(0, engine::TweenPosition(*tweens, holder, {0, 5, -2}, 2).SetEase(engine::Ease::OutBack));
    return;
  }
  sequence.Append(engine::TweenRotation(*tweens, holder, {0, 0, 0}, 0.7f).SetEase(engine::Ease::OutBack));
  sequence.Insert(0, engine::TweenPosition(*tweens, holder, {0, 0, 0}, 0.7f).SetEase(engine::Ease::OutBack));
  // The child is placed by world position, so its move waits until the 0.7 s levelling of its
  // parent is over.
  sequence.OnComplete([this, tweens] {
    if (ChildCam) engine::TweenPosition(*tweens, *ChildCam, childCamPosition, 0.6f);
  });
}

float CameraHolderScript::PodiumFieldOfView(float normalFoV, float aspect, float widestAspect) noexcept {
  // Written as a negation so that a NaN aspect also falls back to normalFoV, as zero and negative
  // ones do.
  if (!(aspect > 0) || aspect >= widestAspect) return normalFoV;
  // Half the width at unit distance is held constant: with 85 degrees at 0.5625 it is about 0.515,
  // so an aspect of 0.45 needs a half height of about 1.145, which is roughly 98 degrees. The cap
  // of 150 bounds extremely narrow windows.
  const double halfWidth = std::tan(normalFoV * 0.5 * engine::kDegToRad) * widestAspect;
  const double halfHeight = halfWidth / aspect;
  return static_cast<float>(std::min(2.0 * std::atan(halfHeight) / engine::kDegToRad, 150.0));
}

void CameraHolderScript::OnBuildStaticWorld(const BuildStaticWorld& record) {
  engine::Tweens* tweens = TweensIfActive();
  if (!tweens) return;
  if (mainCamera) {
    // Only a view this script widened is narrowed again, to what it was before.
    const float wide = PodiumFieldOfView(normalFoV, mainCamera->Aspect(), podiumWidestAspect);
    // The exact comparison works because PodiumFieldOfView hands normalFoV back untouched when no
    // widening is needed.
    if (record.isBuild && record.screenId == Constants::ScreenIDs::LEADERBOARD && wide != normalFoV) {
      // A second leaderboard build before the removal must not save the already widened value as
      // the one to return to.
      if (!podiumWidened) fieldOfViewBeforePodium = mainCamera->fieldOfView;
      podiumWidened = true;
      tweens->To(&mainCamera->fieldOfView, wide, 2.0f).SetTarget(GetGameObject().Liveness());
    } else if (!record.isBuild && podiumWidened) {
      podiumWidened = false;
      tweens->To(&mainCamera->fieldOfView, fieldOfViewBeforePodium, 2.0f)
          .SetTarget(GetGameObject().Liveness());
    }
  }
  engine::Transform& holder = GetTransform();
  engine::TweenSequence sequence = tweens->Sequence().SetTarget(GetGameObject().Liveness());
  // The interval delays only what is appended. On the about screen the lift runs from 1.0 to 2.0 s
  // and the z move from 1.2 to 3.2 s; on removal the y move occupies the first second, before z
  // starts.
  sequence.AppendInterval(1.2f);
  if (record.isBuild) {
    sequence.Append(engine::TweenPositionZ(*tweens, holder, static_cast<float>(staticWorldOriginZ), 2)
                        .SetEase(engine::Ease::OutBack));
    // Only the about screen lifts the view; the leaderboard keeps the height.
    if (record.screenId == Constants::ScreenIDs::ABOUT)
      sequence.Insert(1.0f,
                      engine::TweenPositionY(*tweens, holder, static_cast<float>(staticWorldCameraUpY), 1)
                          .SetEase(easeType));
  } else {
    sequence.Append(engine::TweenPositionZ(*tweens, holder, 0, 2).SetEase(engine::Ease::OutBack));
    sequence.Insert(0,
                    engine::TweenPositionY(*tweens, holder, static_cast<float>(staticWorldCameraNormalY), 1)
                        .SetEase(easeType));
  }
}

}  // namespace game
