#pragma once
// List helpers over the game's random source.

#include <utility>
#include <vector>

#include "engine/runtime/Random.h"

namespace game {

// Shuffles in place (Fisher-Yates). The swap index is drawn from [0, n) before n
// is decremented, so the same generator state always gives the same order; the
// world generator and the podium rely on that to replay a run.
template <class T>
void Shuffle(engine::Random& random, std::vector<T>& list) {
  int n = static_cast<int>(list.size());
  while (n > 1) {
    const int k = random.Range(0, n);
    --n;
    using std::swap;
    swap(list[static_cast<std::size_t>(n)], list[static_cast<std::size_t>(k)]);
  }
}

}  // namespace game
