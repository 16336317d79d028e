#pragma once
// The threads that run the requests' handlers, a fixed number of them, taking the jobs in
// the order they were posted. The HTTP layer's few I/O threads only read and write and
// never wait on anything; a handler may wait on the database (or on the admission gate)
// on a thread of this pool without holding up any connection but its own. The queue is
// bounded by the connections: each has at most one request in it at a time.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace server {

class HandlerPool {
 public:
  explicit HandlerPool(std::size_t threads);
  ~HandlerPool();
  HandlerPool(const HandlerPool&) = delete;
  HandlerPool& operator=(const HandlerPool&) = delete;

  // Queues a job; it runs on one of the pool's threads. Jobs posted after Stop are dropped.
  void Post(std::function<void()> job);
  // Lets the queued jobs run, then joins the threads. Safe to call twice.
  void Stop();

 private:
  void Work();

  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  // The idle workers, the last to have gone idle on top: it is woken first, its cache
  // and its core still warm from the job before.
  std::vector<std::binary_semaphore*> idle_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace server
