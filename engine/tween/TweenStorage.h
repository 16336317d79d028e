#pragma once
// The pooled records behind tween and sequence handles. Internal to engine/tween:
// only Tweens and the handle implementations include this.
//
// A slot is split in two: TweenNode holds what a running tween reads every frame and
// sits densely in its chunk, TweenExtras holds the rarely touched callables. Chunks
// never move, so a callback may make new tweens (growing the pool) while the manager
// still holds references into the slot that is calling it.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/runtime/Liveness.h"
#include "engine/runtime/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenControl.h"
#include "engine/tween/TweenValue.h"

namespace engine {

inline constexpr std::uint32_t kNoTween = 0xFFFFFFFFu;

enum class TweenSlotState : std::uint8_t { Free, Alive, Dead };

// One cache line: the inline per-frame path reads only the first half of it.
struct alignas(64) TweenNode {
  // Tweens: time into the current loop, negative while the delay runs.
  // Sequences: the playhead in the current loop, negative while the delay runs.
  float elapsed = 0;
  float duration = 0;
  void* field = nullptr;  // fast form: the value itself, else the extras' getter/setter
  // Before Capture, `end` holds the value given to To() (the from value for From()).
  float start[4] = {};
  float end[4] = {};
  std::uint32_t generation = 0;
  std::uint32_t parent = kNoTween;  // owning sequence
  TweenSlotState state = TweenSlotState::Free;
  TweenValueKind kind = TweenValueKind::Float;
  Ease ease = Ease::Default;
  LoopType loopType = LoopType::Restart;
  // Nothing but a float to move this frame, and alive, on its own, not paused: Update may
  // skip the general step. Cleared by every handle call and kill, recomputed by the general step.
  bool fast : 1 = false;
  bool unscaled : 1 = false;
  bool isSequence : 1 = false;
  bool paused : 1 = false;
  bool relative : 1 = false;
  bool from : 1 = false;
  bool offsets : 1 = false;    // punch and shake: start + keyframed offsets, ending at the start
  bool activated : 1 = false;  // had its first frame (or was reached by its sequence)
  bool captured : 1 = false;   // start and end are known
  bool started : 1 = false;    // delay over, OnStart fired
  bool passOpen : 1 = false;   // sequences: the current loop has been evaluated at least once
  bool hasTarget : 1 = false;
  bool hasOnStart : 1 = false;
  bool hasOnUpdate : 1 = false;
  bool hasOnComplete : 1 = false;
};
static_assert(sizeof(TweenNode) == 64);

enum class ChildPhase : std::uint8_t { Waiting, Running, Done };

struct SequenceEntry {
  float at = 0;
  std::uint32_t child = kNoTween;  // kNoTween: a callback
  std::uint32_t childGeneration = 0;
  ChildPhase phase = ChildPhase::Waiting;
  std::function<void()> callback;
};

struct TweenExtras {
  float delay = 0;
  int loops = 1;  // -1: forever
  int loopsDone = 0;
  std::function<void(float*)> get;
  std::function<void(const float*)> set;
  std::function<void()> onStart, onUpdate, onComplete;
  LivenessPtr target;
  std::vector<Vec3> keys;              // punch and shake offsets, first and last zero
  std::vector<SequenceEntry> entries;  // sorted by time, placing order among equal times
  float lastTweenAt = 0;               // where Join places
};

struct TweenChunk {
  static constexpr std::uint32_t kShift = 10;
  static constexpr std::uint32_t kSize = 1u << kShift;
  TweenNode nodes[kSize];
  TweenExtras extras[kSize];
};

}  // namespace engine
