#include "game/presentation/HealthFillScript.h"

#include <spdlog/spdlog.h>

#include <string>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiTweens.h"
#include "game/core/EventManager.h"

namespace game {

namespace {

constexpr const char* kLayoutFile = "data/ui/game.toml";

template <class T>
T* FindInLayout(engine::GameObject& root, const char* name) {
  engine::GameObject* object = root.FindChild(name);
  T* part = object ? object->GetComponent<T>() : nullptr;
  if (!part) spdlog::error("HealthFillScript: no '{}' under '{}' in {}", name, root.Name(), kLayoutFile);
  return part;
}

}  // namespace

void HealthFillScript::BindLayout(engine::GameObject& root) {
  imgHealthFill = FindInLayout<engine::Image>(root, "imgHealthFill");
  txtHealthValue = FindInLayout<engine::Label>(root, "txtHealthValue");
}

void HealthFillScript::OnEnable() {
  eventManager = EventManager::GetEventManager();
  tweens = GetScene().Find<engine::Tweens>();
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
  if (!txtHealthValue) return;
  txtHealthValue->SetText(std::to_string(record.health));
  if (canAnimate && tweens) {
    canAnimate = false;
    const engine::LivenessPtr self = Liveness();
    engine::PunchScale(*tweens, txtHealthValue->GetGameObject().GetTransform(), {1.3f, 1.3f, 1.3f}, 0.5f, 10,
                       1.0f)
        .OnComplete([this, self] {
          if (self->alive) canAnimate = true;
        });
  }
}

}  // namespace game
