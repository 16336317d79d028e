// The view's part of the game scene: the camera rig that follows the animal, the radar
// camera above the grid, and what draws on the screen where a world position is.

#include "app/assembly/GameScene.h"
#include "engine/render/Camera.h"
#include "engine/tween/Ease.h"
#include "game/actors/TimedCollectableScript.h"
#include "game/presentation/CameraHolderScript.h"
#include "game/presentation/PlayerFollower.h"
#include "game/presentation/RadarCameras.h"
#include "game/presentation/RadarFraming.h"
#include "game/world/StaticWorldGenerator.h"
#include "game/world/WorldGeneratorScript.h"

namespace app {

void GameScene::AddCameraRig(const Tunables& t) {
  // The camera rig over the backdrop's colour. The holder turns the whole rig for the
  // game-over view; the rig pans after the animal (world x); the camera sits on the
  // rig, offset to the right and tilted down along the rows, so that the rig's framing
  // stops show the animal's part of the grid.
  engine::GameObject& holderObject = scene.CreateObject("CameraHolder", nullptr, false);
  engine::GameObject& rigObject = scene.CreateObject("CameraRig", &holderObject);
  const engine::Vec3 rigHome = t.Vec3("PlayerFollower.cameraOriginalPosition");
  rigObject.GetTransform().SetPosition(rigHome);
  engine::GameObject& cameraObject = scene.CreateObject("Main Camera", &rigObject);
  cameraObject.GetTransform().SetLocalPosition(t.Vec3("Camera.offsetOnRig"));
  cameraObject.GetTransform().SetLocalEulerAngles({t.Float("Camera.pitch", -90, 90), 0, 0});
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = static_cast<float>(t.Int("PlayerFollower.normalFoV", 1, 179));
  camera.farClip = t.Float("Camera.farClip", 1, Tunables::kFar);
  camera.backdrop = &generator->BackdropMaterial();
  mainCamera = &camera;

  engine::GameObject& placeholder = scene.CreateObject("PlayerPlaceHolder");
  placeholder.GetTransform().SetPosition(t.Vec3("PlayerFollower.placeHolderPosition"));
  auto& follower = rigObject.AddComponent<game::PlayerFollower>();
  follower.dummyPlayerPlaceHolder = &placeholder;
  follower.cameraSmoothing = t.Float("PlayerFollower.cameraSmoothing", 0.01f, 60);
  follower.moveCameraDelayAfterLevelComplete =
      t.Float("PlayerFollower.moveCameraDelayAfterLevelComplete", 0, 60);
  follower.cameraOriginalPosition = rigHome;
  follower.cameraLeftFarEnd = t.Float("PlayerFollower.cameraLeftFarEnd", -Tunables::kFar, Tunables::kFar);
  follower.cameraRightFarEnd = t.Float("PlayerFollower.cameraRightFarEnd", -Tunables::kFar, Tunables::kFar);
  t.Require(follower.cameraLeftFarEnd < follower.cameraRightFarEnd,
            "PlayerFollower.cameraLeftFarEnd must be left of PlayerFollower.cameraRightFarEnd");
  follower.mainCamera = &camera;
  follower.normalFoV = t.Int("PlayerFollower.normalFoV", 1, 179);
  follower.elevatedFoV = t.Int("PlayerFollower.elevatedFoV", 1, 179);
  follower.bandScale = t.Float("PlayerFollower.bandScale", 0.01f, 100);
  follower.blockSize = generator->GridSpacingOffsetX();
  follower.gridOrigin = generator->gridOrigin;
  follower.gridRows = game::WorldGeneratorScript::gridZ;
  follower.framingMargin = t.Float("PlayerFollower.framingMargin", 0, 20);
  follower.framedTopY = t.Float("PlayerFollower.framedTopY", 0, 20);
  follower.sweepOutMargin = t.Float("PlayerFollower.sweepOutMargin", 0, 100);
  follower.sweepInLead = t.Float("PlayerFollower.sweepInLead", 0, 0.9f);
  // The podium (built before the rig) is framed at its middle while it shows.
  if (podiumGenerator) follower.podiumCenterX = podiumGenerator->MiddleX();
  const std::string sweepEase = t.String("PlayerFollower.easeType");
  const std::optional<engine::Ease> ease = engine::EaseNamed(sweepEase);
  t.Require(ease.has_value() || !t.Has("PlayerFollower.easeType"),
            "PlayerFollower.easeType \"" + sweepEase +
                "\" is not an easing; name one of engine/tween/Ease.h (\"OutBack\", \"InCubic\", ...)");
  if (ease) follower.easeType = *ease;

  auto& holder = holderObject.AddComponent<game::CameraHolderScript>();
  holder.ChildCam = &rigObject.GetTransform();
  holder.childCamPosition = rigHome;
  holder.staticWorldOriginZ = t.Int("CameraHolderScript.staticWorldOriginZ", -10000, 10000);
  holder.staticWorldCameraUpY = t.Int("CameraHolderScript.staticWorldCameraUpY", -10000, 10000);
  holder.staticWorldCameraNormalY = t.Int("CameraHolderScript.staticWorldCameraNormalY", -10000, 10000);
  holder.mainCamera = &camera;
  holder.normalFoV = static_cast<float>(follower.normalFoV);
  holder.podiumWidestAspect = t.Float("CameraHolderScript.podiumWidestAspect", 0.1f, 10);
  holderObject.SetActive(true);
}

void GameScene::AddRadar(const Tunables& t) {
  // The radar: a second camera straight above the grid, drawing the world's layers into
  // a picture the game screen shows (the window's loop gives it the picture). It draws
  // before the main camera, and blanks while the world is rebuilt.
  const Layers& layers = content->GetLayers();
  engine::GameObject& radarObject = scene.CreateObject("RadarCamera");
  radarCamera = &radarObject.AddComponent<engine::Camera>();
  radarCamera->fieldOfView = t.Float("RadarCamera.fieldOfView", 1, 179);
  radarCamera->farClip = t.Float("RadarCamera.farClip", 1, Tunables::kFar);
  radarCamera->depth = -1;
  radarCamera->drawInterval = t.Int("RadarCamera.drawInterval", 1, 60);
  radarCamera->backdrop = &generator->BackdropMaterial();
  radarCamera->cullingMask = (engine::LayerMask::Of(layers.ground) | engine::LayerMask::Of(layers.obstacle) |
                              engine::LayerMask::Of(layers.player) | engine::LayerMask::Of(layers.enemy) |
                              engine::LayerMask::Of(layers.collectable))
                                 .Bits();
  radarObject.AddComponent<game::RadarFraming>(*radarCamera, *generator).pictureHeight =
      t.Int("RadarCamera.pictureHeight", 16, 4096);
  auto& radarBlank = radarObject.AddComponent<game::RadarCameras>();
  radarBlank.radarCamera1 = radarCamera;
  radarBlank.nothingLayer = layers.nothing;
}

void GameScene::ConnectCountdownBars() {
  // Timed collectables tell their countdown bars where they are on the screen.
  engine::Camera& camera = *mainCamera;
  for (engine::GameObject* templ : content->special) {
    if (auto* timed = templ ? templ->GetComponent<game::TimedCollectableScriptBase>() : nullptr)
      timed->mainCamera = [&camera](engine::Vec3 world) { return camera.WorldToScreenPoint(world); };
  }
}

}  // namespace app
