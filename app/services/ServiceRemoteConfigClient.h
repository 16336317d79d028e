#pragma once
// The remote configuration of a fernhollow-server (GET /v1/config), through either
// transport. A fetch younger than the cache period is not repeated (the cached values
// count as fetched); an older one asks again with the ETag of the last answer, so an
// unchanged configuration costs a 304. Fetched and activated values, the ETag and the
// time of the last fetch are kept in a file of the data folder, so a launch without a
// network still reads the values the last one activated. Times are taken from the game's
// local clock, so a headless run with its fixed clock replays the same fetch times.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "app/services/ServiceTransport.h"
#include "engine/platform/LocalClock.h"
#include "game/services/RemoteConfigClient.h"

namespace game {
class HandOverQueue;
}

namespace app {

class ServiceRemoteConfigClient final : public game::RemoteConfigClient {
 public:
  static constexpr const char* kFileName = "remote-config.json";
  // Local date-time ticks now (100 ns since 1 January of year 1, local time zone).
  using Clock = std::function<std::int64_t()>;

  // serviceKey names the service the file's values came from: values kept from another
  // service are not used.
  ServiceRemoteConfigClient(ServiceTransport& transport, game::HandOverQueue& queue,
                            std::filesystem::path stateFile, std::string serviceKey,
                            Clock clock = engine::LocalClock::SystemNowTicks);

  void SetDeveloperMode(bool on) override { developerMode = on; }
  void SetDefaults(std::map<std::string, std::string> values) override { defaults = std::move(values); }
  void FetchAsync(std::chrono::seconds cacheExpiry,
                  std::function<void(game::FetchTaskOutcome)> done) override;
  [[nodiscard]] game::RemoteConfigFetchInfo Info() const override { return info; }
  bool Activate() override;
  [[nodiscard]] std::string GetString(std::string_view key) const override;

  // Local date-time ticks (100 ns since 1 January of year 1, in the local time zone) of t.
  [[nodiscard]] static std::int64_t LocalTicks(std::chrono::system_clock::time_point t);

 private:
  void Load();
  void Save() const;
  void Answered(const ServiceAnswer& answer, std::int64_t askedTicks);

  ServiceTransport& transport;
  game::HandOverQueue& queue;
  std::filesystem::path file;
  std::string serviceKey;
  Clock clock;
  bool developerMode = false;
  bool fetchInFlight = false;
  std::vector<std::function<void(game::FetchTaskOutcome)>> waiting;  // callers of the fetch in flight
  std::map<std::string, std::string> defaults;
  std::map<std::string, std::string> fetched;
  std::map<std::string, std::string> activated;
  bool fetchedIsNew = false;  // fetched holds values Activate has not taken yet
  std::string etag;
  std::int64_t lastFetchTicks = 0;  // on the clock; 0: never
  game::RemoteConfigFetchInfo info;
};

}  // namespace app
