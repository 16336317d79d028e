#pragma once
// Token buckets per caller (a bearer token's hash, or an address): each key may make
// `rate` requests a second with bursts of up to `burst`. Buckets of callers that went
// quiet are forgotten, so the table stays bounded by the callers of the last minute.
// Thread-safe: the keys are spread over shards, each with its own lock.

#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
 public:
  // rate 0 switches the limit off.
  RateLimiter(double rate, double burst) : rate_(rate), burst_(burst < 1 ? 1 : burst) {}

  // 0 when the request may go ahead, else the whole seconds until it may (Retry-After).
  int Take(const std::string& key,
           std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point last;
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
    std::chrono::steady_clock::time_point lastSweep{};
  };
  double rate_;
  double burst_;
  std::array<Shard, 16> shards_;
};

}  // namespace server
