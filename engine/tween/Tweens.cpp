#include "engine/tween/Tweens.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/runtime/Scene.h"
#include "engine/tween/EaseCurve.h"
#include "engine/tween/TweenStorage.h"

namespace engine {

namespace {

// Far more time than any tween lasts: stepping by it runs a tween to its end.
constexpr float kForever = 1e30f;

// Most loops of an endless sequence played in one frame.
constexpr int kMaxLoopsPerFrame = 64;

[[nodiscard]] int SizeOf(TweenValueKind kind) noexcept {
  switch (kind) {
    case TweenValueKind::Float:
    case TweenValueKind::Int:
      return 1;
    case TweenValueKind::Vec2:
      return 2;
    case TweenValueKind::Vec3:
      return 3;
    case TweenValueKind::Quat:
    case TweenValueKind::Color:
      return 4;
  }
  return 1;
}

[[nodiscard]] Quat ToQuat(const float* v) noexcept { return {v[0], v[1], v[2], v[3]}; }
void FromQuat(Quat q, float* out) noexcept { out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w; }

// q to the power n, for the n-th loop of an incremental rotation.
[[nodiscard]] Quat Power(Quat q, int n) noexcept {
  const float w = std::clamp(q.w, -1.0f, 1.0f);
  const float half = Acos(w);
  const float s = Sin(half);
  if (s < 1e-6f) return Quat::Identity();
  const Vec3 axis{q.x / s, q.y / s, q.z / s};
  return Quat::AngleAxis(2.0f * half * kRadToDeg * static_cast<float>(n), axis);
}

[[nodiscard]] int PlaysOf(const TweenExtras& x) noexcept { return x.loops < 0 ? x.loopsDone + 1 : x.loops; }

// Keyframe count for punch and shake: one swing per 1/vibrato seconds, at least one
// out and one back.
[[nodiscard]] int SwingCount(int vibrato, float duration) noexcept {
  return std::max(2, static_cast<int>(std::lround(static_cast<float>(vibrato) * duration)));
}

[[nodiscard]] Vec3 KeyedOffset(const std::vector<Vec3>& keys, float k) noexcept {
  const int segments = static_cast<int>(keys.size()) - 1;
  if (segments < 1) return {};
  const float pos = std::clamp(k, 0.0f, 1.0f) * static_cast<float>(segments);
  const int i = std::min(static_cast<int>(pos), segments - 1);
  const float u = pos - static_cast<float>(i);
  // Smoothstep within each swing: the value slows into every turning point like a spring.
  return Lerp(keys[i], keys[i + 1], u * u * (3.0f - 2.0f * u));
}

// A random direction in the axes that have strength (the rest stay zero).
[[nodiscard]] Vec3 RandomDirection(Random& random, Vec3 mask) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const Vec3 v{mask.x != 0 ? random.Range(-1.0f, 1.0f) : 0.0f,
                 mask.y != 0 ? random.Range(-1.0f, 1.0f) : 0.0f,
                 mask.z != 0 ? random.Range(-1.0f, 1.0f) : 0.0f};
    if (v.Length() > 0.1f) return v.Normalized();
  }
  return Vec3{mask.x != 0 ? 1.0f : 0.0f, mask.y != 0 ? 1.0f : 0.0f, mask.z != 0 ? 1.0f : 0.0f}.Normalized();
}

}  // namespace

Tweens::Tweens() = default;
Tweens::~Tweens() { life->alive = false; }

void Tweens::HookInto(Scene& scene) {
  scene.AddPhaseHook(FramePhase::Tweens, [this, &scene, alive = life] {
    if (!alive->alive) return;
    const Time& time = scene.GetTime();
    Update(time.DeltaTime(), time.UnscaledDeltaTime());
  });
}

// ---------------------------------------------------------------------------------------------
// Storage

TweenNode& Tweens::Node(std::uint32_t index) const noexcept {
  return chunks[index >> TweenChunk::kShift]->nodes[index & (TweenChunk::kSize - 1)];
}

TweenExtras& Tweens::Extras(std::uint32_t index) const noexcept {
  return chunks[index >> TweenChunk::kShift]->extras[index & (TweenChunk::kSize - 1)];
}

TweenNode* Tweens::Find(std::uint32_t index, std::uint32_t generation) const noexcept {
  if (index >= chunks.size() * TweenChunk::kSize) return nullptr;
  TweenNode& n = Node(index);
  return n.generation == generation && n.state == TweenSlotState::Alive ? &n : nullptr;
}

std::uint32_t Tweens::Allocate() {
  if (freeSlots.empty()) {
    const auto base = static_cast<std::uint32_t>(chunks.size() * TweenChunk::kSize);
    chunks.push_back(std::make_unique<TweenChunk>());
    // Lowest index on top, so slots are handed out in memory order.
    for (std::uint32_t i = TweenChunk::kSize; i-- > 0;) freeSlots.push_back(base + i);
  }
  const std::uint32_t index = freeSlots.back();
  freeSlots.pop_back();
  TweenNode& n = Node(index);
  const std::uint32_t generation = n.generation;
  n = TweenNode{};
  n.generation = generation;
  n.state = TweenSlotState::Alive;
  ++liveCount;
  pending.push_back(index);
  return index;
}

void Tweens::Free(std::uint32_t index) {
  TweenExtras& e = Extras(index);
  // Cleared, not replaced: the vectors keep their capacity for the slot's next tween.
  e.get = nullptr;
  e.set = nullptr;
  e.onStart = nullptr;
  e.onUpdate = nullptr;
  e.onComplete = nullptr;
  e.target.reset();
  e.keys.clear();
  e.entries.clear();
  e.lastTweenAt = 0;
  Node(index).state = TweenSlotState::Free;
  freeSlots.push_back(index);
}

void Tweens::Collect() {
  // Drop the dead from the play list before their slots can be handed out again. Only
  // when something died or was placed: most frames nothing did, and the walk is not free.
  if (compactActive) {
    std::erase_if(active, [this](std::uint32_t i) {
      const TweenNode& n = Node(i);
      return n.state != TweenSlotState::Alive || n.parent != kNoTween;
    });
    compactActive = false;
  }
  // By index: a destructor of a released callable may kill more tweens.
  for (std::size_t k = 0; k < graveyard.size(); ++k) Free(graveyard[k]);
  graveyard.clear();
  for (std::size_t k = 0; k < pending.size(); ++k) {
    const TweenNode& n = Node(pending[k]);
    if (n.state == TweenSlotState::Alive && n.parent == kNoTween) active.push_back(pending[k]);
  }
  pending.clear();
}

// ---------------------------------------------------------------------------------------------
// Making tweens

Tween Tweens::MakeTween(TweenValueKind kind, const float* end, float duration, void* field, GetFn get,
                        SetFn set) {
  const std::uint32_t index = Allocate();
  TweenNode& n = Node(index);
  n.kind = kind;
  n.duration = std::max(duration, 0.0f);
  n.field = field;
  std::copy(end, end + 4, n.end);
  TweenExtras& e = Extras(index);
  e.get = std::move(get);
  e.set = std::move(set);
  return Tween(this, index, n.generation);
}

Tween Tweens::MakePunch(GetFn get, SetFn set, Vec3 punch, float duration, int vibrato, float elasticity) {
  const float zero[4] = {};
  Tween tween = MakeTween(TweenValueKind::Vec3, zero, duration, nullptr, std::move(get), std::move(set));
  Node(tween.index).offsets = true;
  const int swings = SwingCount(vibrato, duration);
  elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  std::vector<Vec3>& keys = Extras(tween.index).keys;
  keys.assign(static_cast<std::size_t>(swings) + 1, Vec3{});
  // Odd keys reach toward the punch, even ones swing back past the start by `elasticity`;
  // the reach shrinks evenly to nothing at the last key.
  for (int k = 1; k < swings; ++k) {
    const float reach = static_cast<float>(swings - k) / static_cast<float>(swings - 1);
    keys[k] = punch * (k % 2 == 1 ? reach : -reach * elasticity);
  }
  return tween;
}

Tween Tweens::MakeShake(GetFn get, SetFn set, float duration, Vec3 strength, int vibrato, float randomness,
                        Random& random) {
  const float zero[4] = {};
  Tween tween = MakeTween(TweenValueKind::Vec3, zero, duration, nullptr, std::move(get), std::move(set));
  Node(tween.index).offsets = true;
  const int swings = SwingCount(vibrato, duration);
  randomness = std::clamp(randomness, 0.0f, 180.0f);
  std::vector<Vec3>& keys = Extras(tween.index).keys;
  keys.assign(static_cast<std::size_t>(swings) + 1, Vec3{});
  Vec3 direction = RandomDirection(random, strength);
  for (int k = 1; k < swings; ++k) {
    if (k > 1) {
      // Turn away from the opposite of the last offset within the plane (or space) the
      // strong axes span; with one strong axis the cross product vanishes and it just flips.
      const Vec3 back = -direction;
      const Vec3 axis = back.Cross(RandomDirection(random, strength));
      const float angle = random.Range(-randomness, randomness);
      direction = axis.Length() > 1e-4f ? (Quat::AngleAxis(angle, axis) * back).Normalized() : back;
    }
    const float decay = static_cast<float>(swings - k) / static_cast<float>(swings - 1);
    keys[k] = direction.Scaled(strength) * decay;
  }
  return tween;
}

TweenSequence Tweens::Sequence() {
  const std::uint32_t index = Allocate();
  TweenNode& n = Node(index);
  n.isSequence = true;
  return TweenSequence(this, index, n.generation);
}

// ---------------------------------------------------------------------------------------------
// Frame

void Tweens::Update(float scaledDt, float unscaledDt) {
  if (updating) {
    spdlog::error("Tweens::Update called from inside a tween callback; ignored");
    return;
  }
  updating = true;
  Collect();
  // `active` does not change below: new tweens go to `pending`, kills only mark.
  const std::size_t count = active.size();
  const std::uint32_t* order = active.data();
  std::size_t k = 0;
  while (k < count) {
    // One try around the whole walk costs nothing until something throws; then the
    // thrower dies and the walk resumes with the next tween.
    try {
      // Local, so the stores through tween fields cannot make the compiler reload it; the
      // general step may grow the pool, so it is fetched again after each one.
      const std::unique_ptr<TweenChunk>* table = chunks.data();
      for (; k < count; ++k) {
        const std::uint32_t index = order[k];
        TweenNode& n = table[index >> TweenChunk::kShift]->nodes[index & (TweenChunk::kSize - 1)];
        const float dt = n.unscaled ? unscaledDt : scaledDt;
        if (n.fast) [[likely]] {
          // The common case inline: a float moving inside its first loop, no callbacks.
          if (!(dt > 0.0f)) continue;
          const float elapsed = n.elapsed + dt;
          if (elapsed < n.duration) [[likely]] {
            n.elapsed = elapsed;
            const float value =
                n.start[0] + (n.end[0] - n.start[0]) * EaseInside(n.ease, elapsed / n.duration);
            if (n.field != nullptr) [[likely]] {
              *static_cast<float*>(n.field) = value;
            } else {
              SetFloat(index, value);
            }
            continue;
          }
        }
        if (n.state != TweenSlotState::Alive || n.parent != kNoTween || n.paused) continue;
        if (n.isSequence) {
          StepSequence(index, dt);
        } else {
          StepTween(index, dt);
        }
        table = chunks.data();
      }
    } catch (const std::exception& error) {
      ContainFailure(order[k], error.what());
      ++k;
    } catch (...) {
      ContainFailure(order[k], "an exception not derived from std::exception");
      ++k;
    }
  }
  updating = false;
}

void Tweens::SetFloat(std::uint32_t index, float value) { Extras(index).set(&value); }

void Tweens::StepContained(std::uint32_t index, float dt) {
  try {
    if (Node(index).isSequence) {
      StepSequence(index, dt);
    } else {
      StepTween(index, dt);
    }
  } catch (const std::exception& error) {
    ContainFailure(index, error.what());
  } catch (...) {
    ContainFailure(index, "an exception not derived from std::exception");
  }
}

void Tweens::ContainFailure(std::uint32_t index, const char* what) {
  // A tween inside a sequence takes its whole sequence with it: the timeline cannot go on
  // with a hole in it.
  std::uint32_t top = index;
  while (Node(top).parent != kNoTween) top = Node(top).parent;
  spdlog::error("Tween {} killed: one of its callbacks, its getter or its setter threw: {}", top, what);
  KillNode(top);
}

bool Tweens::Running(std::uint32_t index, std::uint32_t generation) {
  TweenNode& n = Node(index);
  if (n.generation != generation || n.state != TweenSlotState::Alive) return false;
  if (n.hasTarget && !Extras(index).target->alive) {
    KillNode(index);
    return false;
  }
  return true;
}

void Tweens::StepTween(std::uint32_t index, float dt) {
  TweenNode& n = Node(index);
  TweenExtras& x = Extras(index);
  const std::uint32_t generation = n.generation;
  if (!Running(index, generation) || !(dt > 0.0f)) return;
  if (!n.activated) {
    Activate(index);
    if (!Running(index, generation)) return;
  }
  n.elapsed += dt;
  if (!n.started) {
    if (n.elapsed < 0.0f) return;
    if (!n.captured) {
      Capture(index);
      if (!Running(index, generation)) return;
    }
    n.started = true;
    if (n.hasOnStart) {
      Extras(index).onStart();
      if (!Running(index, generation)) return;
    }
  }
  if (n.elapsed >= n.duration) {
    if (n.duration <= 0.0f) {
      Finish(index);
      return;
    }
    const float passed = std::floor(n.elapsed / n.duration);
    if (x.loops >= 0 && static_cast<float>(x.loopsDone) + passed >= static_cast<float>(x.loops)) {
      Finish(index);
      return;
    }
    x.loopsDone += static_cast<int>(passed);
    n.elapsed = std::max(0.0f, n.elapsed - passed * n.duration);
  }
  Apply(index, x.loopsDone, n.elapsed / n.duration);
  n.fast = n.kind == TweenValueKind::Float && !n.offsets && !n.hasTarget && !n.hasOnUpdate &&
           n.loopType == LoopType::Restart && x.loopsDone == 0 && !n.paused;
  if (n.hasOnUpdate && Running(index, generation)) Extras(index).onUpdate();
}

void Tweens::StepSequence(std::uint32_t index, float dt) {
  TweenNode& n = Node(index);
  TweenExtras& x = Extras(index);
  const std::uint32_t generation = n.generation;
  if (!Running(index, generation) || !(dt > 0.0f)) return;
  if (!n.started) {
    n.elapsed += dt;
    if (n.elapsed < 0.0f) return;
    dt = n.elapsed;
    n.elapsed = 0.0f;
    n.started = true;
    n.activated = true;
    // A loop that takes no time would never let the frame end.
    if (n.duration <= 0.0f) x.loops = 1;
    if (n.hasOnStart) {
      Extras(index).onStart();
      if (!Running(index, generation)) return;
    }
  }
  float remaining = dt;
  int loopsThisFrame = 0;
  for (;;) {
    const bool backward = n.loopType == LoopType::Yoyo && x.loopsDone % 2 == 1;
    const float from = n.elapsed;
    const bool reachesEnd = from + remaining >= n.duration;
    const float to = reachesEnd ? n.duration : from + remaining;
    if (!PlaySpan(index, generation, from, to, backward)) return;
    if (!reachesEnd) {
      n.elapsed = to;
      break;
    }
    remaining -= n.duration - from;
    ++x.loopsDone;
    if (x.loops >= 0 && x.loopsDone >= x.loops) {
      Finish(index);
      return;
    }
    // Yoyo turns around in place; the other loop types jump back to the start.
    if (n.loopType != LoopType::Yoyo) Rewind(index);
    n.elapsed = 0.0f;
    n.passOpen = false;
    // An endless loop far shorter than a long frame (a hitch) must not stall the frame:
    // the time it would replay again and again is dropped.
    if (x.loops < 0 && ++loopsThisFrame >= kMaxLoopsPerFrame) break;
  }
  if (n.hasOnUpdate && Running(index, generation)) Extras(index).onUpdate();
}

bool Tweens::PlaySpan(std::uint32_t index, std::uint32_t generation, float from, float to, bool backward) {
  TweenNode& n = Node(index);
  // Placing is closed once the sequence started, so `entries` does not change while we walk it.
  std::vector<SequenceEntry>& entries = Extras(index).entries;
  const bool fresh = !n.passOpen;
  const bool atEnd = to >= n.duration;
  n.passOpen = true;
  if (!backward) {
    for (SequenceEntry& entry : entries) {
      if (entry.child == kNoTween) {
        // Callbacks fire when the playhead passes them going forward (the yoyo's way back
        // replays only the tweens). One at 0 fires on the loop's first frame.
        if ((fresh ? entry.at >= from : entry.at > from) && entry.at <= to) entry.callback();
      } else {
        PlayChild(entry, to - entry.at, false, atEnd);
      }
      if (!Running(index, generation)) return false;
    }
  } else {
    const float position = n.duration - to;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (it->child != kNoTween) PlayChild(*it, position - it->at, true);
      if (!Running(index, generation)) return false;
    }
  }
  return true;
}

void Tweens::PlayChild(SequenceEntry& entry, float local, bool backward, bool atEnd) {
  const std::uint32_t c = entry.child;
  if (!Running(c, entry.childGeneration)) return;
  TweenNode& n = Node(c);
  const TweenExtras& x = Extras(c);
  if (local < 0.0f) {
    if (backward && entry.phase != ChildPhase::Waiting && n.captured) {
      Apply(c, 0, 0.0f);
      entry.phase = ChildPhase::Waiting;
    }
    return;
  }
  if (!n.activated) {
    Activate(c);
    if (!Running(c, entry.childGeneration)) return;
  }
  if (local < x.delay) {
    if (backward && entry.phase != ChildPhase::Waiting && n.captured) {
      Apply(c, 0, 0.0f);
      entry.phase = ChildPhase::Waiting;
    }
    return;
  }
  if (!n.captured) {
    Capture(c);
    if (!Running(c, entry.childGeneration)) return;
  }
  if (!n.started) {
    n.started = true;
    if (n.hasOnStart) {
      Extras(c).onStart();
      if (!Running(c, entry.childGeneration)) return;
    }
  }
  const float t = local - x.delay;
  if (atEnd || n.duration <= 0.0f || t >= n.duration * static_cast<float>(x.loops)) {
    // Written once: a finished child must not overwrite what later children do to the same value.
    if (entry.phase != ChildPhase::Done) {
      entry.phase = ChildPhase::Done;
      ApplyFinal(c);
      if (!backward && n.hasOnComplete && Running(c, entry.childGeneration)) Extras(c).onComplete();
    }
    return;
  }
  entry.phase = ChildPhase::Running;
  const float loops = std::floor(t / n.duration);
  Apply(c, static_cast<int>(loops), t / n.duration - loops);
  if (n.hasOnUpdate && Running(c, entry.childGeneration)) Extras(c).onUpdate();
}

void Tweens::Rewind(std::uint32_t index) {
  std::vector<SequenceEntry>& entries = Extras(index).entries;
  // Last first, so where children share a value the earliest one's start wins.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->child == kNoTween || it->phase == ChildPhase::Waiting) continue;
    it->phase = ChildPhase::Waiting;
    if (Running(it->child, it->childGeneration) && Node(it->child).captured) Apply(it->child, 0, 0.0f);
  }
}

// ---------------------------------------------------------------------------------------------
// Values

void Tweens::Activate(std::uint32_t index) {
  TweenNode& n = Node(index);
  n.activated = true;
  if (!n.from || n.offsets || n.captured) return;
  // From: the current value is where it ends; the given one is applied at once so the
  // value already sits there during the delay.
  float current[4] = {};
  Read(index, current);
  const int size = SizeOf(n.kind);
  if (n.kind == TweenValueKind::Quat) {
    FromQuat(n.relative ? ToQuat(current) * ToQuat(n.end) : ToQuat(n.end), n.start);
  } else {
    for (int c = 0; c < size; ++c) n.start[c] = n.relative ? current[c] + n.end[c] : n.end[c];
  }
  std::copy(current, current + 4, n.end);
  n.captured = true;
  Write(index, n.start);
}

void Tweens::Capture(std::uint32_t index) {
  TweenNode& n = Node(index);
  Read(index, n.start);
  n.captured = true;
  if (n.offsets) {
    std::copy(n.start, n.start + 4, n.end);
  } else if (n.relative) {
    if (n.kind == TweenValueKind::Quat) {
      FromQuat(ToQuat(n.start) * ToQuat(n.end), n.end);
    } else {
      for (int c = 0; c < SizeOf(n.kind); ++c) n.end[c] += n.start[c];
    }
  }
}

void Tweens::Apply(std::uint32_t index, int loop, float fraction) {
  TweenNode& n = Node(index);
  const bool back = n.loopType == LoopType::Yoyo && loop % 2 == 1;
  const float k = EaseValue(n.ease, back ? 1.0f - fraction : fraction);
  float value[4];
  if (n.offsets) {
    const Vec3 offset = KeyedOffset(Extras(index).keys, k);
    value[0] = n.start[0] + offset.x;
    value[1] = n.start[1] + offset.y;
    value[2] = n.start[2] + offset.z;
  } else if (n.kind == TweenValueKind::Quat) {
    Quat a = ToQuat(n.start);
    Quat b = ToQuat(n.end);
    if (n.loopType == LoopType::Incremental && loop > 0) {
      const Quat step = b * a.Inverse();
      a = (Power(step, loop) * a).Normalized();
      b = step * a;
    }
    FromQuat(Slerp(a, b, k), value);
  } else {
    const float shift = n.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
    for (int c = 0; c < SizeOf(n.kind); ++c) {
      const float change = n.end[c] - n.start[c];
      value[c] = n.start[c] + change * (shift + k);
    }
  }
  Write(index, value);
}

void Tweens::ApplyFinal(std::uint32_t index) {
  TweenNode& n = Node(index);
  const int plays = PlaysOf(Extras(index));
  if (n.offsets) {
    Write(index, n.start);
  } else if (n.loopType == LoopType::Yoyo) {
    Write(index, plays % 2 == 1 ? n.end : n.start);
  } else if (n.loopType == LoopType::Incremental && plays > 1) {
    // Land exactly where the last loop's formula ends.
    const int last = plays - 1;
    const Ease ease = n.ease;
    n.ease = Ease::Linear;
    Apply(index, last, 1.0f);
    n.ease = ease;
  } else {
    // The end value itself, not start + change * 1, which can miss by a rounding step.
    Write(index, n.end);
  }
}

void Tweens::Read(std::uint32_t index, float* out) {
  TweenNode& n = Node(index);
  if (n.field == nullptr) {
    Extras(index).get(out);
    return;
  }
  switch (n.kind) {
    case TweenValueKind::Float:
      TweenValueTraits<float>::Pack(*static_cast<float*>(n.field), out);
      break;
    case TweenValueKind::Int:
      TweenValueTraits<int>::Pack(*static_cast<int*>(n.field), out);
      break;
    case TweenValueKind::Vec2:
      TweenValueTraits<Vec2>::Pack(*static_cast<Vec2*>(n.field), out);
      break;
    case TweenValueKind::Vec3:
      TweenValueTraits<Vec3>::Pack(*static_cast<Vec3*>(n.field), out);
      break;
    case TweenValueKind::Quat:
      TweenValueTraits<Quat>::Pack(*static_cast<Quat*>(n.field), out);
      break;
    case TweenValueKind::Color:
      TweenValueTraits<Color>::Pack(*static_cast<Color*>(n.field), out);
      break;
  }
}

void Tweens::Write(std::uint32_t index, const float* value) {
  TweenNode& n = Node(index);
  if (n.field == nullptr) {
    Extras(index).set(value);
    return;
  }
  switch (n.kind) {
    case TweenValueKind::Float:
      *static_cast<float*>(n.field) = TweenValueTraits<float>::Unpack(value);
      break;
    case TweenValueKind::Int:
      *static_cast<int*>(n.field) = TweenValueTraits<int>::Unpack(value);
      break;
    case TweenValueKind::Vec2:
      *static_cast<Vec2*>(n.field) = TweenValueTraits<Vec2>::Unpack(value);
      break;
    case TweenValueKind::Vec3:
      *static_cast<Vec3*>(n.field) = TweenValueTraits<Vec3>::Unpack(value);
      break;
    case TweenValueKind::Quat:
      *static_cast<Quat*>(n.field) = TweenValueTraits<Quat>::Unpack(value);
      break;
    case TweenValueKind::Color:
      *static_cast<Color*>(n.field) = TweenValueTraits<Color>::Unpack(value);
      break;
  }
}

void Tweens::Finish(std::uint32_t index) {
  TweenNode& n = Node(index);
  const std::uint32_t generation = n.generation;
  if (!n.isSequence) {
    ApplyFinal(index);
    if (!Running(index, generation)) return;
  }
  // Dead before OnComplete runs: anything the callback does to this handle is a no-op,
  // so completing twice is impossible; the callable itself lives until the next Update.
  const bool notify = n.hasOnComplete;
  KillNode(index);
  if (notify) Extras(index).onComplete();
}

// ---------------------------------------------------------------------------------------------
// Control

void Tweens::KillNode(std::uint32_t index) {
  TweenNode& n = Node(index);
  if (n.state != TweenSlotState::Alive) return;
  n.state = TweenSlotState::Dead;
  n.fast = false;
  ++n.generation;
  --liveCount;
  graveyard.push_back(index);
  compactActive = true;
  if (n.isSequence) {
    for (const SequenceEntry& entry : Extras(index).entries) {
      if (entry.child != kNoTween && Find(entry.child, entry.childGeneration)) KillNode(entry.child);
    }
  }
}

void Tweens::CompleteNode(std::uint32_t index) {
  TweenExtras& x = Extras(index);
  // Endless loops complete at the end of the current one.
  if (x.loops < 0) x.loops = x.loopsDone + 1;
  StepContained(index, kForever);
}

void Tweens::KillAll() {
  for (std::uint32_t i = 0; i < chunks.size() * TweenChunk::kSize; ++i) {
    if (Node(i).state == TweenSlotState::Alive) KillNode(i);
  }
}

int Tweens::KillByTarget(const LivenessPtr& target, bool complete) {
  if (!target) return 0;
  int killed = 0;
  for (std::uint32_t i = 0; i < chunks.size() * TweenChunk::kSize; ++i) {
    const TweenNode& n = Node(i);
    if (n.state != TweenSlotState::Alive || n.parent != kNoTween || Extras(i).target != target) continue;
    ++killed;
    if (complete) {
      CompleteNode(i);
      if (Node(i).state == TweenSlotState::Alive) KillNode(i);
    } else {
      KillNode(i);
    }
  }
  return killed;
}

void Tweens::Place(std::uint32_t sequence, std::uint32_t generation, Placement how, float time, Tween child,
                   std::function<void()> callback) {
  TweenNode* s = Find(sequence, generation);
  if (s == nullptr) return;
  if (s->started) {
    spdlog::warn("Tween sequence {}: placing after it started is ignored; build it in one go", sequence);
    return;
  }
  TweenExtras& e = Extras(sequence);
  time = std::max(time, 0.0f);
  auto insertEntry = [&e](SequenceEntry entry) {
    auto at = std::upper_bound(e.entries.begin(), e.entries.end(), entry.at,
                               [](float t, const SequenceEntry& other) { return t < other.at; });
    e.entries.insert(at, std::move(entry));
  };
  switch (how) {
    case Placement::Interval:
      s->duration += std::max(time, 0.0f);
      return;
    case Placement::Prepend:
      for (SequenceEntry& entry : e.entries) entry.at += time;
      s->duration += time;
      e.lastTweenAt += time;
      return;
    case Placement::Callback:
    case Placement::InsertCallback: {
      if (!callback) return;
      const float at = how == Placement::Callback ? s->duration : time;
      SequenceEntry entry;
      entry.at = at;
      entry.callback = std::move(callback);
      insertEntry(std::move(entry));
      s->duration = std::max(s->duration, at);
      return;
    }
    case Placement::Append:
    case Placement::Join:
    case Placement::Insert:
      break;
  }
  if (child.owner != this) return;
  TweenNode* c = Find(child.index, child.generation);
  if (c == nullptr) return;
  TweenExtras& cx = Extras(child.index);
  if (c->parent != kNoTween || c->activated || child.index == sequence) {
    spdlog::warn("Tween {}: only a tween that has not played yet, in no other sequence, can be placed",
                 child.index);
    return;
  }
  if (cx.loops < 0) {
    spdlog::warn("Tween {}: endless loops inside a sequence play once", child.index);
    cx.loops = 1;
  }
  const float at = how == Placement::Append ? s->duration : how == Placement::Join ? e.lastTweenAt : time;
  e.lastTweenAt = at;
  c->parent = sequence;
  compactActive = true;
  SequenceEntry entry;
  entry.at = at;
  entry.child = child.index;
  entry.childGeneration = child.generation;
  insertEntry(std::move(entry));
  s->duration = std::max(s->duration, at + cx.delay + c->duration * static_cast<float>(cx.loops));
}

}  // namespace engine
