#pragma once
// Slides the radar picture out of view when an area is completed and back two seconds
// after the next animal is placed. Lives beside the radar picture on the game screen.

#include "engine/runtime/Component.h"
#include "engine/tween/Ease.h"

namespace engine {
class RectTransform;
}

namespace game {

class PlayerSpawned;
class TargetScoreIsAchieved;

class RadarUI final : public engine::Component {
 public:
  engine::RectTransform* imgRadar1 = nullptr;  // the image showing the radar camera's picture
  int MoveTopY = 0;                            // canvas y of the image when shown
  int MoveBottomY = 0;                         // and when hidden
  float MoveDuration = 0.5f;
  engine::Ease easeTypeRight = engine::Ease::OutBack;  // the move back up
  engine::Ease easeTypeLeft = engine::Ease::InBack;    // the move down

  void Start() override;

  void OnTargetScoreIsAchieved(const TargetScoreIsAchieved& record);
  void OnPlayerSpawned(const PlayerSpawned& record);

 private:
  void MoveTo(int y, engine::Ease ease);
  engine::Routine MoveUpAfterDelay();
};

}  // namespace game
