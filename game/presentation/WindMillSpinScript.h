#pragma once
// Turns a decorative windmill's blades: on the object that holds the blades (its own z
// axis is the hub's axis), each windmill at its own speed, drawn when it appears.
// Part of an environment template; it lives and dies with its windmill.

#include "engine/runtime/Component.h"

namespace game {

class WindMillSpinScript final : public engine::Cloneable<WindMillSpinScript> {
 public:
  int spinSpeed = 0;  // degrees per second; drawn anew at every activation

  void OnEnable() override;
  void Update() override;
};

}  // namespace game
