// Analytics: the game's batches of events, with a player's token or without one.

#include "server/Api.h"
#include "server/EventQuota.h"
#include "server/RateLimiter.h"
#include "server/Store.h"

namespace server {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxEventsPerBatch = 500;
constexpr std::size_t kMaxEventText = 256;
constexpr std::size_t kEventIdLength = 32;
// Events dated from 2000 to 2999: anything else is a clock or a client gone wrong.
constexpr std::int64_t kEarliestEvent = 946684800;
constexpr std::int64_t kLatestEvent = 32503680000;

bool IsEventId(const std::string& id) {
  if (id.size() != kEventIdLength) return false;
  for (const char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The event as stored, or the reason it is refused.
std::optional<EventRecord> ReadEvent(const json& e, std::string& reason) {
  if (!e.is_object()) {
    reason = "each event must be an object with t, name, key and value";
    return std::nullopt;
  }
  EventRecord record;
  const auto t = e.find("t");
  if (t == e.end() || !t->is_number_integer()) {
    reason = "each event needs t, whole seconds since 1970";
    return std::nullopt;
  }
  const bool tooLate =
      t->is_number_unsigned() && t->get<std::uint64_t>() > static_cast<std::uint64_t>(kLatestEvent);
  record.t = tooLate ? kLatestEvent + 1 : t->get<std::int64_t>();
  if (record.t < kEarliestEvent || record.t > kLatestEvent) {
    reason = "an event's t is not a time from 2000 to 2999";
    return std::nullopt;
  }
  for (auto [field, target] :
       {std::pair{"name", &record.name}, {"key", &record.key}, {"value", &record.value}}) {
    const auto text = e.find(field);
    if (text == e.end() || !text->is_string()) {
      reason = std::string("each event needs ") + field + " (a text)";
      return std::nullopt;
    }
    *target = text->get<std::string>();
    if (target->size() > kMaxEventText) {
      reason = std::string("an event's ") + field + " is longer than 256 bytes";
      return std::nullopt;
    }
  }
  if (record.name.empty()) {
    reason = "an event's name must not be empty";
    return std::nullopt;
  }
  if (const auto id = e.find("id"); id != e.end()) {
    if (!id->is_string() || !IsEventId(id->get_ref<const std::string&>())) {
      reason = "an event's id must be 32 lowercase hex digits";
      return std::nullopt;
    }
    record.id = id->get<std::string>();
  }
  return record;
}

}  // namespace

ApiResponse AddEvents(ServiceParts& parts, const Call& call) {
  if (!call.caller) {
    if (const int wait = parts.anonymousEvents.Take(call.request.remoteAddress))
      return TooManyRequests("too many events without a token from this address", wait);
  }
  ApiResponse error;
  const auto body = ParseObject(call.request, error);
  if (!body) return error;
  const auto events = body->find("events");
  if (events == body->end() || !events->is_array()) return Error(400, "events (a list) is required");
  if (events->size() > kMaxEventsPerBatch) return Error(422, "at most 500 events in one batch");
  std::vector<EventRecord> records;
  records.reserve(events->size());
  std::string reason;
  for (const auto& e : *events) {
    auto record = ReadEvent(e, reason);
    // One bad event refuses the batch, so that the game's outbox never keeps half of one.
    if (!record) return Json(400, json{{"error", reason}, {"index", records.size()}});
    records.push_back(std::move(*record));
  }
  if (records.empty()) return Json(202, json{{"accepted", 0}, {"duplicates", 0}});
  // The day's quota is taken for the whole batch before it is stored (a batch is kept
  // whole or not at all); repeats of events already kept are given back.
  EventQuota& quota = call.caller ? parts.playerEventQuota : parts.addressEventQuota;
  const std::string& caller = call.caller ? call.caller->playerId : call.request.remoteAddress;
  const std::int64_t now = UnixNow();
  const auto count = static_cast<std::int64_t>(records.size());
  if (!quota.Take(caller, count, now)) {
    return TooManyRequests(call.caller ? "this player's analytics events for today are used up"
                                       : "this address's analytics events for today are used up",
                           EventQuota::SecondsToNextDay(now));
  }
  std::size_t stored = 0;
  try {
    stored = parts.store.AddEvents(call.caller ? call.caller->playerId : "", records);
  } catch (...) {
    quota.GiveBack(caller, count, now);
    throw;
  }
  quota.GiveBack(caller, count - static_cast<std::int64_t>(stored), now);
  // One keeper of the total, whoever sent the events.
  parts.playerEventQuota.KeepTotal(parts.store, static_cast<std::int64_t>(stored));
  return Json(202, json{{"accepted", stored}, {"duplicates", records.size() - stored}});
}

}  // namespace server
