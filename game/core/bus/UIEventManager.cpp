/*
 * The UI bus enabled last wins; a search that finds none remembers nothing, so the next call
 * searches again.
 */
#include "game/core/bus/UIEventManager.h"

#include "game/core/bus/EventBusInUse.h"

namespace game {

UIEventManager* UIEventManager::GetUIEventManager() { return InUse(uiEventManager); }

void UIEventManager::OnEnable() { uiEventManager = engine::Ref<UIEventManager>(*this); }

}  // namespace game
