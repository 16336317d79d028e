/*
 * Remembers the last enabled UI-event bus; once it is destroyed, look-ups search the scene.
 */
#include "game/core/UIEventManager.h"

#include "game/core/EventBusInUse.h"

namespace game {

UIEventManager* UIEventManager::GetUIEventManager() { return InUse(uiEventManager); }

void UIEventManager::OnEnable() { uiEventManager = engine::Ref<UIEventManager>(*this); }

}  // namespace game
