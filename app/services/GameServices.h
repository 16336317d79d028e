#pragma once
// The game's online services as the app chose them at start: embedded (the server's own
// service code in this process, on services.db in the data folder) by default, or a
// fernhollow-server at a URL (--services URL, or the "services url" setting). Owns the
// hand-over queue, the transport and every client, and hands the scene's components
// their pointers (ServiceClients). The main thread drains the queue once per frame,
// before any component updates, so every answer lands at the start of a frame.
//
// The player's public name is never taken from the system: a new player registers with
// the "display name" setting, else a generated one (an animal of the game and a number),
// which then becomes the setting; a name the service accepts later replaces it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/HttpTransport.h"
#include "game/services/ServiceClients.h"

namespace engine {
class Settings;
}
namespace game {
class AnalyticsClient;
class HandOverQueue;
}  // namespace game

namespace app {

class OutboxAnalyticsClient;
class ServiceGamesClient;
class ServiceRemoteConfigClient;
class ServiceTransport;
class TokenFile;

struct GameServicesConfig {
  std::filesystem::path dataFolder;
  std::string url;                                  // empty: the embedded service
  engine::Settings* settings = nullptr;             // the player's display name; may be null
  game::AnalyticsClient* localAnalytics = nullptr;  // where every event goes first; may be null
  HttpTransport::Limits http;                       // time-outs and caps of a networked service
  // The game's local clock, in date-time ticks (a headless run's is fixed, so its fetch
  // times repeat); empty: the system's.
  std::function<std::int64_t()> localTicks;
  // Where a new player's generated name is drawn from: this seed (its own generator, never
  // the game's), or the system's random source when empty.
  std::optional<std::uint64_t> nameSeed;
  // The embedded service keeps its tables in memory, not in the data folder.
  bool memoryOnly = false;
};

class GameServices {
 public:
  static constexpr const char* kDisplayNameSetting = "display name";
  static constexpr const char* kUrlSetting = "services url";

  explicit GameServices(GameServicesConfig config);
  ~GameServices();
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  [[nodiscard]] const game::ServiceClients& Clients() const noexcept { return clients; }
  // The platform's way of sharing (not owned; the app's desktop share sheet).
  void SetShareSheet(game::ShareSheet* sheet) noexcept { clients.share = sheet; }
  [[nodiscard]] bool Networked() const noexcept { return !config.url.empty(); }
  // The service's name in the token and configuration files: "embedded" or its URL.
  [[nodiscard]] std::string ServiceKey() const { return Networked() ? config.url : std::string("embedded"); }
  // The animals a generated display name is made from (the game's player animals).
  void SetAnimalNames(std::vector<std::string> names) { animals = std::move(names); }
  // Main thread, once per frame: runs the answers that arrived and sends analytics.
  std::size_t Drain();
  // Blocks until every request sent so far is answered (its answer waits for the next
  // Drain), at most limit; false when some are still out. Scripted runs only.
  bool WaitUntilAnswered(std::chrono::milliseconds limit);

  [[nodiscard]] ServiceGamesClient& Games() noexcept { return *games; }

 private:
  struct Platform;
  [[nodiscard]] std::string NameForNewPlayer();

  GameServicesConfig config;
  std::vector<std::string> animals;
  std::unique_ptr<game::HandOverQueue> queue;
  std::unique_ptr<TokenFile> tokens;
  std::unique_ptr<ServiceTransport> transport;
  std::unique_ptr<ServiceGamesClient> games;
  std::unique_ptr<ServiceRemoteConfigClient> remoteConfig;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<OutboxAnalyticsClient> outbox;
  game::ServiceClients clients;
};

// "Red Fox 4821": one of animals (or "Bunny" when there are none) and a number from 1 to 9999.
[[nodiscard]] std::string GenerateDisplayName(const std::vector<std::string>& animals, std::uint32_t random);

}  // namespace app
