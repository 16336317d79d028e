/*
 * Shows each UpdateHealth record as a gliding fill and a punched number. BindLayout supplies the
 * two widgets and OnEnable the bus and tweens; the handler tolerates either widget missing, and
 * without tweens it sets both values at once.
 */
#include "game/presentation/HealthFillScript.h"

#include <string>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutParts.h"
#include "engine/ui/UiTweens.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsScore.h"
#include "game/presentation/NumberPunch.h"

namespace game {

namespace {

constexpr const char* kLayoutFile = "data/ui/game.toml";

}  // namespace

void HealthFillScript::BindLayout(engine::GameObject& root) {
  const engine::LayoutParts parts{root, "HealthFillScript", kLayoutFile};
  imgHealthFill = parts.Get<engine::Image>("imgHealthFill");
  txtHealthValue = parts.Get<engine::Label>("txtHealthValue");
}

void HealthFillScript::OnEnable() {
  eventManager = EventManager::GetEventManager();
  tweens = GetScene().Find<engine::Tweens>();
  // Without a bus the flag stays false, so the next activation tries again.
  if (isAlreadyRegistered || !eventManager) return;
  isAlreadyRegistered = true;
  eventManager->RegisterListener<&HealthFillScript::UpdateHealthFill>(this);
}

void HealthFillScript::UpdateHealthFill(const UpdateHealth& record) {
  if (imgHealthFill) {
    if (tweens)
      engine::TweenFill(*tweens, *imgHealthFill, record.fillAmount, 2.0f);
    else
      imgHealthFill->fillAmount = record.fillAmount;
  }
  // The fill is handled first, so a missing label does not hold back the bar.
  if (!txtHealthValue) return;
  txtHealthValue->SetText(std::to_string(record.health));
  if (tweens) PunchNumber(*tweens, *txtHealthValue, canAnimate, Liveness());
}

}  // namespace game
