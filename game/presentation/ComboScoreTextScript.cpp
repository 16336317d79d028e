#include "game/presentation/ComboScoreTextScript.h"

#include <string>

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutParts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiTweens.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsScore.h"

namespace game {

namespace {

constexpr const char* kLayoutFile = "data/ui/game.toml";
// How far a text rises, in canvas units (reference pixels of the 1080-wide overlay).
constexpr float kRise = 30.0f;

// A pick-up at the grid's edge projects near the window's edge: the text is moved in
// just far enough that its whole rectangle, risen, stays on the canvas (a canvas
// smaller than the text keeps its bottom-left corner on it).
void KeepOnCanvas(engine::RectTransform& rect, engine::Vec2 canvasSize) {
  const engine::UiRect r = rect.CanvasRect();
  engine::Vec2 shift{0, 0};
  if (r.x + r.width > canvasSize.x) shift.x = canvasSize.x - (r.x + r.width);
  if (r.x + shift.x < 0) shift.x = -r.x;
  if (r.y + r.height + kRise > canvasSize.y) shift.y = canvasSize.y - (r.y + r.height + kRise);
  if (r.y + shift.y < 0) shift.y = -r.y;
  if (shift.x != 0 || shift.y != 0) rect.SetCanvasPosition(rect.CanvasPosition() + shift);
}

}  // namespace

void ComboScoreTextScript::BindLayout(engine::GameObject& root) {
  const engine::LayoutParts parts{root, "ComboScoreTextScript", kLayoutFile};
  scoreText = parts.Get<engine::Label>("scoreText");
  score2Text = parts.Get<engine::Label>("score2Text");
  score3Text = parts.Get<engine::Label>("score3Text");
  score5Text = parts.Get<engine::Label>("score5Text");
}

engine::Camera* ComboScoreTextScript::FindMainCamera(const engine::Scene& scene) {
  if (engine::GameObject* named = scene.FindObject("Main Camera"))
    if (auto* camera = named->GetComponent<engine::Camera>()) return camera;
  engine::Camera* found = nullptr;
  scene.ForEachObject([&found](engine::GameObject& object) {
    if (found) return;
    if (auto* camera = object.GetComponent<engine::Camera>(); camera && !camera->targetTexture)
      found = camera;
  });
  return found;
}

void ComboScoreTextScript::OnEnable() {
  eventManager = EventManager::GetEventManager();
  tweens = GetScene().Find<engine::Tweens>();
  if (!mainCamera) mainCamera = FindMainCamera(GetScene());
  if (isAlreadyRegistered || !eventManager) return;
  isAlreadyRegistered = true;
  eventManager->RegisterListener<&ComboScoreTextScript::SetScoreText>(this);
}

void ComboScoreTextScript::SetScoreText(const SetComboScoreToUI& record) {
  if (record.comboScore <= 0) return;
  engine::Label* label = nullptr;
  switch (record.type) {
    case 2:
      label = score2Text;
      break;
    case 3:
      label = score3Text;
      break;
    case 5:
      label = score5Text;
      break;
    default:
      label = scoreText;
      break;
  }
  if (!label) return;
  // A heart always restores one point of health, so its amount is not news.
  label->SetText(record.type == 5 ? std::string("+1 Hp") : "+" + std::to_string(record.comboScore));
  Animate(*label, record.pos);
}

void ComboScoreTextScript::Animate(engine::Label& label, engine::Vec3 worldPosition) {
  auto* rect = label.GetGameObject().GetComponent<engine::RectTransform>();
  if (!rect || !tweens) return;
  // The label is one object per kind: the tweens of its previous gain would fight
  // the new ones, so they go and the text starts over at the new place.
  tweens->KillByTarget(label.GetGameObject().Liveness());
  if (mainCamera) {
    const engine::Vec3 pixels = mainCamera->WorldToScreenPoint(worldPosition + offset);
    if (engine::Canvas* canvas = engine::FindCanvas(label.GetGameObject())) {
      rect->SetCanvasPosition(canvas->ScreenToCanvas({pixels.x, pixels.y}));
      KeepOnCanvas(*rect, canvas->Size());
    }
  }
  engine::Tweens& t = *tweens;
  engine::Label* text = &label;
  engine::TweenAlpha(t, label, 1.0f, 0.5f);
  engine::TweenCanvasPositionY(t, *rect, rect->CanvasPosition().y + kRise, 0.4f).OnComplete([&t, rect, text] {
    engine::TweenCanvasPositionY(t, *rect, rect->CanvasPosition().y - kRise, 0.4f);
    engine::TweenAlpha(t, *text, 0.0f, 2.0f);
  });
}

}  // namespace game
