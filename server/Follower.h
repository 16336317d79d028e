#pragma once
// Keeps this instance's memory of the store fresh on a thread of its own: runs the
// catch-up every interval until destroyed, so that reads answer from memory and never
// wait for the database. A catch-up that fails (the database is down) is tried again at
// the next interval.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace server {

class Follower {
 public:
  Follower(std::chrono::milliseconds interval, std::function<void()> catchUp);
  ~Follower();
  Follower(const Follower&) = delete;
  Follower& operator=(const Follower&) = delete;

 private:
  void Run();

  std::chrono::milliseconds interval_;
  std::function<void()> catchUp_;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace server
