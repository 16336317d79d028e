#pragma once
// The service's interface, version 1, independent of the HTTP library: HttpServer turns
// each HTTP request into an ApiRequest and writes back the ApiResponse, and the tests and
// the fuzz target call Handle directly. Bodies are JSON; every error is
// {"error": "..."} with its status (400 malformed, 401 no or unknown token, 403 not
// allowed, 404 no such thing, 413 too large, 422 well-formed but refused, 429 too many
// requests, 503 database unavailable).
// Thread-safe: the worker pool calls Handle from many threads at once.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/EventQuota.h"
#include "server/Follower.h"
#include "server/Leaderboards.h"
#include "server/Metrics.h"
#include "server/PlayerCache.h"
#include "server/RateLimiter.h"
#include "server/ReplayChecker.h"
#include "server/Store.h"

namespace server {

struct ApiRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // without the query
  std::multimap<std::string, std::string> query;
  std::string authorization;  // the Authorization header
  std::string ifNoneMatch;    // the If-None-Match header
  std::string body;
  std::string remoteAddress;
  // When the request came in, if it waited before Handle (the latency metrics count from
  // here); left empty, from the call.
  std::chrono::steady_clock::time_point arrived{};
};

struct ApiResponse {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
};

struct ServiceOptions {
  std::chrono::milliseconds syncInterval{20};
  double ratePerToken = 20;  // requests per second; 0 switches the limit off
  double burstPerToken = 40;
  double ratePerAddress = 200;
  double burstPerAddress = 400;
  // New players per address: registering is the one request that needs no token, so it
  // is what a flood would use.
  double registrationsPerAddress = 1;
  double registrationBurst = 20;
  // Batches of analytics events sent without a token, per address.
  double anonymousEventsPerAddress = 1;
  double anonymousEventBurst = 20;
  // Analytics events a day (UTC), per player and, for events sent without a token, per
  // address; and how many the store keeps in all, the oldest days dropped first. 0: no limit.
  std::int64_t eventsPerPlayerPerDay = 5000;
  std::int64_t eventsPerAddressPerDay = 5000;
  std::int64_t eventsKept = 5000000;
  std::string adminToken;                            // empty: the operator's interface is closed
  std::map<std::string, std::string> initialConfig;  // stored when the store has none yet
  // Plays each upload's replay; a board takes the value the replay reaches and nothing
  // without one. Null: uploads are taken as claimed and need no replay (the game's
  // embedded service on the player's own machine, load runs).
  std::shared_ptr<ReplayVerifier> verifier;
  int replaysKept = 3;  // a player's best replays kept per board
};

// Largest request body accepted; an upload to a board carries its run's replay and may
// be larger.
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;
inline constexpr std::size_t kMaxUploadBodyBytes = 1024 * 1024;
// The largest body a request to this method and path may carry.
[[nodiscard]] std::size_t MaxBodyBytes(std::string_view method, std::string_view path);

class Service {
 public:
  // Reads the boards from the store and stores the initial configuration where none is.
  Service(Store& store, ServiceOptions options);

  ApiResponse Handle(const ApiRequest& request);
  // The answer, when the request needs nothing but memory (a board page, the caller's
  // token remembered): the HTTP layer answers such requests on the thread that read
  // them. Nothing, and nothing counted or charged, when it would need the store.
  [[nodiscard]] std::optional<ApiResponse> HandleFromMemory(const ApiRequest& request);

 private:
  // The answer and the route's name for the metrics.
  ApiResponse Dispatch(const ApiRequest& request, std::string_view& route);

  Store& store_;
  ServiceOptions options_;
  Leaderboards boards_;
  PlayerCache players_;
  Metrics metrics_;
  RateLimiter perToken_;
  RateLimiter perAddress_;
  RateLimiter registrations_;
  RateLimiter anonymousEvents_;
  EventQuota playerEventQuota_;
  EventQuota addressEventQuota_;
  // Set when a write failed for lack of space, cleared when one goes through again; the
  // health check says "degraded" meanwhile.
  std::atomic<bool> writesFailing_ = false;
  // Last: stopped before the parts it catches up.
  std::unique_ptr<Follower> follower_;
};

}  // namespace server
