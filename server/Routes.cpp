/*
 * Finds the table entry for a request's method and path. FindRoute walks the constant table, and
 * Fits compares pattern and path one segment at a time, with NextSegment moving a position through
 * both. A match holds a pointer and views into the table, good for the program's life, but its
 * param is a view of the caller's path and must not outlive it.
 */
#include "server/Routes.h"

#include <array>

namespace server {
namespace {

// The trailing flags are positional: writes, fromMemory, largeBody. The scores row's true, false,
// true thus means a write with a large body.
constexpr Route kRoutes[] = {
    {"GET", "/healthz", Access::kAnyone, Health},
    {"GET", "/metrics", Access::kAnyone, MetricsText},
    {"GET", "/admin", Access::kAnyone, OperatorPage},
    {"POST", "/v1/players", Access::kAnyone, CreatePlayer, true},
    {"GET", "/v1/players/me", Access::kPlayer, GetMe},
    {"PATCH", "/v1/players/me", Access::kPlayer, PatchMe, true},
    {"POST", "/v1/profiles", Access::kPlayer, Profiles},
    {"POST", "/v1/boards/{board}/scores", Access::kPlayer, SubmitScore, true, false, true},
    {"GET", "/v1/boards/{board}/top", Access::kAnyone, TopPage, false, true},
    {"GET", "/v1/boards/{board}/around-me", Access::kPlayer, AroundMePage, false, true},
    {"GET", "/v1/config", Access::kAnyone, GetConfig},
    {"POST", "/v1/events", Access::kPlayerOrNobody, AddEvents, true},
    {"GET", "/v1/admin/config", Access::kAdmin, AdminGetConfig},
    {"PUT", "/v1/admin/config", Access::kAdmin, AdminPutConfig, true},
    {"GET", "/v1/admin/players", Access::kAdmin, AdminFindPlayers},
    {"DELETE", "/v1/admin/players/{id}/scores", Access::kAdmin, AdminRemoveScores, true},
    {"GET", "/v1/admin/players/{id}/replay", Access::kAdmin, AdminBestReplay},
    {"GET", "/v1/admin/players/{id}/replay/file", Access::kAdmin, AdminReplayFile},
    {"POST", "/v1/admin/players/{id}/replay/play", Access::kAdmin, AdminPlayReplay},
    {"GET", "/v1/admin/events", Access::kAdmin, AdminCountEvents},
};

// The next segment of a path after position at (a '/'), moving at past it.
std::string_view NextSegment(std::string_view path, std::size_t& at) {
  // With "/v1/top" and at 0 this yields "v1" and leaves at on 3, the next slash.
  const std::size_t start = at + 1;
  const std::size_t end = path.find('/', start);
  at = end == std::string_view::npos ? path.size() : end;
  return path.substr(start, at - start);
}

// Whether path fits pattern segment by segment; param gets the braced segment's text.
bool Fits(std::string_view pattern, std::string_view path, std::string_view& param) {
  if (path.empty() || path[0] != '/') return false;
  std::size_t p = 0, q = 0;
  while (p < pattern.size() && q < path.size()) {
    const std::string_view want = NextSegment(pattern, p);
    const std::string_view got = NextSegment(path, q);
    if (want.size() > 1 && want.front() == '{' && want.back() == '}') {
      param = got;
    } else if (want != got) {
      return false;
    }
  }
  // Both must be used up: "/healthz/" has an empty segment left over and does not fit "/healthz".
  return p == pattern.size() && q == path.size();
}

}  // namespace

std::span<const Route> Routes() { return kRoutes; }

RouteMatch FindRoute(std::string_view method, std::string_view path) {
  RouteMatch match{.status = 404};
  for (const Route& route : kRoutes) {
    std::string_view param;
    if (!Fits(route.pattern, path, param)) continue;
    if (route.method == method) return RouteMatch{&route, 0, route.pattern, param};
    // Keeps looking, since a later row may have the method: PATCH /v1/players/me first notes 405
    // at the GET row, then returns from its own.
    match = RouteMatch{nullptr, 405, route.pattern, param};
  }
  return match;
}

}  // namespace server
