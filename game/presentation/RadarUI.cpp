#include "game/presentation/RadarUI.h"

#include "engine/runtime/Routine.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsWorld.h"

namespace game {

void RadarUI::Start() {
  if (auto* bus = EventManager::GetEventManager()) {
    bus->RegisterListener<&RadarUI::OnTargetScoreIsAchieved>(this);
    bus->RegisterListener<&RadarUI::OnPlayerSpawned>(this);
  }
}

void RadarUI::MoveTo(int y, engine::Ease ease) {
  auto* tweens = GetScene().Find<engine::Tweens>();
  if (!tweens || !imgRadar1) return;
  engine::TweenCanvasPositionY(*tweens, *imgRadar1, static_cast<float>(y), MoveDuration).SetEase(ease);
}

void RadarUI::OnTargetScoreIsAchieved(const TargetScoreIsAchieved&) { MoveTo(MoveBottomY, easeTypeLeft); }

void RadarUI::OnPlayerSpawned(const PlayerSpawned&) {
  // A run starts before its screen shows: with the picture's screen hidden there is
  // nothing to slide, but the picture must be back in place for when it shows.
  if (!GetGameObject().ActiveInHierarchy()) {
    if (imgRadar1) {
      const engine::Vec2 at = imgRadar1->CanvasPosition();
      imgRadar1->SetCanvasPosition({at.x, static_cast<float>(MoveTopY)});
    }
    return;
  }
  StartCoroutine(MoveUpAfterDelay());
}

engine::Routine RadarUI::MoveUpAfterDelay() {
  co_await engine::WaitForSeconds{2};
  MoveTo(MoveTopY, easeTypeRight);
}

}  // namespace game
