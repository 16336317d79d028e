#pragma once
// The holder above the game camera: turns and lifts the whole rig into an oblique close
// view when a run ends and levels it again when the game over screen closes, and moves
// it toward or away from the podium scene behind the about and leaderboard screens. It
// lives on the holder object of the game scene and moves that object's transform (and,
// after the level-again move, puts the camera object below it back in place).

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/tween/Ease.h"

namespace engine {
class Camera;
class Transform;
class Tweens;
}  // namespace engine

namespace game {

class BuildStaticWorld;
class GameOverUI;
class GameOverUIClosed;

class UIEventManager;

class CameraHolderScript final : public engine::Component {
 public:
  engine::Transform* ChildCam = nullptr;          // the camera object below the holder
  engine::Vec3 childCamPosition;                  // world position ChildCam returns to
  int staticWorldOriginZ = 0;                     // holder z while a podium scene shows
  int staticWorldCameraUpY = 0;                   // holder y for the about screen's podium
  int staticWorldCameraNormalY = 0;               // holder y when the podium goes
  engine::Ease easeType = engine::Ease::OutBack;  // the vertical podium moves
  // The leaderboard's podium fills the picture's width on a screen this shape (width over
  // height). On a narrower one the camera's field of view widens while it shows, so that
  // the same columns still fit across; it returns to what it was when it goes. (The about
  // screen's row of figures is seen as it is.)
  engine::Camera* mainCamera = nullptr;
  float podiumWidestAspect = 0.5625f;
  float normalFoV = 85;

  void OnEnable() override;

  void ChangeCameraAngle(const GameOverUI& record);
  void OnGameOverUIClosed(const GameOverUIClosed& record);
  void OnBuildStaticWorld(const BuildStaticWorld& record);
  // false: the run ended (oblique view); true: the game over screen closed (level again).
  void MoveCameraHolder(bool toNormalPos);
  // The vertical field of view that shows, at this aspect, as much width as normalFoV
  // shows at podiumWidestAspect (normalFoV itself on a screen at least that wide).
  [[nodiscard]] static float PodiumFieldOfView(float normalFoV, float aspect, float widestAspect) noexcept;

 private:
  // The tweens, or null while the holder's object is inactive (it then does not move).
  [[nodiscard]] engine::Tweens* TweensIfActive() const;

  UIEventManager* _uiEventManager = nullptr;
  bool isAlreadyRegistered = false;
  bool podiumWidened = false;  // the leaderboard's podium widened the view
  float fieldOfViewBeforePodium = 0;
};

}  // namespace game
