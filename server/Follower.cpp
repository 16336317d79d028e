/*
 * Runs a callback on its own thread, once per interval, until the destructor sets a flag, wakes
 * the thread and joins it.
 */
#include "server/Follower.h"

#include <spdlog/spdlog.h>

#include <exception>

namespace server {

Follower::Follower(std::chrono::milliseconds interval, std::function<void()> catchUp)
    : interval_(interval), catchUp_(std::move(catchUp)), thread_([this] { Run(); }) {}

Follower::~Follower() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_one();
  thread_.join();
}

void Follower::Run() {
  bool failing = false;
  std::unique_lock lock(mutex_);
  while (!stop_.wait_for(lock, interval_, [this] { return stopping_; })) {
    // Released so that the destructor can set stopping_ during a catch-up; the wait tests the flag
    // before sleeping, so the stop is not missed.
    lock.unlock();
    try {
      catchUp_();
      if (failing) spdlog::info("catching up with the database again");
      failing = false;
    } catch (const std::exception& e) {
      // Said once per outage, not every interval.
      if (!failing) spdlog::warn("cannot catch up with the database: {}", e.what());
      failing = true;
    }
    lock.lock();
  }
}

}  // namespace server
