/*
 * Workers take jobs from one queue under a mutex; an idle one lists its own semaphore and sleeps
 * on it until Post or Stop takes it off the list and releases it.
 */
#include "server/HandlerPool.h"

namespace server {

HandlerPool::HandlerPool(std::size_t threads) {
  if (threads < 1) threads = 1;
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

HandlerPool::~HandlerPool() { Stop(); }

void HandlerPool::Post(std::function<void()> job) {
  std::binary_semaphore* wake = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
    if (!idle_.empty()) {
      wake = idle_.back();
      idle_.pop_back();
    }
  }
  if (wake) wake->release();
}

void HandlerPool::Stop() {
  std::vector<std::binary_semaphore*> idle;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    idle.swap(idle_);
  }
  for (auto* worker : idle) worker->release();
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
  threads_.clear();
}

void HandlerPool::Work() {
  std::binary_semaphore woken(0);
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      while (jobs_.empty()) {
        // Tested only with the queue empty, so jobs posted before Stop still run.
        if (stopping_) return;  // nothing left to do
        idle_.push_back(&woken);
        lock.unlock();
        // A release that comes before this acquire is kept by the semaphore, so the wake is not
        // lost between unlock and sleep.
        woken.acquire();  // taken off idle_ by whoever released it
        lock.lock();
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace server
