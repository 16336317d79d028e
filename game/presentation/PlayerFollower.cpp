#include "game/presentation/PlayerFollower.h"

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "game/core/EventManager.h"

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
  }
  player = dummyPlayerPlaceHolder;
}

PlayerFollower::Band PlayerFollower::FramingFor(double playerX) const noexcept {
  // Thresholds and targets of the original table, stretched to this world's blocks.
  const double k = bandScale;
  const auto scaled = [&](float v) { return static_cast<float>(v * k); };
  if (playerX > 13.4 * k) return {scaled(5), engine::Ease::Linear};
  if (playerX > 10.4 * k) return {scaled(3.5f), engine::Ease::Linear};
  if (playerX > 7.8 * k) return {scaled(1.6f), engine::Ease::Linear};
  if (playerX > 6.7 * k) return {scaled(-0.6f), engine::Ease::Default};
  return {cameraOriginalPosition.x, engine::Ease::Linear};
}

void PlayerFollower::FixedUpdate() {
  if (isLevelBeaten || !MovePlayer || !player) return;
  auto* tweens = GetScene().Find<engine::Tweens>();
  if (!tweens) return;
  const Band band = FramingFor(player->GetTransform().Position().x);
  MovePlayer = false;
  // Re-started as soon as it ends, so the band is looked at again every cameraSmoothing
  // seconds; inside one band the repeated pan holds the rig where it is.
  engine::TweenPositionX(*tweens, GetTransform(), band.rigX, cameraSmoothing)
      .SetEase(band.ease)
      .OnComplete([this] { MovePlayer = true; });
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
  engine::TweenPositionX(*tweens, GetTransform(), cameraRightFarEnd, cameraSmoothing)
      .SetEase(easeType)
      .OnComplete([this, tweens] {
        // Off to the side while the world is rebuilt one step wider; back in from the left.
        GetTransform().SetPosition({cameraLeftFarEnd, cameraOriginalPosition.y, cameraOriginalPosition.z});
        engine::TweenPositionX(*tweens, GetTransform(), cameraOriginalPosition.x + 1, cameraSmoothing)
            .OnComplete([this] { isLevelBeaten = false; });
      });
  if (eventManager) eventManager->FireEvent(NewAreaReached{});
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

void PlayerFollower::ShakeCamera(const EnemyHit&) {
  auto* tweens = GetScene().Find<engine::Tweens>();
  if (!tweens) return;
  engine::ShakePosition(*tweens, GetTransform(), 0.5f, {0.5f, 0.5f, 0.5f}, 10, 90, GetScene().GetEffectsRandom());
}

}  // namespace game
