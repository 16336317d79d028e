#pragma once
// Handle to a sequence: a timeline of tweens, intervals and callbacks that plays as
// one. A tween placed in a sequence stops playing on its own; the sequence owns it
// and kills it with itself. Placing is only possible before the sequence's first
// frame, and each tween's options (delay, loops, ease) must be set before placing it.

#include <functional>

#include "engine/tween/Tween.h"
#include "engine/tween/TweenControl.h"

namespace engine {

class TweenSequence : public TweenControl<TweenSequence> {
 public:
  TweenSequence() = default;

  // After everything already placed: at the latest end of all children and intervals so far.
  TweenSequence Append(Tween tween);
  // At the same start as the tween placed last (by Append, Join or Insert).
  TweenSequence Join(Tween tween);
  // At an absolute time from the sequence's start.
  TweenSequence Insert(float atTime, Tween tween);
  TweenSequence AppendInterval(float seconds);
  TweenSequence AppendCallback(std::function<void()> callback);
  TweenSequence InsertCallback(float atTime, std::function<void()> callback);
  // Moves everything already placed later by the given time.
  TweenSequence PrependInterval(float seconds);

  // Length of one loop of the timeline as built so far.
  [[nodiscard]] float Duration() const;

 private:
  TweenSequence(Tweens* owner, std::uint32_t index, std::uint32_t generation)
      : TweenControl(owner, index, generation) {}

  friend class Tweens;
};

}  // namespace engine
