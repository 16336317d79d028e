/*
 * Implements the handle calls shared by tweens and sequences: each looks up the live node by slot
 * and generation, changes the node or its extras, and hands the handle back for chaining. A handle
 * that is empty or whose tween died finds no node, and the call does nothing. Delay, loops,
 * pausing and ending also require that the node has no parent sequence, while target, clock and
 * callbacks can be set on a placed tween too.
 */
#include "engine/tween/TweenControl.h"

#include <algorithm>

#include "engine/tween/TweenStorage.h"
#include "engine/tween/Tweens.h"

namespace engine {

namespace {
// Tweens inside a sequence follow their sequence: their own playback controls do nothing.
[[nodiscard]] bool OnItsOwn(const TweenNode* n) noexcept { return n != nullptr && n->parent == kNoTween; }
}  // namespace

// Clearing fast sends the tween through the general step on its next update, which sees the
// changed options and works the flag out again. The generation guards against reused slots: a
// handle made for generation 2 finds nothing once the slot holds generation 3.
template <class Self>
TweenNode* TweenControl<Self>::Edit() const {
  TweenNode* n = owner ? owner->Find(index, generation) : nullptr;
  if (n != nullptr) n->fast = false;
  return n;
}

template <class Self>
Self TweenControl<Self>::SetDelay(float seconds) {
  TweenNode* n = Edit();
  // Once placed in a sequence the delay is part of its timeline, so it is fixed there.
  if (OnItsOwn(n) && !n->activated) {
    // The delay is kept and also loaded into the clock as negative time: 0.5 sets elapsed to -0.5,
    // so play begins half a second later. A second call replaces the first, and a negative delay
    // counts as 0. Once activated the clock is running, and resetting it would throw the tween
    // back.
    owner->Extras(index).delay = std::max(seconds, 0.0f);
    n->elapsed = -std::max(seconds, 0.0f);
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self TweenControl<Self>::SetLoops(int loops, LoopType type) {
  TweenNode* n = Edit();
  if (OnItsOwn(n)) {
    // Any negative count means forever and 0 is raised to one play: -3 becomes -1, 0 becomes 1, 4
    // stays 4.
    owner->Extras(index).loops = loops < 0 ? -1 : std::max(loops, 1);
    n->loopType = type;
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self TweenControl<Self>::SetTarget(LivenessPtr target) {
  if (TweenNode* n = Edit()) {
    // The flag lives in the node so a running tween need not touch the extras to learn it has no
    // target. It must be set before the move, which may empty the pointer. A null target removes
    // the earlier one.
    n->hasTarget = target != nullptr;
    owner->Extras(index).target = std::move(target);
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self TweenControl<Self>::SetUpdate(bool unscaled) {
  if (TweenNode* n = Edit()) n->unscaled = unscaled;
  return static_cast<Self&>(*this);
}

template <class Self>
Self TweenControl<Self>::OnStart(std::function<void()> callback) {
  if (TweenNode* n = Edit()) {
    // As with the target, the flag is taken before the callback is moved away. An empty function
    // clears the callback, and a new one replaces the old.
    n->hasOnStart = static_cast<bool>(callback);
    owner->Extras(index).onStart = std::move(callback);
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self TweenControl<Self>::OnComplete(std::function<void()> callback) {
  if (TweenNode* n = Edit()) {
    n->hasOnComplete = static_cast<bool>(callback);
    owner->Extras(index).onComplete = std::move(callback);
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self TweenControl<Self>::OnUpdate(std::function<void()> callback) {
  if (TweenNode* n = Edit()) {
    n->hasOnUpdate = static_cast<bool>(callback);
    owner->Extras(index).onUpdate = std::move(callback);
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self TweenControl<Self>::Pause() {
  TweenNode* n = Edit();
  // Relies on Edit having cleared fast, since that flag promises a tween that is not paused.
  if (OnItsOwn(n)) n->paused = true;
  return static_cast<Self&>(*this);
}

template <class Self>
Self TweenControl<Self>::Play() {
  TweenNode* n = Edit();
  if (OnItsOwn(n)) n->paused = false;
  return static_cast<Self&>(*this);
}

template <class Self>
void TweenControl<Self>::Kill(bool complete) {
  TweenNode* n = Edit();
  if (!OnItsOwn(n)) return;
  // Do not use n after this: completing may run callbacks and free the slot. The next lookup goes
  // by generation again, so the kill cannot hit a new tween that took the same slot.
  if (complete) owner->CompleteNode(index);
  // Completing can fail to finish (a setter threw, or the target died); dead either way.
  if (owner->Find(index, generation)) owner->KillNode(index);
}

template <class Self>
void TweenControl<Self>::Complete() {
  TweenNode* n = Edit();
  // Unlike Kill(true), nothing is killed afterwards if completing did not finish the tween.
  if (OnItsOwn(n)) owner->CompleteNode(index);
}

template <class Self>
bool TweenControl<Self>::IsActive() const {
  return owner != nullptr && owner->Find(index, generation) != nullptr;
}

template <class Self>
bool TweenControl<Self>::IsPlaying() const {
  // Looks up through Find, not Edit, so merely asking does not push the tween off its fast path.
  const TweenNode* n = owner ? owner->Find(index, generation) : nullptr;
  if (n == nullptr) return false;
  // One step up is enough, because sequences accept only Tween handles and so do not nest.
  if (n->parent != kNoTween) return !owner->Node(n->parent).paused;
  return !n->paused;
}

// The member bodies are in this file only, so these two instantiations are what other files link
// against. A new handle type needs its own line here.
template class TweenControl<Tween>;
template class TweenControl<TweenSequence>;

}  // namespace engine
