#pragma once
// Keeps the radar picture's two heights right for the canvas the window gives: shown
// where its layout puts it, hidden above the top edge. Lives on the radar frame's
// object, beside the RadarUI it sets.

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {
class RectTransform;
}

namespace game {

class RadarUI;

class RadarUiHeights final : public engine::Component {
 public:
  RadarUiHeights(RadarUI& radar, engine::RectTransform& picture);

  void LateUpdate() override;

  float hideLift = 420;  // canvas units: the picture's height and a margin

 private:
  RadarUI& radar;
  engine::RectTransform& picture;
  engine::Vec2 layoutPosition;
};

}  // namespace game
