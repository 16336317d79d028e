#include "game/core/UIEventManager.h"

namespace game {

UIEventManager* UIEventManager::GetUIEventManager() { return InUse(uiEventManager); }

void UIEventManager::OnEnable() { uiEventManager = engine::Ref<UIEventManager>(*this); }

}  // namespace game
