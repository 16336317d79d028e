// Analytics: the game's batches of events.

#include "server/Api.h"
#include "server/Store.h"

namespace server {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxEventsPerBatch = 500;
constexpr std::size_t kMaxEventText = 256;
// Events dated from 2000 to 2999: anything else is a clock or a client gone wrong.
constexpr std::int64_t kEarliestEvent = 946684800;
constexpr std::int64_t kLatestEvent = 32503680000;

}  // namespace

ApiResponse AddEvents(ServiceParts& parts, const Call& call) {
  ApiResponse error;
  const auto body = ParseObject(call.request, error);
  if (!body) return error;
  const auto events = body->find("events");
  if (events == body->end() || !events->is_array()) return Error(400, "events (a list) is required");
  if (events->size() > kMaxEventsPerBatch) return Error(422, "at most 500 events in one batch");
  std::vector<EventRecord> records;
  records.reserve(events->size());
  for (const auto& e : *events) {
    if (!e.is_object()) return Error(400, "each event must be an object with t, name, key and value");
    EventRecord record;
    const auto t = e.find("t");
    if (t == e.end() || !t->is_number_integer())
      return Error(400, "each event needs t, whole seconds since 1970");
    record.t = t->get<std::int64_t>();
    if (t->is_number_unsigned() && t->get<std::uint64_t>() > static_cast<std::uint64_t>(kLatestEvent)) {
      record.t = kLatestEvent + 1;
    }
    if (record.t < kEarliestEvent || record.t > kLatestEvent)
      return Error(422, "an event's t is not a time from 2000 to 2999");
    for (auto [field, target] :
         {std::pair{"name", &record.name}, {"key", &record.key}, {"value", &record.value}}) {
      const auto text = e.find(field);
      if (text == e.end() || !text->is_string())
        return Error(400, std::string("each event needs ") + field + " (a text)");
      *target = text->get<std::string>();
      if (target->size() > kMaxEventText)
        return Error(422, std::string("an event's ") + field + " is longer than 256 bytes");
    }
    if (record.name.empty()) return Error(422, "an event's name must not be empty");
    records.push_back(std::move(record));
  }
  if (!records.empty()) parts.store.AddEvents(call.caller->playerId, records);
  return Json(202, json{{"accepted", records.size()}});
}

}  // namespace server
