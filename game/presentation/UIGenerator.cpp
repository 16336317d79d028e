/*
 * Builds a fixed set of timer bars in Start and lends them out by switching them on. A bar's own
 * active flag is the only record of its being taken, so deactivating it is what returns it.
 */
#include "game/presentation/UIGenerator.h"

#include <spdlog/spdlog.h>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsCollectables.h"

namespace game {

void UIGenerator::OnEnable() {
  eventManager = EventManager::GetEventManager();
  if (isAlreadyRegistered || !eventManager) return;
  isAlreadyRegistered = true;
  eventManager->RegisterListener<&UIGenerator::ActivateTimerHUD>(this);
}

void UIGenerator::Start() {
  // Returning here leaves the list empty, so later requests find no bar and do nothing.
  if (!timerDisplayObject || !mainCanvas) {
    spdlog::error("UIGenerator needs a bar template and the overlay canvas; timed collectables get no bars");
    return;
  }
  spawnedTimerDisplays.reserve(spawnedTimerDisplays.size() +
                               static_cast<std::size_t>(numberOfTimerHUDNeeded));
  for (int i = 0; i < numberOfTimerHUDNeeded; ++i) {
    engine::GameObject& bar = GetScene().Instantiate(*timerDisplayObject, &mainCanvas->GetGameObject());
    spawnedTimerDisplays.emplace_back(bar);
  }
}

void UIGenerator::ActivateTimerHUD(const TimerHUDRequestFromCollectable&) {
  for (const auto& bar : spawnedTimerDisplays) {
    // ActiveSelf ignores the parents, so a bar switched on under a hidden canvas still counts as
    // busy.
    if (bar && !bar->ActiveSelf()) {
      bar->SetActive(true);
      return;
    }
  }
}

}  // namespace game
