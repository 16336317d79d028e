#include "game/presentation/RadarUiHeights.h"

#include "engine/ui/RectTransform.h"
#include "game/presentation/RadarUI.h"

namespace game {

RadarUiHeights::RadarUiHeights(RadarUI& radar, engine::RectTransform& picture)
    : radar(radar), picture(picture), layoutPosition(picture.anchoredPosition) {}

void RadarUiHeights::LateUpdate() {
  // The canvas y the picture has at its layout place, from the shift its anchored
  // position has now (a tween may be moving it).
  const float shown = picture.CanvasPosition().y + (layoutPosition.y - picture.anchoredPosition.y);
  radar.MoveTopY = static_cast<int>(shown);
  radar.MoveBottomY = static_cast<int>(shown + hideLift);
}

}  // namespace game
