#pragma once
// Shared helpers for the tween tests: stepping a manager by whole frames.

#include "engine/tween/Tweens.h"

namespace engine::test {

// Frames of a quarter second: every sum of them is exact in float, so tests can
// compare times and linear values exactly.
inline constexpr float kStep = 0.25f;

inline void Frames(Tweens& tweens, int frames, float dt = kStep) {
  for (int i = 0; i < frames; ++i) tweens.Update(dt, dt);
}

}  // namespace engine::test
