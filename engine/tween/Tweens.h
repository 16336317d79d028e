#pragma once
// The manager that owns every tween and sequence of one world. Attached to its scene
// (scene.Attach(tweens)) it is updated once a frame, after timed routines and before
// LateUpdate; without a scene, whoever owns it calls Update. Game code makes tweens
// with To/Punch/Shake/Sequence and steers them through the handles it gets back.
//
// Policy: a tween made during a frame starts in the next Update, so its builder calls
// all apply before its first frame. Callbacks may make and kill tweens (their own too)
// while Update runs. An exception escaping a callback, getter or setter is logged and
// kills that tween (or its whole sequence); the others go on. Slots are pooled and
// reused, so a steady frame does not touch the heap.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/runtime/Liveness.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Random.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSequence.h"
#include "engine/tween/TweenValue.h"

namespace engine {

class Scene;
struct TweenNode;
struct TweenExtras;
struct TweenChunk;
struct SequenceEntry;

class Tweens {
 public:
  Tweens();
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // Advances every tween: scaled ones by scaledDt (0 while the game's time scale is 0,
  // which freezes them), the ones marked SetUpdate(true) by unscaledDt.
  void Update(float scaledDt, float unscaledDt);

  // Called by Scene::Attach: updates every tween once a frame, in the scene's Tweens
  // phase, with the scene's frame times. Either may go first; a hook whose tweens are
  // gone does nothing.
  void HookInto(Scene& scene);

  // Tweens a value through a getter and a setter. The value type is the getter's return
  // type (float, int, Vec2, Vec3, Quat or Color); the start value is read through the
  // getter when the tween starts, after its delay.
  template <class Getter, class Setter, class T = std::decay_t<std::invoke_result_t<Getter&>>>
  requires TweenValue<T> && std::invocable<Setter&, T> Tween To(Getter getter, Setter setter,
                                                                std::type_identity_t<T> end, float duration) {
    float packed[4] = {};
    TweenValueTraits<T>::Pack(end, packed);
    return MakeTween(TweenValueTraits<T>::kKind, packed, duration, nullptr, WrapGetter<T>(std::move(getter)),
                     WrapSetter<T>(std::move(setter)));
  }

  // Fast form for a plain field: no callable at all. The field must outlive the tween
  // (or the tween must have a target that dies with the field's owner).
  template <TweenValue T>
  Tween To(T* field, std::type_identity_t<T> end, float duration) {
    float packed[4] = {};
    TweenValueTraits<T>::Pack(end, packed);
    return MakeTween(TweenValueTraits<T>::kKind, packed, duration, field, {}, {});
  }

  // Swings the value from its start toward start + punch and back, vibrato times a second,
  // each swing smaller; elasticity 0..1 is how far it swings past the start the other
  // way. Ends exactly on the start value.
  template <class Getter, class Setter>
  requires std::same_as<std::decay_t<std::invoke_result_t<Getter&>>, Vec3> && std::invocable<Setter&, Vec3>
      Tween Punch(Getter getter, Setter setter, Vec3 punch, float duration, int vibrato = 10,
                  float elasticity = 1.0f) {
    return MakePunch(WrapGetter<Vec3>(std::move(getter)), WrapSetter<Vec3>(std::move(setter)), punch,
                     duration, vibrato, elasticity);
  }
  template <class Getter, class Setter>
  Tween Punch(Getter getter, Setter setter, float punch, float duration, int vibrato = 10,
              float elasticity = 1.0f) {
    return Punch(std::move(getter), std::move(setter), Vec3{punch, punch, punch}, duration, vibrato,
                 elasticity);
  }

  // Random offsets around the start value, vibrato a second, each next one turned by up
  // to `randomness` degrees away from the opposite of the last, shrinking to nothing.
  // Ends exactly on the start value. All draws come from `random` when the shake is
  // made, so a seeded run replays it exactly. Axes with zero strength stay still.
  template <class Getter, class Setter>
  requires std::same_as<std::decay_t<std::invoke_result_t<Getter&>>, Vec3> && std::invocable<Setter&, Vec3>
      Tween Shake(Getter getter, Setter setter, float duration, Vec3 strength, int vibrato, float randomness,
                  Random& random) {
    return MakeShake(WrapGetter<Vec3>(std::move(getter)), WrapSetter<Vec3>(std::move(setter)), duration,
                     strength, vibrato, randomness, random);
  }
  template <class Getter, class Setter>
  Tween Shake(Getter getter, Setter setter, float duration, Vec3 strength, Random& random) {
    return Shake(std::move(getter), std::move(setter), duration, strength, 10, 90.0f, random);
  }
  template <class Getter, class Setter>
  Tween Shake(Getter getter, Setter setter, float duration, float strength, int vibrato, float randomness,
              Random& random) {
    return Shake(std::move(getter), std::move(setter), duration, Vec3{strength, strength, strength}, vibrato,
                 randomness, random);
  }
  template <class Getter, class Setter>
  Tween Shake(Getter getter, Setter setter, float duration, float strength, Random& random) {
    return Shake(std::move(getter), std::move(setter), duration, strength, 10, 90.0f, random);
  }

  // An empty sequence; it starts in the next Update.
  TweenSequence Sequence();

  // Kills every tween and sequence silently.
  void KillAll();
  // Kills every tween and sequence whose target is this one; returns how many.
  int KillByTarget(const LivenessPtr& target, bool complete = false);
  // Live tweens and sequences, tweens inside sequences included.
  [[nodiscard]] int ActiveCount() const noexcept { return liveCount; }

 private:
  using GetFn = std::function<void(float*)>;
  using SetFn = std::function<void(const float*)>;
  enum class Placement : std::uint8_t { Append, Join, Insert, Interval, Callback, InsertCallback, Prepend };

  template <class T, class Getter>
  static GetFn WrapGetter(Getter getter) {
    return [getter = std::move(getter)](float* out) mutable { TweenValueTraits<T>::Pack(getter(), out); };
  }
  template <class T, class Setter>
  static SetFn WrapSetter(Setter setter) {
    return [setter = std::move(setter)](const float* in) mutable { setter(TweenValueTraits<T>::Unpack(in)); };
  }

  Tween MakeTween(TweenValueKind kind, const float* end, float duration, void* field, GetFn get, SetFn set);
  Tween MakePunch(GetFn get, SetFn set, Vec3 punch, float duration, int vibrato, float elasticity);
  Tween MakeShake(GetFn get, SetFn set, float duration, Vec3 strength, int vibrato, float randomness,
                  Random& random);

  // Storage.
  std::uint32_t Allocate();
  void Free(std::uint32_t index);
  void Collect();
  [[nodiscard]] TweenNode& Node(std::uint32_t index) const noexcept;
  [[nodiscard]] TweenExtras& Extras(std::uint32_t index) const noexcept;
  // The live node a handle names, or nullptr.
  [[nodiscard]] TweenNode* Find(std::uint32_t index, std::uint32_t generation) const noexcept;

  // Playback. Step* return nothing; whoever calls user code checks Running() after it.
  void StepContained(std::uint32_t index, float dt);
  void SetFloat(std::uint32_t index, float value);
  void ContainFailure(std::uint32_t index, const char* what);
  void StepTween(std::uint32_t index, float dt);
  void StepSequence(std::uint32_t index, float dt);
  bool PlaySpan(std::uint32_t index, std::uint32_t generation, float from, float to, bool backward);
  // atEnd: the sequence's playhead reached its end this pass, so every child is done,
  // whatever a child's own end comes to in float arithmetic (3.0 + 0.3 may land a hair
  // past the sequence's 3.3).
  void PlayChild(SequenceEntry& entry, float local, bool backward, bool atEnd = false);
  void Rewind(std::uint32_t index);
  [[nodiscard]] bool Running(std::uint32_t index, std::uint32_t generation);
  void Activate(std::uint32_t index);
  void Capture(std::uint32_t index);
  void Apply(std::uint32_t index, int loop, float fraction);
  void ApplyFinal(std::uint32_t index);
  void Read(std::uint32_t index, float* out);
  void Write(std::uint32_t index, const float* value);
  void Finish(std::uint32_t index);

  // Control, for the handles.
  void KillNode(std::uint32_t index);
  void CompleteNode(std::uint32_t index);
  void Place(std::uint32_t sequence, std::uint32_t generation, Placement how, float time, Tween child,
             std::function<void()> callback);

  template <class>
  friend class TweenControl;
  friend class Tween;
  friend class TweenSequence;

  std::vector<std::unique_ptr<TweenChunk>> chunks;
  std::vector<std::uint32_t> freeSlots;
  // Top-level tweens and sequences being played, in the order they were made.
  std::vector<std::uint32_t> active;
  // Made since the last Update; they join `active` at the start of the next one.
  std::vector<std::uint32_t> pending;
  // Killed since the last Update; their slots (and callables) are released at the start
  // of the next one, never while a callback of theirs may still be running.
  std::vector<std::uint32_t> graveyard;
  int liveCount = 0;
  bool compactActive = false;
  bool updating = false;
  LivenessPtr life = MakeLiveness();  // a scene's hook outlives us when we go first
};

}  // namespace engine
