#pragma once
// Request counts, errors and latencies per route, written out in Prometheus' text format
// for GET /metrics. Routes are the interface's patterns (not the paths asked for), so the
// number of series stays fixed whatever callers send.
// Thread-safe: counters are atomics, the status table takes a lock.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace server {

class Metrics {
 public:
  void Record(const std::string& route, int status, double seconds);
  [[nodiscard]] std::string Text() const;

  // Upper bounds of the latency buckets, in seconds.
  static constexpr std::array<double, 12> kBuckets{0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005,
                                                   0.01,   0.025,   0.05,   0.1,   0.5,    1.0};

 private:
  struct Route {
    std::array<std::uint64_t, kBuckets.size() + 1> buckets{};
    double sum = 0;
    std::uint64_t count = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, std::uint64_t> requests_;
  std::map<std::string, Route> routes_;
};

}  // namespace server
