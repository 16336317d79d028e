/*
 * Builds the game's online side and keeps its parts alive together. The constructor picks a
 * transport, builds the clients that send through it, then fills the table of plain pointers that
 * the rest of the game reads. Answers come back through one queue, and Drain runs them on the
 * caller's thread before it pumps the analytics outbox. Later parts hold references to earlier
 * ones, so the order of construction matters.
 */
#include "app/services/GameServices.h"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>
#include <random>

#include "app/services/EmbeddedTransport.h"
#include "app/services/HttpTransport.h"
#include "app/services/OutboxAnalyticsClient.h"
#include "app/services/ServiceGamesClient.h"
#include "app/services/ServiceRemoteConfigClient.h"
#include "app/services/TokenFile.h"
#include "engine/platform/Settings.h"
#include "engine/runtime/Random.h"
#include "game/services/HandOverQueue.h"
#include "game/services/ServicePlatform.h"
#include "server/DisplayName.h"

namespace app {

// Whether the service answers its health check.
struct GameServices::Platform final : game::ServicePlatform {
  explicit Platform(ServiceTransport& transport) : transport(transport) {}
  void CheckDependencies(std::function<void(bool)> done) override {
    // The callback keeps this, so the Platform has to be alive when the answer runs. Answers run
    // only from Drain, while the owning GameServices still exists.
    transport.Send({.method = "GET", .path = "/healthz"}, [this,
                                                           done = std::move(done)](ServiceAnswer answer) {
      // A 200 from something else (a captive portal's page) is not the service.
      const nlohmann::json body = nlohmann::json::parse(answer.body, nullptr, false);
      // Parsing with exceptions off turns bad text into a discarded value, which is_object
      // refuses. The contains check must come before body["status"], because looking up a missing
      // key in a const object is undefined.
      const bool ok =
          answer.status == 200 && body.is_object() && body.contains("status") && body["status"] == "ok";
      if (!ok)
        spdlog::warn("The online service at {} is not available: {}", transport.Describe(),
                     answer.status ? "it answered " + std::to_string(answer.status) + " without its health"
                                   : answer.failure);
      done(ok);
    });
  }
  ServiceTransport& transport;
};

std::string GenerateDisplayName(const std::vector<std::string>& animals, std::uint32_t random) {
  const std::string animal = animals.empty() ? std::string("Bunny") : animals[random % animals.size()];
  // The index uses the remainder and the number uses the quotient by 7, so the two do not simply
  // move together. With three animals and random 100, the index is 100 % 3 = 1 and the number is
  // 100 / 7 % 9999 + 1 = 15.
  return animal + " " + std::to_string(random / 7 % 9999 + 1);
}

// The argument is moved into config first, so everything after that must read config and not
// configIn.
GameServices::GameServices(GameServicesConfig configIn)
    : config(std::move(configIn)),
      queue(std::make_unique<game::HandOverQueue>()),
      tokens(std::make_unique<TokenFile>(config.dataFolder / TokenFile::kFileName)) {
  if (config.url.empty()) {
    transport = std::make_unique<EmbeddedTransport>(
        config.memoryOnly ? std::filesystem::path() : config.dataFolder / EmbeddedTransport::kFileName,
        *queue);
  } else {
    transport = std::make_unique<HttpTransport>(config.url, *queue, config.http);
    spdlog::info("Online services: {}", config.url);
  }
  // Both callbacks run later, on this object. The name is made when asked for, so animals given
  // through SetAnimalNames after construction still count.
  PlayerNaming naming{.forNewPlayer = [this] { return NameForNewPlayer(); },
                      .accepted =
                          [this](const std::string& name) {
                            if (config.settings) config.settings->SetString(kDisplayNameSetting, name);
                          }};
  games = std::make_unique<ServiceGamesClient>(*transport, *queue, *tokens, ServiceKey(), !Networked(),
                                               std::move(naming));
  remoteConfig = std::make_unique<ServiceRemoteConfigClient>(
      *transport, *queue, config.dataFolder / ServiceRemoteConfigClient::kFileName, ServiceKey(),
      config.localTicks ? config.localTicks
                        : ServiceRemoteConfigClient::Clock(engine::LocalClock::SystemNowTicks));
  platform = std::make_unique<Platform>(*transport);
  clients = {.queue = queue.get(),
             .platform = platform.get(),
             .remoteConfig = remoteConfig.get(),
             .games = games.get(),
             .analytics = config.localAnalytics};
  if (Networked()) {
    // The outbox takes the local client as well and then replaces it in the table. The token is
    // asked for through a callback at each use, so one obtained after start is picked up.
    outbox = std::make_unique<OutboxAnalyticsClient>(
        config.localAnalytics, *transport, config.dataFolder / OutboxAnalyticsClient::kFileName,
        [this] { return games->BearerToken(); }, OutboxAnalyticsClient::Limits{});
    clients.analytics = outbox.get();
  }
}

// The members go in reverse order: the transport's worker stops before the queue it
// posts to, and what is still queued is dropped unrun with the queue.
GameServices::~GameServices() = default;

std::size_t GameServices::Drain() {
  // Answers run before the pump, so whatever they change is already in place when the outbox
  // sends. The count returned is the queue's alone.
  const std::size_t ran = queue->Drain();
  if (outbox) outbox->Pump();
  return ran;
}

bool GameServices::WaitUntilAnswered(std::chrono::milliseconds limit) {
  return transport->WaitUntilAnswered(limit);
}

std::string GameServices::NameForNewPlayer() {
  if (config.settings) {
    // A chosen name is used only in its cleaned form. One that is refused is logged and falls
    // through to a generated name, so registration still gets a name.
    if (auto chosen = config.settings->GetString(kDisplayNameSetting)) {
      std::string reason;
      if (auto clean = server::CleanDisplayName(*chosen, reason)) return *clean;
      spdlog::warn("The display name setting cannot be used ({}); a generated name is used instead", reason);
    }
  }
  // Mixed with a constant, so the name's draw is not the first draw of the game's own
  // generator on the same seed.
  const std::uint32_t draw = config.nameSeed
                                 ? engine::Random(*config.nameSeed ^ 0x6e616d65'73656564ull).NextU32()
                                 : std::random_device{}();
  std::string name = GenerateDisplayName(animals, draw);
  return name;
}

}  // namespace app
