/*
 * Counts each caller's events in a map that holds for one UTC day. Take reserves quota before
 * events are stored, GiveBack returns the unstored part, and KeepTotal then adds the stored number
 * to a running total and trims the store. One mutex guards both counts.
 */
#include "server/EventQuota.h"

#include <spdlog/spdlog.h>

#include "server/Store.h"

namespace server {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// How many events between two counts of the store's total: others' events come in too.
constexpr std::int64_t kRecountEvery = 100000;

std::int64_t DayNumber(std::int64_t now) {
  // Rounds down, where plain division would round towards zero: -1 gives day -1, not 0, and -86401
  // gives -2.
  return now >= 0 ? now / kSecondsPerDay : -1 - (-now - 1) / kSecondsPerDay;
}

}  // namespace

bool EventQuota::Take(const std::string& caller, std::int64_t count, std::int64_t now) {
  if (perCallerPerDay_ <= 0) return true;
  const std::lock_guard lock(mutex_);
  const std::int64_t day = DayNumber(now);
  if (day != day_) {
    // A new day: every quota starts again, and the map holds only today's callers.
    used_.clear();
    day_ = day;
  }
  std::int64_t& used = used_[caller];
  if (used + count > perCallerPerDay_) return false;
  used += count;
  return true;
}

void EventQuota::GiveBack(const std::string& caller, std::int64_t count, std::int64_t now) {
  if (perCallerPerDay_ <= 0 || count <= 0) return;
  const std::lock_guard lock(mutex_);
  // Once Take has moved to another day, the old count went with the map, and subtracting would
  // credit the wrong day.
  if (DayNumber(now) != day_) return;
  const auto it = used_.find(caller);
  if (it != used_.end()) it->second = std::max<std::int64_t>(0, it->second - count);
}

int EventQuota::SecondsToNextDay(std::int64_t now) {
  return static_cast<int>((DayNumber(now) + 1) * kSecondsPerDay - now);
}

void EventQuota::KeepTotal(Store& store, std::int64_t stored) {
  if (kept_ <= 0 || stored <= 0) return;
  const std::lock_guard lock(mutex_);
  storedSinceCount_ += stored;
  if (total_ >= 0) total_ += stored;
  if (total_ >= 0 && total_ <= kept_ && storedSinceCount_ < kRecountEvery) return;
  total_ = store.CountAllEvents();
  storedSinceCount_ = 0;
  while (total_ > kept_) {
    const std::int64_t dropped = store.DropOldestEventDay();
    // Without this, a store that drops nothing would keep the loop running forever.
    if (dropped <= 0) break;
    spdlog::info("analytics: {} events of the oldest day dropped to keep at most {}", dropped, kept_);
    total_ -= dropped;
  }
}

}  // namespace server
