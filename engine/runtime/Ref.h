#pragma once
// A reference to a scene object or component that knows when its target is gone,
// like an engine reference that turns null on destruction. Holding one does not
// keep the target alive.

#include "engine/runtime/Liveness.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* target, LivenessPtr life) : target(target), life(std::move(life)) {}
  // Any object or component: both expose their Liveness().
  explicit Ref(T& target) : target(&target), life(target.Liveness()) {}

  [[nodiscard]] explicit operator bool() const noexcept { return target && life && life->alive; }
  [[nodiscard]] T* Get() const noexcept { return *this ? target : nullptr; }
  T* operator->() const noexcept { return Get(); }
  T& operator*() const noexcept { return *Get(); }
  void Reset() noexcept { target = nullptr, life.reset(); }
  [[nodiscard]] bool operator==(const Ref& o) const noexcept { return Get() == o.Get(); }

 private:
  T* target = nullptr;
  LivenessPtr life;
};

}  // namespace engine
