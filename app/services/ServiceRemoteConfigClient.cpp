/*
 * Serves configuration texts from two layers, the activated values and beneath them the defaults,
 * while a third set holds what was fetched last. A fetch replaces only that third set, and
 * Activate copies it over the activated one, so the values the game reads do not change in the
 * middle of its work. Both sets, the ETag and the fetch time are saved after each good fetch and
 * each activation, and read back on construction if the file belongs to the same service. Times
 * are ticks of the clock passed in, and 0 stands for no fetch yet.
 */
#include "app/services/ServiceRemoteConfigClient.h"

#include <spdlog/spdlog.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/platform/Files.h"
#include "game/services/HandOverQueue.h"

namespace app {

namespace {

using nlohmann::json;

// Ticks from 1 January of year 1 to 1 January 1970.
constexpr std::int64_t kUnixEpochTicks = 621355968000000000;
// A tick is 100 nanoseconds, so a microsecond is 10 of them.
constexpr std::int64_t kTicksPerSecond = 10000000;
// Seconds since 1970 past which a kept time cannot be a date (year 9999).
constexpr std::int64_t kMaxUnixSeconds = 253402300799;

// A flat object of texts; nothing when the body is anything else.
std::optional<std::map<std::string, std::string>> TextMap(const json& value) {
  if (!value.is_object()) return std::nullopt;
  std::map<std::string, std::string> texts;
  for (const auto& [key, text] : value.items()) {
    // One value that is not a text refuses the whole map: {"a": "1", "b": 2} gives nothing, not a
    // map with only "a".
    if (!text.is_string()) return std::nullopt;
    texts[key] = text.get<std::string>();
  }
  return texts;
}

}  // namespace

// Local time, with the UTC offset in force at t itself, so daylight saving follows the date. One
// second after the epoch at UTC+1 gives 621355968000000000 + 10000000 + 36000000000 =
// 621356004010000000.
std::int64_t ServiceRemoteConfigClient::LocalTicks(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  // The time is counted again in microseconds because the whole seconds above serve only to look
  // up the offset.
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
  return kUnixEpochTicks + sinceEpoch * 10 + static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

ServiceRemoteConfigClient::ServiceRemoteConfigClient(ServiceTransport& transport, game::HandOverQueue& queue,
                                                     std::filesystem::path stateFile, std::string serviceKey,
                                                     Clock clock)
    : transport(transport),
      queue(queue),
      file(std::move(stateFile)),
      serviceKey(std::move(serviceKey)),
      clock(std::move(clock)) {
  Load();
}

// Everything is read into locals and checked before a member is set, so a file that is refused
// leaves the client as if there were none.
void ServiceRemoteConfigClient::Load() {
  const std::optional<std::string> text = engine::ReadFile(file);
  if (!text) return;
  const json state = json::parse(*text, nullptr, false);
  // Gives null for a missing member, and for each member when the text is not a JSON object, so
  // the type checks below catch both.
  auto field = [&state](const char* key) {
    return state.is_object() && state.contains(key) ? state.at(key) : json();
  };
  // Values another service gave are not this one's.
  if (const json service = field("service"); !service.is_string() || service.get<std::string>() != serviceKey)
    return;
  auto fetchedValues = TextMap(field("fetched"));
  auto activatedValues = TextMap(field("activated"));
  // Required even when the finer fetch_ticks is there, so Save must go on writing it or its own
  // files would count as damaged.
  const json fetchTime = field("fetch_time");
  const json tag = field("etag");
  const json isNew = field("fetched_is_new");
  if (!fetchedValues || !activatedValues || !fetchTime.is_number_integer() || !tag.is_string() ||
      !isNew.is_boolean()) {
    spdlog::warn("'{}' is damaged; the remote configuration starts from its defaults", file.string());
    return;
  }
  fetched = std::move(*fetchedValues);
  activated = std::move(*activatedValues);
  etag = tag.get<std::string>();
  fetchedIsNew = isNew.get<bool>();
  // The time on the game's clock; a file from before it was kept has the system's time
  // in seconds only.
  if (const json ticks = field("fetch_ticks"); ticks.is_number_integer()) {
    // A negative count becomes 0, which is read as never fetched.
    lastFetchTicks = std::max<std::int64_t>(ticks.get<std::int64_t>(), 0);
  } else if (const auto seconds = fetchTime.get<std::int64_t>(); seconds > 0 && seconds < kMaxUnixSeconds) {
    lastFetchTicks = LocalTicks(std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
  }
  if (lastFetchTicks > 0) {
    info.status = game::LastFetchStatus::Success;
    info.fetchTimeTicks = lastFetchTicks;
  }
}

void ServiceRemoteConfigClient::Save() const {
  const json state{
      {"service", serviceKey},
      {"fetched", fetched},
      {"activated", activated},
      {"etag", etag},
      {"fetched_is_new", fetchedIsNew},
      {"fetch_ticks", lastFetchTicks},
      // Seconds, for versions that read only these.
      {"fetch_time", lastFetchTicks > 0 ? (lastFetchTicks - kUnixEpochTicks) / kTicksPerSecond : 0}};
  engine::WriteFileAtomically(file, state.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
}

void ServiceRemoteConfigClient::FetchAsync(std::chrono::seconds cacheExpiry,
                                           std::function<void(game::FetchTaskOutcome)> done) {
  const std::int64_t now = clock();
  const std::int64_t expiryTicks = cacheExpiry.count() * kTicksPerSecond;
  // An expiry of 3600 seconds is 36000000000 ticks, so values fetched ten minutes ago (6000000000
  // ticks) are still good. If the clock was set back to before the last fetch, the age means
  // nothing and the service is asked. An expiry of 0 asks each time.
  if (!developerMode && lastFetchTicks > 0 && now >= lastFetchTicks && now - lastFetchTicks < expiryTicks) {
    info.status = game::LastFetchStatus::Success;
    queue.Post([done = std::move(done)] { done(game::FetchTaskOutcome::Completed); });
    return;
  }
  // Added before the test for a fetch on its way, so that callers who join one are answered along
  // with the first.
  waiting.push_back(std::move(done));
  info.status = game::LastFetchStatus::Pending;
  if (fetchInFlight) return;  // the answer on its way serves this caller too
  fetchInFlight = true;
  transport.Send({.method = "GET", .path = "/v1/config", .ifNoneMatch = etag},
                 [this, now](ServiceAnswer answer) { Answered(answer, now); });
}

void ServiceRemoteConfigClient::Answered(const ServiceAnswer& answer, std::int64_t asked) {
  fetchInFlight = false;
  bool ok = false;
  // The new-values flag is left alone here: values fetched earlier but not yet activated still
  // wait for Activate.
  if (answer.status == 304) {
    ok = true;  // unchanged since the values already fetched
  } else if (answer.status == 200) {
    if (auto values = TextMap(json::parse(answer.body, nullptr, false))) {
      // Compared with the activated values, not the last fetched ones: if the service goes back to
      // what is active, nothing is left to activate. This must come before the move below empties
      // the new values.
      fetchedIsNew = *values != activated;
      fetched = std::move(*values);
      // Taken only along with its values, so that a later 304 speaks of the set held here.
      etag = answer.etag;
      ok = true;
    }
  }
  if (ok) {
    // The time of asking counts, not that of the answer, so a slow answer does not make the values
    // look fresher.
    lastFetchTicks = asked;
    info = {.status = game::LastFetchStatus::Success, .fetchTimeTicks = asked};
    Save();
  } else {
    // The values, the ETag and the last fetch time stay as they were, so a failure does not start
    // a new cache period.
    info.status = game::LastFetchStatus::Failure;
    info.reason = game::FetchFailureReason::Error;
    if (answer.status == 429) {
      info.reason = game::FetchFailureReason::Throttled;
      // At least one second: a retry time of 0 gives an end 10000000 ticks after the request.
      info.throttledEndTicks = asked + std::int64_t{std::max(answer.retryAfterSeconds, 1)} * kTicksPerSecond;
    }
    if (answer.status == 0)
      spdlog::warn("Remote configuration: fetch failed: {}", answer.failure);
    else
      spdlog::warn("Remote configuration: fetch answered {}", answer.status);
  }
  // The list is moved out after the state is settled, so a callback may call Activate, or start a
  // new fetch whose callers go into a fresh list.
  auto callers = std::move(waiting);
  waiting.clear();
  for (auto& done : callers) done(ok ? game::FetchTaskOutcome::Completed : game::FetchTaskOutcome::Faulted);
}

bool ServiceRemoteConfigClient::Activate() {
  if (!fetchedIsNew) return false;
  // Copied, not moved, because the fetched set is saved too and a later 304 relies on it.
  activated = fetched;
  fetchedIsNew = false;
  Save();
  return true;
}

// An activated value wins even when it is empty. A key in neither map also gives empty text, so a
// caller cannot tell the two apart.
std::string ServiceRemoteConfigClient::GetString(std::string_view key) const {
  const std::string name(key);
  if (auto it = activated.find(name); it != activated.end()) return it->second;
  if (auto it = defaults.find(name); it != defaults.end()) return it->second;
  return {};
}

}  // namespace app
