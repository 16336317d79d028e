/*
 * Shows a title on a panel that grows in, and sends the player back through the event bus.
 * BindLayout must run before the first OnEnable for the title and panel to be found; both are
 * optional afterwards.
 */
#include "game/ui/PlaceholderScreenScript.h"

#include <spdlog/spdlog.h>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiButtons.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/UIEventsScreens.h"

namespace game {

namespace {
constexpr const char* kLayoutFile = "data/ui/placeholder.toml";
}  // namespace

// A missing node is logged and its pointer left null, so the screen still opens without it.
void PlaceholderScreenScript::BindLayout(engine::GameObject& root) {
  engine::GameObject* title = root.FindChild("txtTitle");
  txtTitle = title ? title->GetComponent<engine::Label>() : nullptr;
  if (!txtTitle)
    spdlog::error("PlaceholderScreenScript: no 'txtTitle' under '{}' in {}", root.Name(), kLayoutFile);
  engine::GameObject* panel = root.FindChild("objPanel");
  objPanel = panel ? &panel->GetTransform() : nullptr;
  if (!objPanel)
    spdlog::error("PlaceholderScreenScript: no 'objPanel' under '{}' in {}", root.Name(), kLayoutFile);
  if (engine::BindButton(root, "BtnBackClicked", [this] { BtnBackClicked(); }) == 0)
    spdlog::error("PlaceholderScreenScript: no button with handler 'BtnBackClicked' in {}", kLayoutFile);
}

void PlaceholderScreenScript::OnEnable() {
  if (txtTitle) txtTitle->SetText(title);
  if (!objPanel) return;
  engine::Tweens* tweens = GetScene().Find<engine::Tweens>();
  if (!tweens) return;
  // The panel is shrunk only once the tweens are known to exist; without them it keeps its scale
  // instead of staying invisible at 0.
  objPanel->SetLocalScale({0, 0, 0});
  engine::TweenScale(*tweens, *objPanel, 1.0f, 0.4f).SetEase(engine::Ease::OutBack);
}

void PlaceholderScreenScript::BtnBackClicked() {
  UIEventManager* bus = UIEventManager::GetUIEventManager();
  if (!bus) return;
  // screenID goes along either way, so the receiver knows which screen is being left.
  if (backGoesHome)
    bus->FireEvent(GoToHome{.comingFrom = screenID});
  else
    bus->FireEvent(GoBack{.currentScreenID = screenID});
}

}  // namespace game
