#pragma once
// The game's client of the remote-configuration service: defaults, a fetch with a cache
// period, the last fetch's status, activation, and values read as text. The client keeps
// its fetched (and activated) values across launches in the data folder.
//
// Two implementations: embedded (the configuration of the in-process service) and
// networked (GET /v1/config of a fernhollow-server). Every callback runs on the main
// thread, from the hand-over queue, never inside the call that started the request.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace game {

enum class FetchTaskOutcome { Completed, Faulted, Cancelled };
enum class LastFetchStatus { NoFetchYet, Success, Failure, Pending };
enum class FetchFailureReason { Unknown, Throttled, Error };

struct RemoteConfigFetchInfo {
  LastFetchStatus status = LastFetchStatus::NoFetchYet;
  FetchFailureReason reason = FetchFailureReason::Unknown;
  std::int64_t throttledEndTicks = 0;  // local date-time ticks (100 ns since 1 January of year 1)
  std::int64_t fetchTimeTicks = 0;     // when the last successful fetch was made, in the same ticks
};

class RemoteConfigClient {
 public:
  virtual ~RemoteConfigClient() = default;

  // A developer mode fetches on every call, ignoring the cache period.
  virtual void SetDeveloperMode(bool on) = 0;
  // Values returned for keys that neither the fetched nor the activated set holds.
  virtual void SetDefaults(std::map<std::string, std::string> defaults) = 0;
  // Fetches unless the values fetched last are younger than cacheExpiry (then the
  // cached ones count as fetched). done hears how the task ended.
  virtual void FetchAsync(std::chrono::seconds cacheExpiry, std::function<void(FetchTaskOutcome)> done) = 0;
  [[nodiscard]] virtual RemoteConfigFetchInfo Info() const = 0;
  // Makes the fetched values the ones GetString reads; false when there was nothing new.
  virtual bool Activate() = 0;
  // The activated value of key, else its default, else an empty text.
  [[nodiscard]] virtual std::string GetString(std::string_view key) const = 0;
};

}  // namespace game
