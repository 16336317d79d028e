/*
 * Gives each key a bucket of at most burst_ tokens, refilled at rate_ per second; Take spends one
 * and answers 0, or answers the whole seconds to wait. A rate of zero or less lets every call
 * through.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace server {

int RateLimiter::Take(const std::string& key, std::chrono::steady_clock::time_point now) {
  if (rate_ <= 0) return 0;
  Shard& shard = shards_[std::hash<std::string>{}(key) % shards_.size()];
  std::lock_guard lock(shard.mutex);
  if (now - shard.lastSweep > std::chrono::minutes(1)) {
    // A bucket untouched for a minute is full again: forgetting it changes nothing.
    std::erase_if(shard.buckets,
                  [&](const auto& entry) { return now - entry.second.last > std::chrono::minutes(1); });
    shard.lastSweep = now;
  }
  auto [it, fresh] = shard.buckets.try_emplace(key, Bucket{burst_, now});
  Bucket& bucket = it->second;
  const double elapsed = std::chrono::duration<double>(now - bucket.last).count();
  bucket.tokens = std::min(burst_, bucket.tokens + elapsed * rate_);
  bucket.last = now;
  if (bucket.tokens >= 1) {
    bucket.tokens -= 1;
    return 0;
  }
  // With 0.25 tokens at 0.5 per second, 0.75 / 0.5 = 1.5 rounds up to 2, so a caller who waits
  // that long finds a whole token.
  return std::max(1, static_cast<int>(std::ceil((1 - bucket.tokens) / rate_)));
}

}  // namespace server
