#pragma once
// The game-event bus: world building, actors, collectables, scoring, health,
// timers, particles and remote-configuration readiness. One lives on a scene
// object of the game scene for the app's lifetime; components reach it through
// GetEventManager and usually keep the pointer while they are active.

#include "engine/runtime/Ref.h"
#include "game/core/bus/EventBus.h"
#include "game/core/bus/EventInfo.h"

namespace game {

class EventManager final : public EventBus<EventInfo> {
 public:
  // The bus in use: the remembered one, or, when none is remembered or it has been
  // destroyed, the first active one of the loaded scene (then remembered). Null
  // when the scene has none.
  [[nodiscard]] static EventManager* GetEventManager();

  // Becoming active makes this the bus in use.
  void OnEnable() override;

 private:
  static inline engine::Ref<EventManager> eventManager;
};

}  // namespace game
