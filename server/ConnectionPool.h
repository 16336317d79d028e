#pragma once
// A bounded pool of database connections shared by the service's worker threads. A
// connection is made when none is idle and fewer than the limit exist; a caller that
// finds the pool exhausted waits for one to come back. A connection found broken is
// dropped instead of returned, so the next caller makes a fresh one: that is how the
// service recovers by itself after the database restarts.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace server {

template <typename Connection>
class ConnectionPool {
 public:
  using Factory = std::function<std::unique_ptr<Connection>()>;

  ConnectionPool(Factory factory, int limit) : factory_(std::move(factory)), limit_(limit < 1 ? 1 : limit) {}

  // A connection on loan; goes back to the pool when the lease ends unless Discard was called.
  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<Connection> c) : pool_(&pool), c_(std::move(c)) {}
    Lease(Lease&& other) noexcept : pool_(other.pool_), c_(std::move(other.c_)) { other.pool_ = nullptr; }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;
    ~Lease() {
      if (pool_) pool_->Return(std::move(c_));
    }
    Connection& operator*() const { return *c_; }
    Connection* operator->() const { return c_.get(); }
    void Discard() { c_.reset(); }

   private:
    ConnectionPool* pool_;
    std::unique_ptr<Connection> c_;
  };

  // Throws whatever the factory throws when a new connection cannot be made.
  Lease Acquire() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [&] { return !idle_.empty() || open_ < limit_; });
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(c));
    }
    ++open_;
    lock.unlock();
    try {
      return Lease(*this, factory_());
    } catch (...) {
      lock.lock();
      --open_;
      returned_.notify_one();
      throw;
    }
  }

 private:
  void Return(std::unique_ptr<Connection> c) {
    std::lock_guard lock(mutex_);
    if (c) {
      idle_.push_back(std::move(c));
    } else {
      --open_;
    }
    returned_.notify_one();
  }

  Factory factory_;
  int limit_;
  int open_ = 0;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::mutex mutex_;
  std::condition_variable returned_;
};

}  // namespace server
