#pragma once
// Blanks the radar while the world is rebuilt: a second after an area is completed the
// overhead radar camera stops drawing anything, and it draws the world again as soon
// as the next animal is placed. Lives on the radar camera's object of the game scene.

#include <cstdint>

#include "engine/runtime/Component.h"

namespace engine {
class Camera;
}

namespace game {

class PlayerSpawned;
class TargetScoreIsAchieved;

class RadarCameras final : public engine::Component {
 public:
  engine::Camera* radarCamera1 = nullptr;       // the overhead camera
  std::uint32_t CameraOriginalCullingMask = 0;  // as found on the first frame
  // Index of the scene's layer named "Nothing" (a layer no object is on); -1 if the
  // scene has none, which blanks with bit 31.
  int nothingLayer = -1;

  void Start() override;

  void OnTargetScoreIsAchieved(const TargetScoreIsAchieved& record);
  void OnPlayerSpawned(const PlayerSpawned& record);

 private:
  engine::Routine BlankAfterASecond();
};

}  // namespace game
