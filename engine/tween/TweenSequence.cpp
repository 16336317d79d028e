/*
 * Builds a sequence's timeline by passing each call on to Tweens::Place with a tag for the kind of
 * placement. One float argument serves as a time or a length depending on that tag, and unused
 * arguments go in empty. A default-made handle has no owner, so its calls do nothing.
 */
#include "engine/tween/TweenSequence.h"

#include "engine/tween/TweenStorage.h"
#include "engine/tween/Tweens.h"

namespace engine {

TweenSequence TweenSequence::Append(Tween tween) {
  if (owner) owner->Place(index, generation, Tweens::Placement::Append, 0.0f, tween, {});
  return *this;
}

// After two appended tweens of 1 second each, a joined tween starts at 1, beside the second one.
TweenSequence TweenSequence::Join(Tween tween) {
  if (owner) owner->Place(index, generation, Tweens::Placement::Join, 0.0f, tween, {});
  return *this;
}

TweenSequence TweenSequence::Insert(float atTime, Tween tween) {
  if (owner) owner->Place(index, generation, Tweens::Placement::Insert, atTime, tween, {});
  return *this;
}

// The gap counts as placed time: after a 0.5 second tween and an interval of 0.2, the next Append
// starts at 0.7.
TweenSequence TweenSequence::AppendInterval(float seconds) {
  if (owner) owner->Place(index, generation, Tweens::Placement::Interval, seconds, {}, {});
  return *this;
}

TweenSequence TweenSequence::AppendCallback(std::function<void()> callback) {
  if (owner) owner->Place(index, generation, Tweens::Placement::Callback, 0.0f, {}, std::move(callback));
  return *this;
}

TweenSequence TweenSequence::InsertCallback(float atTime, std::function<void()> callback) {
  if (owner)
    owner->Place(index, generation, Tweens::Placement::InsertCallback, atTime, {}, std::move(callback));
  return *this;
}

// With 0.5 seconds prepended, an entry at 0.3 moves to 0.8.
TweenSequence TweenSequence::PrependInterval(float seconds) {
  if (owner) owner->Place(index, generation, Tweens::Placement::Prepend, seconds, {}, {});
  return *this;
}

// Loops are not counted: a 2 second timeline played three times still gives 2. A dead or empty
// handle gives 0.
float TweenSequence::Duration() const {
  const TweenNode* n = owner ? owner->Find(index, generation) : nullptr;
  return n != nullptr ? n->duration : 0.0f;
}

}  // namespace engine
