#pragma once
// Handle to one tween in a Tweens manager, returned by Tweens::To and friends. The
// builder calls take effect before the tween's first frame, which is the Update after
// the one it was made in, so they can be chained freely after To().

#include "engine/tween/Ease.h"
#include "engine/tween/TweenControl.h"

namespace engine {

class Tween : public TweenControl<Tween> {
 public:
  Tween() = default;

  Tween SetEase(Ease ease);
  // The end value given to To() is an offset from the start value read when the tween starts.
  Tween SetRelative(bool relative = true);
  // Plays from the given value to the current one. The current value is read, and the
  // given one applied, on the tween's first frame (or when its sequence reaches it),
  // so a delayed fade-in stays hidden through its delay.
  Tween From();

 private:
  Tween(Tweens* owner, std::uint32_t index, std::uint32_t generation)
      : TweenControl(owner, index, generation) {}

  friend class Tweens;
  friend class TweenSequence;
};

}  // namespace engine
