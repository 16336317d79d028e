#pragma once
// What the interface's handlers share: the service's parts they work on, the call a
// handler is given (the request, the caller the route's access named, the route's one
// variable segment), the shapes of answers and errors, and the handlers themselves, one
// file per resource (PlayersApi, BoardsApi, ConfigApi, EventsApi, AdminApi). Routes.cpp
// holds the table that ties them to methods and paths; Service runs it.

#include <atomic>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "server/Service.h"

namespace server {

class EventQuota;
class Leaderboards;
class Metrics;
class PlayerCache;
class RateLimiter;
class Store;

// The service's parts a handler may use, owned by the Service.
struct ServiceParts {
  Store& store;
  const ServiceOptions& options;
  Leaderboards& boards;
  PlayerCache& players;
  Metrics& metrics;
  RateLimiter& registrations;
  RateLimiter& anonymousEvents;      // batches of events without a token, per address
  EventQuota& playerEventQuota;      // events a day per player
  EventQuota& addressEventQuota;     // events a day per address, for those sent without a token
  std::atomic<bool>& writesFailing;  // a write failed for lack of space and none has gone through since
};

// The player a bearer token named.
struct Caller {
  std::string playerId;
  std::string tokenHash;
};

struct Call {
  const ApiRequest& request;
  const Caller* caller = nullptr;  // the player, on routes a player calls; else null
  std::string_view param;          // the route's {board} or {id}, when it has one
};

using Handler = ApiResponse (*)(ServiceParts& parts, const Call& call);

// Answers.
[[nodiscard]] std::string Dump(const nlohmann::json& body);
[[nodiscard]] ApiResponse Json(int status, const nlohmann::json& body);
[[nodiscard]] ApiResponse Error(int status, const std::string& message);
// 429 with the seconds to wait before the next request is let through.
[[nodiscard]] ApiResponse TooManyRequests(const std::string& message, int wait);
// 404 for a board other than best_score and max_area.
[[nodiscard]] ApiResponse NoSuchBoard();

// Appends text as a JSON string (quoted, escaped), for answers written without building
// a JSON tree (the board pages, which are most requests).
void AppendJsonString(std::string& out, std::string_view text);

// Reading requests.
// The body as a JSON object, or the error to answer.
[[nodiscard]] std::optional<nlohmann::json> ParseObject(const ApiRequest& request, ApiResponse& error);
// The query parameter as a number in [low, high], fallback when absent; nothing when invalid.
[[nodiscard]] std::optional<std::int64_t> QueryNumber(const ApiRequest& request, const std::string& name,
                                                      std::int64_t fallback, std::int64_t low,
                                                      std::int64_t high);
[[nodiscard]] std::int64_t UnixNow();

// Largest page of a board or of profiles.
inline constexpr int kMaxPage = 100;

// Players (PlayersApi.cpp).
ApiResponse CreatePlayer(ServiceParts& parts, const Call& call);
ApiResponse GetMe(ServiceParts& parts, const Call& call);
ApiResponse PatchMe(ServiceParts& parts, const Call& call);
ApiResponse Profiles(ServiceParts& parts, const Call& call);

// Boards (BoardsApi.cpp).
ApiResponse SubmitScore(ServiceParts& parts, const Call& call);
ApiResponse TopPage(ServiceParts& parts, const Call& call);
ApiResponse AroundMePage(ServiceParts& parts, const Call& call);

// The remote configuration (ConfigApi.cpp).
ApiResponse GetConfig(ServiceParts& parts, const Call& call);
// The configuration as served, 304 when ifNoneMatch is its ETag.
ApiResponse ConfigAnswer(ServiceParts& parts, const std::string& ifNoneMatch);

// Analytics (EventsApi.cpp).
ApiResponse AddEvents(ServiceParts& parts, const Call& call);

// The operator's interface and the service's own state (AdminApi.cpp).
ApiResponse AdminGetConfig(ServiceParts& parts, const Call& call);
ApiResponse AdminPutConfig(ServiceParts& parts, const Call& call);
ApiResponse AdminFindPlayers(ServiceParts& parts, const Call& call);
ApiResponse AdminRemoveScores(ServiceParts& parts, const Call& call);
// A player's best kept replay on ?board=: its summary, its file, and a new play of it.
ApiResponse AdminBestReplay(ServiceParts& parts, const Call& call);
ApiResponse AdminReplayFile(ServiceParts& parts, const Call& call);
ApiResponse AdminPlayReplay(ServiceParts& parts, const Call& call);
ApiResponse AdminCountEvents(ServiceParts& parts, const Call& call);
ApiResponse OperatorPage(ServiceParts& parts, const Call& call);
ApiResponse Health(ServiceParts& parts, const Call& call);
ApiResponse MetricsText(ServiceParts& parts, const Call& call);

}  // namespace server
