#pragma once
// The game's side of the remote-configuration service: starts a fetch, reads the
// fetched values into a configuration record and announces it (RemoteConfigDataIsReady)
// for the state manager to cache; the values take effect at the next start. One
// process-wide instance (Instance()), connected by the state manager to the client and
// the clock the app chose. Main thread only: the client answers through the hand-over
// queue.

#include <chrono>
#include <string_view>

#include "game/persistence/MyAllRemoteConfigData.h"
#include "game/services/RemoteConfigClient.h"

namespace engine {
class LocalClock;
}  // namespace engine

namespace game {

class MyRemoteConfigScript {
 public:
  // The records stay with the save files that store them; these names are how the
  // rest of the game refers to them.
  using MyRemoteConfigValues = game::MyRemoteConfigValues;
  using MyAllRemoteConfigData = game::MyAllRemoteConfigData;

  // How long a fetched set is served from the client's own cache.
  static constexpr std::chrono::hours kCacheExpiry{12};

  [[nodiscard]] static MyRemoteConfigScript& Instance();

  // The client fetches go to and the clock that stamps them (not owned; null: none, and
  // a fetch does nothing but say so).
  void Connect(RemoteConfigClient* remoteConfigClient, const engine::LocalClock* localClock) noexcept {
    client = remoteConfigClient;
    clock = localClock;
  }

  // Starts a fetch with the 12-hour cache period; FetchComplete hears its end.
  void FetchDataAsync();
  // The fetch's end (main thread): one log line, and on success the values are
  // activated and read into a record.
  void FetchComplete(FetchTaskOutcome outcome);
  // Reads the seventeen keys into a new record; a valid one is stamped with the local
  // time and announced on the game bus. Returns the stamp (0: the record was dropped).
  std::int64_t RefractProperties();

  // "state,content,extras" split at every comma: empty pieces stay, absent ones are
  // empty optionals, pieces after the third are dropped.
  [[nodiscard]] static MyRemoteConfigValues GetValuesFromConfigData(std::string_view configData);
  // The record the built-in defaults make (last_date 0).
  [[nodiscard]] static MyAllRemoteConfigData DefaultRecord();
  // A record is valid when its config_version has a state.
  [[nodiscard]] static bool IsValid(const MyAllRemoteConfigData& record) noexcept {
    return record.config_version && record.config_version->state;
  }

 private:
  RemoteConfigClient* client = nullptr;
  const engine::LocalClock* clock = nullptr;
};

}  // namespace game
