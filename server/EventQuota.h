#pragma once
// How many analytics events the service takes: a quota per caller (a player, or an
// address for events sent without a token) per UTC day, and a total kept, past which the
// oldest days are dropped first. The daily counts are this instance's own (several
// instances behind one address each give a caller its quota); the total is the store's.
// Thread-safe.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class Store;

class EventQuota {
 public:
  // perCallerPerDay, kept: 0 switches that limit off (one quota of a service keeps the total).
  EventQuota(std::int64_t perCallerPerDay, std::int64_t kept)
      : perCallerPerDay_(perCallerPerDay), kept_(kept) {}

  // Takes count events of caller's quota for the day of now (seconds since 1970, UTC);
  // false, taking nothing, when they would go past it.
  [[nodiscard]] bool Take(const std::string& caller, std::int64_t count, std::int64_t now);
  // Gives back events taken but not stored (repeats of events already kept).
  void GiveBack(const std::string& caller, std::int64_t count, std::int64_t now);
  // Seconds until the quotas start again (the next UTC midnight).
  [[nodiscard]] static int SecondsToNextDay(std::int64_t now);

  // After stored events went in: drops the store's oldest days while it holds more than
  // the total kept. Counts the store only now and then, not per batch.
  void KeepTotal(Store& store, std::int64_t stored);

 private:
  std::int64_t perCallerPerDay_;
  std::int64_t kept_;
  std::mutex mutex_;
  std::int64_t day_ = -1;
  std::unordered_map<std::string, std::int64_t> used_;
  std::int64_t storedSinceCount_ = 0;
  std::int64_t total_ = -1;  // the store's count when last counted plus what came since; -1 not yet counted
};

}  // namespace server
