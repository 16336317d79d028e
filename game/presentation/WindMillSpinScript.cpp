/*
 * Picks a new spin speed at each activation and turns the object about z by that many degrees a
 * second.
 */
#include "game/presentation/WindMillSpinScript.h"

#include "engine/runtime/Scene.h"
#include "engine/runtime/Transform.h"

namespace game {

void WindMillSpinScript::OnEnable() { spinSpeed = GetScene().GetEffectsRandom().Range(20, 50); }

void WindMillSpinScript::Update() {
  const float degrees = GetScene().GetTime().DeltaTime() * static_cast<float>(spinSpeed);
  GetTransform().Rotate({0, 0, degrees});
}

}  // namespace game
