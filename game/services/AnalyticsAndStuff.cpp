#include "game/services/AnalyticsAndStuff.h"

#include <spdlog/spdlog.h>

#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsServices.h"
#include "game/services/ServicePlatform.h"

namespace game {

void AnalyticsAndStuff::OnEnable() {
  if (!platform) return;
  // The answer comes later, through the hand-over queue; the component may be gone by then.
  platform->CheckDependencies([this, life = Liveness()](bool available) {
    if (life->alive) OnDependencyCheck(available);
  });
}

void AnalyticsAndStuff::OnDependencyCheck(bool available) {
  if (!available) {
    spdlog::info("The online services are not available: the remote configuration is not fetched this run");
    return;
  }
  app = true;
  if (EventManager* bus = EventManager::GetEventManager()) bus->FireEvent(FireBaseIsReady{});
}

}  // namespace game
