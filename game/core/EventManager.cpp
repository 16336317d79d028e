/*
 * Makes the latest enabled game-event bus, even over a live predecessor, the one look-ups return.
 */
#include "game/core/EventManager.h"

#include "game/core/EventBusInUse.h"

namespace game {

EventManager* EventManager::GetEventManager() { return InUse(eventManager); }

void EventManager::OnEnable() { eventManager = engine::Ref<EventManager>(*this); }

}  // namespace game
