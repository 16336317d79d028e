/*
 * Polls the bound keys each frame and sends a TouchRegistered over the event bus for each one that
 * went down, in table order. OnEnable must find the input source first; while it is null, Update
 * does nothing.
 */
#include "game/input/ControllerInput.h"

#include "engine/platform/Input.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsPlayer.h"

namespace game {

using Directions = Constants::TouchDirections;

void ControllerInput::OnEnable() {
  input = GetScene().Find<engine::Input>();
  // RegisterFreeze ignores repeat calls, so enabling the component again adds no second listener.
  if (EventManager* bus = EventManager::GetEventManager()) RegisterFreeze(*bus);
}

void ControllerInput::Update() {
  if (!input || freezeInputs) return;
  // Keys that go down in the same frame fire in this order; the movement keeps the last.
  struct Binding {
    engine::Key key;
    int direction;
  };
  static constexpr Binding kBindings[] = {{engine::Key::Up, Directions::UP},
                                          {engine::Key::Down, Directions::DOWN},
                                          {engine::Key::Right, Directions::RIGHT},
                                          {engine::Key::Left, Directions::LEFT},
                                          {engine::Key::Space, Directions::TAP}};
  for (const Binding& b : kBindings)
    if (input->GetKeyDown(b.key)) FireEvent(b.direction);
}

void ControllerInput::FireEvent(int direction) {
  // Checked again here because callers can bypass Update, and because the flag may change between
  // two keys of one frame: if handling Up freezes input, Space is dropped.
  if (freezeInputs) return;
  if (EventManager* bus = EventManager::GetEventManager())
    bus->FireEvent(TouchRegistered{.touchDirection = direction});
}

}  // namespace game
