/*
 * Takes a request through its checks to a handler and turns failures into answers. Handle wraps
 * Dispatch, which charges the address, checks size and text, finds the route, settles who calls
 * and then runs the handler; exceptions that escape become 503 or 500, and the outcome is recorded
 * in the metrics. HandleFromMemory is a gate before Handle that lets through reads needing no
 * store. The calling threads share the parts, and writesFailing_ carries a full disk from one
 * request to later ones.
 */
#include "server/Service.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>

#include "server/Api.h"
#include "server/RemoteConfig.h"
#include "server/Routes.h"
#include "server/TextRules.h"
#include "server/Tokens.h"

namespace server {
namespace {

// The token of an "Authorization: Bearer TOKEN" header, or nothing for any other header.
std::optional<std::string_view> BearerToken(const ApiRequest& request) {
  static constexpr std::string_view kBearer = "Bearer ";
  const std::string_view header = request.authorization;
  if (!header.starts_with(kBearer)) return std::nullopt;
  return header.substr(kBearer.size());
}

}  // namespace

// The limiters read options_, not the moved-from parameter, so options_ must stay declared before
// them. With a syncInterval of 0 no follower is made, and boards_ is told so.
Service::Service(Store& store, ServiceOptions options)
    : store_(store),
      options_(std::move(options)),
      boards_(store, options_.syncInterval.count() == 0),
      players_(store),
      perToken_(options_.ratePerToken, options_.burstPerToken),
      perAddress_(options_.ratePerAddress, options_.burstPerAddress),
      registrations_(options_.registrationsPerAddress, options_.registrationBurst),
      anonymousEvents_(options_.anonymousEventsPerAddress, options_.anonymousEventBurst),
      playerEventQuota_(options_.eventsPerPlayerPerDay, options_.eventsKept),
      addressEventQuota_(options_.eventsPerAddressPerDay, 0) {
  boards_.Load();
  try {
    store_.SaveConfigIfNone(CompleteConfig(options_.initialConfig));
  } catch (const StoreFull& e) {
    // Start all the same: reads are served, the defaults stand until there is space.
    spdlog::warn("cannot store the starting configuration: {}", e.what());
    writesFailing_ = true;
  }
  if (options_.syncInterval.count() > 0)
    follower_ = std::make_unique<Follower>(options_.syncInterval, [this] { boards_.CatchUp(); });
}

std::size_t MaxBodyBytes(std::string_view method, std::string_view path) {
  const RouteMatch match = FindRoute(method, path);
  return match.route && match.route->largeBody ? kMaxUploadBodyBytes : kMaxBodyBytes;
}

ApiResponse Service::Handle(const ApiRequest& request) {
  const auto started = request.arrived == std::chrono::steady_clock::time_point{}
                           ? std::chrono::steady_clock::now()
                           : request.arrived;
  // Dispatch fills this by reference, so the name survives when it throws. It is a fixed word or a
  // pattern, not the caller's path; a 404 stays "unknown".
  std::string_view route = "unknown";
  ApiResponse response;
  try {
    response = Dispatch(request, route);
  } catch (const StoreFull& e) {
    spdlog::warn("{} {}: no space to write: {}", request.method, route, e.what());
    writesFailing_ = true;
    response = Error(503, "the service cannot store anything just now; try again later");
    response.headers.emplace_back("Retry-After", "30");
  } catch (const StoreUnavailable& e) {
    spdlog::warn("{} {}: database unavailable: {}", request.method, route, e.what());
    response = Error(503, "the database is unavailable; try again shortly");
    response.headers.emplace_back("Retry-After", "1");
  } catch (const std::exception& e) {
    // Never the request's body or headers: they may hold a token.
    spdlog::error("{} {}: {}", request.method, route, e.what());
    response = Error(500, "internal error");
  }
  metrics_.Record(route, response.status,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  return response;
}

std::optional<ApiResponse> Service::HandleFromMemory(const ApiRequest& request) {
  // With every read following the store (one instance in tests), no read is memory alone.
  if (options_.syncInterval.count() == 0 || request.method != "GET") return std::nullopt;
  // The gate itself charges no limiter; Handle repeats the look-ups and charges the request once.
  const RouteMatch match = FindRoute(request.method, request.path);
  if (match.status != 0 || !match.route->fromMemory) return std::nullopt;
  if (match.route->access == Access::kPlayer) {
    const auto token = BearerToken(request);
    if (!token || !players_.Remembers(HashToken(*token))) return std::nullopt;
  }
  return Handle(request);
}

ApiResponse Service::Dispatch(const ApiRequest& request, std::string_view& route) {
  // Take gives 0 when the request may pass, otherwise the wait to tell the caller. It comes first,
  // so requests refused below count against the address too.
  if (const int wait = perAddress_.Take(request.remoteAddress)) {
    route = "rate_limited";
    return TooManyRequests("too many requests from this address", wait);
  }
  if (request.body.size() > MaxBodyBytes(request.method, request.path)) {
    // A 2 MiB body is told 1 MiB even on a small route; 100 KiB sent to /v1/events is told 64 KiB.
    // An upload route gets here only above 1 MiB, so it does not see the smaller figure.
    route = "too_large";
    return Error(413, request.body.size() > kMaxUploadBodyBytes ? "the body is larger than 1 MiB"
                                                                : "the body is larger than 64 KiB");
  }
  if (HasForbiddenControl(request.path) ||
      std::any_of(request.query.begin(), request.query.end(), [](const auto& parameter) {
        return HasForbiddenControl(parameter.first) || HasForbiddenControl(parameter.second);
      })) {
    route = "bad_text";
    return Error(400, "the path and query must not contain NUL or control characters");
  }
  const RouteMatch match = FindRoute(request.method, request.path);
  if (match.status == 404) return Error(404, "no such resource");
  // Set before the 405 answer, so that a wrong method is counted under the path's pattern.
  route = match.pattern;
  if (match.status == 405) return Error(405, "method not allowed here");

  ServiceParts parts{store_,         options_,         boards_,           players_,           metrics_,
                     registrations_, anonymousEvents_, playerEventQuota_, addressEventQuota_, writesFailing_};
  Caller caller;
  Call call{request, nullptr, match.param};
  switch (match.route->access) {
    case Access::kAnyone:
      break;
    case Access::kPlayerOrNobody:
      // No header leaves call.caller null, so the handler sees nobody; a header, even a malformed
      // one, must pass the player's check.
      if (request.authorization.empty()) break;
      [[fallthrough]];
    case Access::kPlayer: {
      const auto token = BearerToken(request);
      if (!token) return Error(401, "a bearer token is required (Authorization: Bearer TOKEN)");
      // A token is 64 hex digits; anything else is refused before the hash and the look-up.
      const bool wellFormed = token->size() == 64 && std::all_of(token->begin(), token->end(), [](char c) {
                                return std::isxdigit(static_cast<unsigned char>(c));
                              });
      if (!wellFormed) return Error(401, "unknown token");
      caller.tokenHash = HashToken(*token);
      auto player = players_.PlayerOfToken(caller.tokenHash);
      if (!player) return Error(401, "unknown token");
      caller.playerId = std::move(*player);
      // Charged after the look-up and by hash, so unknown tokens take no entry in this limiter.
      if (const int wait = perToken_.Take(caller.tokenHash))
        return TooManyRequests("too many requests with this token", wait);
      call.caller = &caller;
      break;
    }
    case Access::kAdmin: {
      // Must come before the comparison: "Bearer " with nothing behind it yields an empty token,
      // whose hash would equal that of an empty adminToken.
      if (options_.adminToken.empty())
        return Error(403, "the operator's interface is closed: start the server with --admin-token-file");
      const auto token = BearerToken(request);
      if (!token) return Error(401, "the admin token is required (Authorization: Bearer TOKEN)");
      // Hashes of equal length compared in constant time: the token's length leaks nothing either.
      if (!SameSecret(HashToken(*token), HashToken(options_.adminToken)))
        return Error(403, "wrong admin token");
      break;
    }
  }
  ApiResponse response = match.route->handler(parts, call);
  // A write that went through shows there is space again; a refused one (400 or 422, say) shows
  // nothing and leaves the flag.
  if (match.route->writes && response.status < 300) writesFailing_ = false;
  return response;
}

}  // namespace server
