#include "game/presentation/UpdateTimerBar.h"

#include <spdlog/spdlog.h>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiTweens.h"
#include "game/core/bus/EventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsCollectables.h"

namespace game {

void UpdateTimerBar::Awake() {
  engine::GameObject& bar = GetGameObject();
  engine::GameObject* child = bar.FindChild("timerFillImage");
  engine::Image* own = child ? child->GetComponent<engine::Image>() : bar.GetComponent<engine::Image>();
  // A copy of the template arrives pointing at the template's image; only an image of
  // this bar will do.
  timerFillImage = own;
}

void UpdateTimerBar::BindLayout(engine::GameObject& root) {
  engine::GameObject* object = root.FindChild("timerFillImage");
  timerFillImage = object ? object->GetComponent<engine::Image>() : nullptr;
  if (!timerFillImage)
    spdlog::error("UpdateTimerBar: no 'timerFillImage' under '{}' in data/ui/game.toml", root.Name());
}

void UpdateTimerBar::OnEnable() {
  eventManager = EventManager::GetEventManager();
  tweens = GetScene().Find<engine::Tweens>();
  canvas = engine::FindCanvas(GetGameObject());
  rect = GetGameObject().GetComponent<engine::RectTransform>();
  if (tweens) mySequence = tweens->Sequence();
  attachedToObj = nullptr;
  attachedLife.reset();
  if (!eventManager) return;
  eventManager->RegisterListener<&UpdateTimerBar::ChangeFill>(this);
  eventManager->RegisterListener<&UpdateTimerBar::AttachObjToPos>(this);
}

void UpdateTimerBar::OnDisable() {
  if (eventManager) {
    eventManager->UnRegisterListener<&UpdateTimerBar::ChangeFill>(this);
    eventManager->UnRegisterListener<&UpdateTimerBar::AttachObjToPos>(this);
  }
  mySequence.Kill();
  // Killed mid-punch by a deactivation from outside, the bar would come back from the
  // pool at the punch's odd size and keep it for good.
  GetTransform().SetLocalScale(engine::Vec3::One());
  // The collectable may be destroyed while the bar waits in the pool.
  attachedToObj = nullptr;
  attachedLife.reset();
}

void UpdateTimerBar::Update() {
  // A destroyed collectable is not "inactive": its bar counts on until the fill ends.
  if (attachedToObj && attachedLife && attachedLife->alive && !attachedToObj->ActiveInHierarchy())
    Deactivate();
}

void UpdateTimerBar::ChangeFill(const TimerRunning& record) {
  if (attachedToObj || !record.AttachedObject) return;
  attachedToObj = record.AttachedObject;
  attachedLife = attachedToObj->Liveness();

  using Tags = Constants::ObjectTags;
  std::size_t colour = 4;  // any other tag: the fifth kind
  if (attachedToObj->CompareTag(Tags::specialCarrot1))
    colour = 1;
  else if (attachedToObj->CompareTag(Tags::specialCarrot2))
    colour = 2;
  else if (attachedToObj->CompareTag(Tags::specialCarrot3))
    colour = 3;
  if (timerFillImage && colour < colorArray.size()) timerFillImage->color = colorArray[colour];

  // Only a rough place: the collectable's next screen point moves the bar where it belongs.
  GetTransform().SetPosition(attachedToObj->GetTransform().Position());
  if (!timerFillImage || !tweens) return;
  timerFillImage->fillAmount = 1;

  // The sequence made on activation has already played out empty when the timer
  // comes a frame later, and a played sequence takes no more tweens.
  mySequence.Kill();
  mySequence = tweens->Sequence();
  const engine::LivenessPtr self = Liveness();
  mySequence
      .Insert(0, engine::TweenFill(*tweens, *timerFillImage, 0.0f, static_cast<float>(record.duration))
                     .SetEase(engine::Ease::Linear)
                     .OnComplete([this, self] {
                       if (self->alive) Deactivate();
                     }))
      .Insert(0, engine::PunchScale(*tweens, GetTransform(), {1.1f, 1.1f, 1.1f}, 0.5f, 10, 1.0f));
}

void UpdateTimerBar::AttachObjToPos(const AttachTimerBartoWorld& record) {
  if (!attachedToObj || record.obj != attachedToObj || !rect || !canvas) return;
  const engine::Vec3 pixels = record.position + offsetPosition;
  rect->SetCanvasPosition(canvas->ScreenToCanvas({pixels.x, pixels.y}));
}

void UpdateTimerBar::Deactivate() {
  engine::GameObject& bar = GetGameObject();
  if (!bar.ActiveSelf()) return;
  GetTransform().SetLocalScale(engine::Vec3::One());
  bar.SetActive(false);
}

}  // namespace game
