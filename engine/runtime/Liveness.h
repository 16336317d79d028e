#pragma once
// Shared "is it still there" flag for scene objects and components.
//
// The owner holds the flag and clears it when it is destroyed; anyone who must not
// touch a destroyed owner (bus listeners, tweens, object references) keeps a
// shared_ptr to the flag, not to the owner. Checking is a plain load, no atomics
// beyond the one copy made when the reference is taken.

#include <memory>

namespace engine {

struct Liveness {
  bool alive = true;
};

using LivenessPtr = std::shared_ptr<Liveness>;

[[nodiscard]] inline LivenessPtr MakeLiveness() { return std::make_shared<Liveness>(); }

}  // namespace engine
