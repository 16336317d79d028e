#pragma once
// Frames the play field from the camera rig: pans the rig sideways in steps after the
// followed animal, widens the field of view for a moment at every pick-up, shakes on
// every enemy hit, and sweeps the view off to the right and back in from the left
// while the world is rebuilt after an area. It lives on the rig object of the game
// scene and moves only that object's transform (world x; the shake moves all axes).
//
// The framing table is in the game's original block size (0.7 units a column); this
// world's blocks are larger, so `bandScale` stretches the table's thresholds and
// targets to this world (1 keeps them exactly as written).

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/tween/Ease.h"
#include "game/core/GameEvents.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace game {

class EventManager;

class PlayerFollower final : public engine::Component {
 public:
  engine::GameObject* dummyPlayerPlaceHolder = nullptr;  // followed when no player exists
  float cameraSmoothing = 2;                             // seconds of every sideways pan
  float moveCameraDelayAfterLevelComplete = 0;           // seconds before the area-change sweep
  bool MovePlayer = true;                                // false while a framing pan runs
  engine::Vec3 cameraOriginalPosition;                   // x: left framing stop; y, z: sweep re-entry
  bool isLevelBeaten = false;                            // from area completion until the sweep ends
  float cameraLeftFarEnd = -35;                          // x where the sweep re-enters
  float cameraRightFarEnd = 25;                          // x the sweep leaves to
  engine::Ease easeType = engine::Ease::OutBack;         // the leaving half of the sweep
  engine::GameObject* player = nullptr;                  // the object followed
  engine::Camera* mainCamera = nullptr;                  // whose field of view zooms
  int normalFoV = 85;
  int elevatedFoV = 90;
  float bandScale = 1;  // see the class comment

  void OnEnable() override;
  void FixedUpdate() override;

  // Handlers.
  void LevelChangeCameraMovement(const TargetScoreIsAchieved& record);
  void FOVChangerOnCollectableChange(const CollectableCollected& record);
  void FOVChangerOnCollectable2Change(const Collectable2Collected& record);
  void FOVChangerOnCollectable3Change(const Collectable3Collected& record);
  void FOVChangerOnCollectable4Change(const Collectable4Collected& record);
  void FOVChangerOnCollectable5Change(const Collectable5Collected& record);
  void OnPlayerSpawned(const PlayerSpawned& record);
  void ShakeCamera(const EnemyHit& record);

  // The rig x and easing that the framing table gives for a followed x (before scaling
  // by bandScale, the comparison is exact and strict, in double precision).
  struct Band {
    float rigX;
    engine::Ease ease;
  };
  [[nodiscard]] Band FramingFor(double playerX) const noexcept;

 private:
  void ZoomFieldOfView();
  engine::Routine SweepAfterDelay();

  EventManager* eventManager = nullptr;
  bool isAlreadyRegistered = false;
};

}  // namespace game
