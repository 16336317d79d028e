#include "game/run/MainObjectsStatusScript.h"

#include "game/core/EventManager.h"
#include "game/core/GameEventsServices.h"

namespace game {

void MainObjectsStatusScript::FixedUpdate() {
  if (isAllSccriptsAreActive) return;
  isAllSccriptsAreActive = true;
  if (EventManager* bus = EventManager::GetEventManager()) bus->FireEvent(AllMainObjectsAreReady{});
}

}  // namespace game
