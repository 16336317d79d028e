#pragma once
// The options and controls shared by tween and sequence handles. A handle is a small
// value (manager, slot, generation): it may be kept after its tween died, and then
// every operation on it does nothing. Handles must not outlive their Tweens manager.

#include <cstdint>
#include <functional>

#include "engine/runtime/Liveness.h"

namespace engine {

class Tweens;
struct TweenNode;

enum class LoopType : std::uint8_t {
  Restart,      // each loop plays from the start value again
  Yoyo,         // every second loop plays backwards
  Incremental,  // each loop continues from where the last one ended
};

template <class Self>
class TweenControl {
 public:
  // Seconds before the tween starts; only before it has started.
  Self SetDelay(float seconds);
  // Number of plays (1 = once, -1 = forever).
  Self SetLoops(int loops, LoopType type = LoopType::Restart);
  // The tween dies silently, with no completion callback, once target->alive is false.
  Self SetTarget(LivenessPtr target);
  // Unscaled tweens run on real time: they go on while the game's time scale is 0 (pause menus).
  Self SetUpdate(bool unscaled);
  // When the tween starts, after its delay.
  Self OnStart(std::function<void()> callback);
  // When the tween reached its end; it is already dead then, so IsActive() is false inside.
  Self OnComplete(std::function<void()> callback);
  // After each frame in which the tween changed its value.
  Self OnUpdate(std::function<void()> callback);
  Self Pause();
  Self Play();
  // complete = true jumps to the end value first and fires OnComplete.
  void Kill(bool complete = false);
  // Jumps to the end (the end of this loop for endless loops), fires OnComplete and dies.
  void Complete();
  [[nodiscard]] bool IsActive() const;
  // Active, not paused, and (inside a sequence) its sequence not paused either.
  [[nodiscard]] bool IsPlaying() const;

 protected:
  TweenControl() = default;
  TweenControl(Tweens* owner, std::uint32_t index, std::uint32_t generation)
      : owner(owner), index(index), generation(generation) {}

  // The live node for a change of options, or nullptr.
  [[nodiscard]] TweenNode* Edit() const;

  Tweens* owner = nullptr;
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  friend class Tweens;
  friend class TweenSequence;
};

}  // namespace engine
