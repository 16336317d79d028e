#pragma once
// The interface's routes in one table: method, path pattern, who may call, handler.
// A pattern's segment in braces ({board}, {id}) matches any one segment and is handed to
// the handler; the pattern is also the route's name in the metrics and the log, so the
// number of series stays fixed whatever callers send.

#include <span>
#include <string_view>

#include "server/Api.h"

namespace server {

enum class Access {
  kAnyone,  // no token
  kPlayer,  // a player's bearer token (401 without a known one)
  // a player's bearer token or none at all (a token given must be known, else 401)
  kPlayerOrNobody,
  kAdmin,  // the operator's token (403 when it is wrong or the interface is closed)
};

struct Route {
  std::string_view method;
  std::string_view pattern;
  Access access;
  Handler handler;
  bool writes = false;  // a success means the store took a write
  // Answered from memory alone (the rank index, with its names) once the caller's token
  // is known: the listener may answer it on its own thread, without a trip to the pool.
  bool fromMemory = false;
  // The body carries a run's replay: up to kMaxUploadBodyBytes instead of kMaxBodyBytes.
  bool largeBody = false;
};

[[nodiscard]] std::span<const Route> Routes();

// The route a request's method and path name. A path no route has is 404; a path some
// route has with another method is 405 (pattern then names that path's route).
struct RouteMatch {
  const Route* route = nullptr;
  int status = 0;  // 0 when route was found, else 404 or 405
  std::string_view pattern;
  std::string_view param;
};
[[nodiscard]] RouteMatch FindRoute(std::string_view method, std::string_view path);

}  // namespace server
