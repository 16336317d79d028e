/*
 * A FreezeInputs record raises the flag that input components test, and a coroutine lowers it once
 * the record's duration has passed.
 */
#include "game/input/FreezableInput.h"

#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsPlayer.h"

namespace game {

void FreezableInput::RegisterFreeze(EventManager& bus) {
  if (isAlreadyRegistered) return;
  isAlreadyRegistered = true;
  bus.RegisterListener<&FreezableInput::FreezeInput>(this);
}

void FreezableInput::FreezeInput(const FreezeInputs& record) {
  freezeInputs = true;
  StartCoroutine(FreezeMovementAtStart(record.duration));
}

// Takes the duration by value, since the coroutine can outlive the record.
engine::Routine FreezableInput::FreezeMovementAtStart(float duration) {
  co_await engine::WaitForSeconds{duration};
  freezeInputs = false;
}

}  // namespace game
