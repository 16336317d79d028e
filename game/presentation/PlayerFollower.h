#pragma once
// Frames the play field from the camera rig: pans the rig sideways in steps after the
// followed animal, widens the field of view for a moment at every pick-up, shakes on
// every enemy hit, and sweeps the view off to the right and back in from the left
// while the world is rebuilt after an area. It lives on the rig object of the game
// scene and moves only that object's transform (world x; the shake moves all axes, on
// the holder). While the holder is turned for the game-over view it does not frame.
//
// Once it knows the grid on show (a block size, and a width from PlatFormType) the
// framing is derived from the grid and the main camera's view: a grid that fits the
// picture is held centred; a wider one gets evenly spaced stops from its left edge to
// its right, each framing its band with room to spare, and the picture's side pushes
// the rig along when the animal outruns a pan. The sweep's far ends are then just past
// where the grid leaves the picture, so the old field slides out and the new one in.
// Without a grid it falls back to a fixed table written for blocks 0.7 units a column,
// stretched by `bandScale` (1 keeps it exactly as written).

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace game {

class Collectable2Collected;
class Collectable3Collected;
class Collectable4Collected;
class Collectable5Collected;
class CollectableCollected;
class EnemyHit;
class BuildStaticWorld;
class PlatFormType;
class PlayerSpawned;
class TargetScoreIsAchieved;

class EventManager;
class UIEventManager;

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

  // The grid the framing is derived from (blockSize 0: the table). Given by scene
  // assembly from the world generator; the width comes with every build.
  float blockSize = 0;      // world units a column (and a row)
  engine::Vec3 gridOrigin;  // centre of the block at column 0, row 0
  int gridRows = 12;        // rows of every column
  int gridX = 0;            // columns of the world on show
  // Editor-set: ground kept between the animal's cell and the picture's side; the
  // highest point of an animal that must stay in view; ground between the grid and the
  // picture's edge where the sweep leaves (small: the old field goes out just as the
  // rig gets there); and the share of its way back the view may cover before the world
  // is rebuilt without reaching the old field (the re-entry starts that much further out).
  float framingMargin = 1;
  float framedTopY = 2.5f;
  float sweepOutMargin = 2;
  float sweepInLead = 0.15f;
  // World x of the podium's middle: while the leaderboard's podium shows the rig frames
  // it instead of the grid's stop.
  float podiumCenterX = 0;

  void OnEnable() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  // Handlers.
  void LevelChangeCameraMovement(const TargetScoreIsAchieved& record);
  void FOVChangerOnCollectableChange(const CollectableCollected& record);
  void FOVChangerOnCollectable2Change(const Collectable2Collected& record);
  void FOVChangerOnCollectable3Change(const Collectable3Collected& record);
  void FOVChangerOnCollectable4Change(const Collectable4Collected& record);
  void FOVChangerOnCollectable5Change(const Collectable5Collected& record);
  void OnPlayerSpawned(const PlayerSpawned& record);
  void OnPlatFormType(const PlatFormType& record);
  void ShakeCamera(const EnemyHit& record);
  void OnBuildStaticWorld(const BuildStaticWorld& record);

  // The rig x and easing that frame a followed x (the thresholds are strict, compared
  // in double precision; the table's exactly as written before scaling by bandScale).
  struct Band {
    float rigX;
    engine::Ease ease;
  };
  [[nodiscard]] Band FramingFor(double playerX) const noexcept;
  // True when the framing is derived from the grid and the view rather than the table.
  [[nodiscard]] bool KnowsTheGrid() const noexcept { return blockSize > 0 && gridX > 0 && mainCamera; }
  // The rig x at which the sweep leaves to the right, and re-enters from the left on its
  // way to the rig x `reentry`.
  [[nodiscard]] float RightFarEnd() const noexcept;
  [[nodiscard]] float LeftFarEnd(float reentry) const noexcept;

 private:
  void ZoomFieldOfView();
  // Half the picture's width, in world units, at the depth of a point in front of the
  // camera, at a field of view in degrees: with the camera where the rig's home height
  // and depth put it (the stops), or where it is now (the push).
  [[nodiscard]] double HalfViewWidthAt(engine::Vec3 point, double fieldOfView,
                                       bool fromRest = true) const noexcept;
  // Half the picture's width at rest at the grid's far edge on the ground, where the
  // grid shows widest (the sweep's far ends are reckoned there).
  [[nodiscard]] double FarEdgeHalfViewWidth() const noexcept;
  // False while the holder above the rig is turned (the game-over view): the stops and
  // the push are reckoned for a level rig, and a world-x pan under a turned holder would
  // shift the rig's height and depth on it.
  [[nodiscard]] bool HolderIsLevel() const noexcept;
  // World x of the main camera less the rig's.
  [[nodiscard]] double CameraOffsetX() const noexcept;
  engine::Routine SweepAfterDelay();

  // Starts (or restarts, for a world rebuilt meanwhile) the sweep's way back in, to end
  // at game time endsAt.
  void ReenterUntil(double endsAt);

  EventManager* eventManager = nullptr;
  bool isAlreadyRegistered = false;
  bool framingPodium = false;  // a podium scene shows
  engine::Tween pan;           // the framing pan, while it runs
  engine::Tween shake;         // the last hit's shake, while it runs
  engine::Tween reentry;       // the sweep's way back in, while it runs
  double reentryEndsAt = 0;    // game time
};

}  // namespace game
