#pragma once
// What the two input components share: they fall silent for a while when asked
// (FreezeInputs: the player animal sends it whenever it becomes active, so the
// gesture that spawned or revived it does not steer it). Every freeze ends with its
// own wait, even while a longer one still runs.

#include "engine/runtime/Component.h"
#include "engine/runtime/Routine.h"

namespace game {

class FreezeInputs;

class EventManager;

class FreezableInput : public engine::Component {
 public:
  bool freezeInputs = false;

  void FreezeInput(const FreezeInputs& record);

 protected:
  // Registers FreezeInput once, on the first activation.
  void RegisterFreeze(EventManager& bus);

 private:
  engine::Routine FreezeMovementAtStart(float duration);

  bool isAlreadyRegistered = false;
};

}  // namespace game
