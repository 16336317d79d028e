#pragma once
// Starts the game once the scene is up: in the first physics step, when every
// component has become active and registered its handlers, it fires
// AllMainObjectsAreReady, which loads the saves and builds the first world.

#include "engine/runtime/Component.h"

namespace game {

class MainObjectsStatusScript final : public engine::Component {
 public:
  // Editor-set; false in a working scene. True means the signal counts as sent:
  // it is never fired and no world is built.
  bool isAllSccriptsAreActive = false;

  void FixedUpdate() override;
};

}  // namespace game
