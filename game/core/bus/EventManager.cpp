/*
 * Enabling a bus replaces the remembered one; look-ups search the scene only when none is
 * remembered.
 */
#include "game/core/bus/EventManager.h"

#include "game/core/bus/EventBusInUse.h"

namespace game {

EventManager* EventManager::GetEventManager() { return InUse(eventManager); }

void EventManager::OnEnable() { eventManager = engine::Ref<EventManager>(*this); }

}  // namespace game
