#pragma once
// Request counts, errors and latencies per route, written out in Prometheus' text format
// for GET /metrics. Routes are the interface's patterns (not the paths asked for), so the
// number of series stays fixed whatever callers send.
// Thread-safe and cheap per request: each route has a slot of atomic counters, found by
// its name among a few dozen; only the first request of a route takes the lock, to claim
// the slot. Record allocates nothing.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace server {

class Metrics {
 public:
  // route must outlive the Metrics (the route table's patterns and other literals do).
  void Record(std::string_view route, int status, double seconds);
  [[nodiscard]] std::string Text() const;

  // Upper bounds of the latency buckets, in seconds.
  static constexpr std::array<double, 12> kBuckets{0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005,
                                                   0.01,   0.025,   0.05,   0.1,   0.5,    1.0};

 private:
  static constexpr std::size_t kRoutes = 48;
  static constexpr std::size_t kStatuses = 24;  // distinct statuses per route
  struct Route {
    std::atomic<const char*> name{nullptr};
    std::size_t nameLength = 0;
    std::array<std::atomic<std::uint64_t>, kBuckets.size() + 1> buckets{};
    std::atomic<std::uint64_t> microsTotal{0};  // the sum, kept in whole microseconds
    std::atomic<std::uint64_t> count{0};
    std::array<std::atomic<int>, kStatuses> statuses{};
    std::array<std::atomic<std::uint64_t>, kStatuses> statusCounts{};
  };
  Route* RouteOf(std::string_view route);

  std::mutex claim_;
  std::array<Route, kRoutes> routes_;
  std::atomic<std::size_t> used_{0};
};

}  // namespace server
