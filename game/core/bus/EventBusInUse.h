#pragma once
// The look-up of the bus in use, for the sources of the two buses only.

#include "engine/runtime/Scene.h"
#include "game/core/bus/EventBus.h"

namespace game {

template <class Bus>
Bus* EventBusBase::InUse(engine::Ref<Bus>& remembered) {
  if (!remembered) {
    remembered.Reset();
    if (engine::Scene* scene = engine::Scene::Loaded())
      if (Bus* found = scene->FindObjectOfType<Bus>()) remembered = engine::Ref<Bus>(*found);
  }
  return remembered.Get();
}

}  // namespace game
