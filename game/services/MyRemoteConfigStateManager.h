#pragma once
// Decides, caches and applies the remote configuration. At activation it applies the
// record cached by an earlier launch (or the built-in defaults) to ConfigStates and
// decides whether this launch may fetch; a fetch's record is only cached, so what it
// brings takes effect at the next start. Lives on a scene object of the main scene
// that is activated before any screen reads ConfigStates.
//
// A cached record that fails to apply (an entry missing) or a cache that cannot be read
// as the record is discarded: the cache goes, "LastSeenConfigVersion" is emptied, the
// defaults are applied and the decision is made again, and an "exceptions" report says
// what went wrong (after the defaults, so it goes out even when the record had switched
// reports off).

#include <optional>
#include <string>

#include "engine/runtime/Component.h"
#include "game/persistence/MyAllRemoteConfigData.h"

namespace engine {
class LocalClock;
class Settings;
}  // namespace engine

namespace game {

class FireBaseIsReady;
class MyRemoteConfigScript;
class RemoteConfigClient;
class RemoteConfigDataIsReady;

class MyRemoteConfigStateManager final : public engine::Component {
 public:
  // Editor-set: discard the configuration cache at activation (every launch then starts
  // from the defaults and forgets which configuration version the player saw).
  bool deleteRCData = false;
  // Set by the scene: the client fetches go to (null: this run never fetches).
  RemoteConfigClient* remoteConfigClient = nullptr;

  void OnEnable() override { DefaultFn(); }
  // "RC Blocked" decided at the first activation is shown here, on the first frame: the
  // manager applies before the screens exist (they read what it applies), so the banner
  // would not hear it then.
  void Start() override;
  // The process-wide fetcher lets go of the client, which goes with the scene.
  void OnDestroy() override;

  // The activation's steps: discard the cache if asked, load it, register the two
  // handlers (once), apply, decide.
  void DefaultFn();
  // The cached record if it is valid, else the defaults.
  void ConfigThings();
  void LoadDefaultData();
  // Sets every ConfigStates field from the record, in a fixed order; throws
  // std::runtime_error naming the first missing entry (the fields before it are set).
  static void AssignData(const MyAllRemoteConfigData& data);
  // Whether this launch may fetch: always when communication is on; never with a pause
  // of -1 (and "RC Blocked" is shown); else once the pause's hours have passed since
  // the applied record's fetch.
  void CallConfigDecision();

  void OnFireBaseIsReady(const FireBaseIsReady& record);
  void OnRemoteConfigDataIsReady(const RemoteConfigDataIsReady& record);

  [[nodiscard]] bool CanCallFireBase() const noexcept { return canCallFireBase; }

  // Hours from lastFetchTicks to nowTicks, rounded to hundredths (halves to even), in
  // single precision: what the pause is compared with. Infinite for a fetch stamped
  // after nowTicks, whose pause is over.
  [[nodiscard]] static float HoursSince(std::int64_t lastFetchTicks, std::int64_t nowTicks) noexcept;
  // A whole 32-bit number with optional blanks around it and an optional sign.
  [[nodiscard]] static std::optional<int> ParseLenientInt(const std::optional<std::string>& text) noexcept;

 private:
  void Recover(const std::string& message);

  bool canCallFireBase = false;
  std::optional<MyAllRemoteConfigData> configDataFromDisk;
  bool cacheUnreadable = false;  // a cache file was there but did not load as the record
  bool isRecovering = false;     // a recovery is running: a second failure just takes the defaults
  bool isAlreadyRegistered = false;
  bool hasStarted = false;
  bool showBlockedAtStart = false;
  MyRemoteConfigScript* _configScript = nullptr;
};

}  // namespace game
