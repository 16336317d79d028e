#pragma once
// The UI-event bus: screen changes, dialogs, alerts, game start and end,
// previews, leaderboards and screenshots. One lives on a scene
// object of the game scene for the app's lifetime; components reach it through
// GetUIEventManager and usually keep the pointer while they are active.

#include "engine/runtime/Ref.h"
#include "game/core/bus/EventBus.h"
#include "game/core/bus/EventInfo.h"

namespace game {

class UIEventManager final : public EventBus<UIEventInfo> {
 public:
  // The bus in use: the remembered one, or, when none is remembered or it has been
  // destroyed, the first active one of the loaded scene (then remembered). Null
  // when the scene has none.
  [[nodiscard]] static UIEventManager* GetUIEventManager();

  // Becoming active makes this the bus in use.
  void OnEnable() override;

 private:
  static inline engine::Ref<UIEventManager> uiEventManager;
};

}  // namespace game
