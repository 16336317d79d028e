#pragma once
// Answers of the online services reach the main thread through this queue: a worker
// thread (or an embedded service) posts a callback, and the main thread runs every
// posted callback, in posting order, when it drains the queue once per frame. A callback
// posted while the queue drains runs at the next drain, so a handler that sends a new
// request never hears its answer inside the same call.

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace game {

class HandOverQueue {
 public:
  // Any thread.
  void Post(std::function<void()> callback) {
    std::lock_guard lock(mutex);
    pending.push_back(std::move(callback));
  }

  // Main thread: runs what was posted before this call. Returns how many ran.
  std::size_t Drain() {
    std::vector<std::function<void()>> ready;
    {
      std::lock_guard lock(mutex);
      ready.swap(pending);
    }
    for (auto& callback : ready) callback();
    return ready.size();
  }

  [[nodiscard]] bool Empty() const {
    std::lock_guard lock(mutex);
    return pending.empty();
  }

 private:
  mutable std::mutex mutex;
  std::vector<std::function<void()>> pending;
};

}  // namespace game
