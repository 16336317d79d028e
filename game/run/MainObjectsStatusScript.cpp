/*
 * Fires AllMainObjectsAreReady from the first physics step; the flag, raised beforehand, makes
 * every later step return at once.
 */
#include "game/run/MainObjectsStatusScript.h"

#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsServices.h"

namespace game {

void MainObjectsStatusScript::FixedUpdate() {
  if (isAllSccriptsAreActive) return;
  isAllSccriptsAreActive = true;
  if (EventManager* bus = EventManager::GetEventManager()) bus->FireEvent(AllMainObjectsAreReady{});
}

}  // namespace game
