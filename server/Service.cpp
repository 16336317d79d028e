#include "server/Service.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string_view>

#include "server/AdminPage.h"
#include "server/DisplayName.h"
#include "server/EventDays.h"
#include "server/RemoteConfig.h"
#include "server/Tokens.h"

namespace server {
namespace {

using nlohmann::json;

constexpr std::size_t kTokenCacheLimit = 200000;
constexpr std::size_t kNameCacheLimit = 200000;
constexpr int kMaxPage = 100;
constexpr std::size_t kMaxEventsPerBatch = 500;
constexpr std::size_t kMaxEventText = 256;
constexpr std::int64_t kMaxValue = 2147483647;
// Events dated from 2000 to 2999: anything else is a clock or a client gone wrong.
constexpr std::int64_t kEarliestEvent = 946684800;
constexpr std::int64_t kLatestEvent = 32503680000;

std::string Dump(const json& body) { return body.dump(-1, ' ', false, json::error_handler_t::replace); }

ApiResponse Json(int status, const json& body) { return ApiResponse{status, Dump(body)}; }
ApiResponse Error(int status, const std::string& message) { return Json(status, json{{"error", message}}); }

// 429 with the seconds to wait before the next request is let through.
ApiResponse TooManyRequests(const std::string& message, int wait) {
  ApiResponse response = Error(429, message);
  response.headers.emplace_back("Retry-After", std::to_string(wait));
  return response;
}

// The token of an "Authorization: Bearer TOKEN" header, or nothing for any other header.
std::optional<std::string> BearerToken(const ApiRequest& request) {
  static constexpr std::string_view kBearer = "Bearer ";
  if (request.authorization.rfind(kBearer, 0) != 0) return std::nullopt;
  return request.authorization.substr(kBearer.size());
}

std::vector<std::string> Segments(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 1;
  if (path.empty() || path[0] != '/') return parts;
  while (start <= path.size()) {
    const auto end = path.find('/', start);
    parts.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// A whole number from text within [low, high], or nothing.
std::optional<std::int64_t> ParseNumber(const std::string& text, std::int64_t low, std::int64_t high) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// The query parameter as a number in [low, high], fallback when absent; nothing when invalid.
std::optional<std::int64_t> QueryNumber(const ApiRequest& request, const std::string& name,
                                        std::int64_t fallback, std::int64_t low, std::int64_t high) {
  const auto it = request.query.find(name);
  if (it == request.query.end()) return fallback;
  return ParseNumber(it->second, low, high);
}

// The body as a JSON object, or the error to answer.
std::optional<json> ParseObject(const ApiRequest& request, ApiResponse& error) {
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded()) {
    error = Error(400, "the body is not valid JSON (UTF-8)");
    return std::nullopt;
  }
  if (!body.is_object()) {
    error = Error(400, "the body must be a JSON object");
    return std::nullopt;
  }
  return body;
}

// The body's display name, cleaned (trimmed and checked), or the error to answer.
std::optional<std::string> ReadDisplayName(const ApiRequest& request, ApiResponse& error) {
  const auto body = ParseObject(request, error);
  if (!body) return std::nullopt;
  const auto name = body->find("display_name");
  if (name == body->end() || !name->is_string()) {
    error = Error(400, "display_name (a text) is required");
    return std::nullopt;
  }
  std::string reason;
  auto clean = CleanDisplayName(name->get<std::string>(), reason);
  if (!clean) error = Error(422, reason);
  return clean;
}

std::string ETagOf(const std::string& body) { return "\"" + HashToken(body).substr(0, 32) + "\""; }

std::int64_t UnixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

json EntryJson(const RankedEntry& entry, const std::unordered_map<std::string, std::string>& names) {
  const auto name = names.find(entry.playerId);
  return json{{"player_id", entry.playerId},
              {"display_name", name != names.end() ? name->second : std::string()},
              {"value", entry.value},
              {"rank", entry.rank}};
}

}  // namespace

Service::Service(Store& store, ServiceOptions options)
    : store_(store),
      options_(std::move(options)),
      boards_(store, options_.syncInterval),
      perToken_(options_.ratePerToken, options_.burstPerToken),
      perAddress_(options_.ratePerAddress, options_.burstPerAddress),
      registrations_(options_.registrationsPerAddress, options_.registrationBurst) {
  boards_.Load();
  if (store_.LoadConfig().empty()) store_.SaveConfig(CompleteConfig(options_.initialConfig));
}

ApiResponse Service::Handle(const ApiRequest& request) {
  const auto started = request.arrived == std::chrono::steady_clock::time_point{}
                           ? std::chrono::steady_clock::now()
                           : request.arrived;
  std::string route = "unknown";
  ApiResponse response;
  try {
    response = Route(request, route);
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

ApiResponse Service::Route(const ApiRequest& request, std::string& route) {
  if (const int wait = perAddress_.Take(request.remoteAddress)) {
    route = "rate_limited";
    return TooManyRequests("too many requests from this address", wait);
  }
  if (request.body.size() > kMaxBodyBytes) {
    route = "too_large";
    return Error(413, "the body is larger than 64 KiB");
  }
  const auto parts = Segments(request.path);
  const auto& m = request.method;
  const auto n = parts.size();
  auto wrongMethod = [&] { return Error(405, "method not allowed here"); };

  if (n == 1 && parts[0] == "healthz") {
    route = "/healthz";
    return m == "GET" ? Health() : wrongMethod();
  }
  if (n == 1 && parts[0] == "metrics") {
    route = "/metrics";
    if (m != "GET") return wrongMethod();
    return ApiResponse{200, metrics_.Text(), "text/plain; version=0.0.4"};
  }
  if (n == 1 && parts[0] == "admin") {
    route = "/admin";
    if (m != "GET") return wrongMethod();
    // The page holds no data: its script asks the admin interface with the token the operator types.
    return ApiResponse{200, std::string(AdminPageHtml()), "text/html; charset=utf-8", AdminPageHeaders()};
  }
  if (n < 2 || parts[0] != "v1") return Error(404, "no such resource");

  ApiResponse error;
  if (n == 2 && parts[1] == "players") {
    route = "/v1/players";
    return m == "POST" ? CreatePlayer(request) : wrongMethod();
  }
  if (n == 3 && parts[1] == "players" && parts[2] == "me") {
    route = "/v1/players/me";
    if (m != "GET" && m != "PATCH") return wrongMethod();
    const auto caller = Authenticate(request, error);
    if (!caller) return error;
    return m == "GET" ? GetMe(*caller) : PatchMe(request, *caller);
  }
  if (n == 4 && parts[1] == "boards") {
    const std::string& board = parts[2];
    const std::string& what = parts[3];
    if (what != "scores" && what != "top" && what != "around-me") return Error(404, "no such resource");
    route = "/v1/boards/{board}/" + what;
    if (m != (what == "scores" ? "POST" : "GET")) return wrongMethod();
    if (what == "top") {
      if (!Leaderboards::IsBoard(board)) return Error(404, "no such board: use best_score or max_area");
      return BoardPage(request, board, nullptr);
    }
    const auto caller = Authenticate(request, error);
    if (!caller) return error;
    if (!Leaderboards::IsBoard(board)) return Error(404, "no such board: use best_score or max_area");
    return what == "scores" ? SubmitScore(request, *caller, board) : BoardPage(request, board, &*caller);
  }
  if (n == 2 && parts[1] == "profiles") {
    route = "/v1/profiles";
    if (m != "POST") return wrongMethod();
    if (!Authenticate(request, error)) return error;
    return Profiles(request);
  }
  if (n == 2 && parts[1] == "config") {
    route = "/v1/config";
    return m == "GET" ? GetConfig(request) : wrongMethod();
  }
  if (n == 2 && parts[1] == "events") {
    route = "/v1/events";
    if (m != "POST") return wrongMethod();
    const auto caller = Authenticate(request, error);
    if (!caller) return error;
    return AddEvents(request, *caller);
  }
  if (n >= 3 && parts[1] == "admin") {
    if (n == 3 && parts[2] == "config") {
      route = "/v1/admin/config";
      if (m != "PUT" && m != "GET") return wrongMethod();
      if (!AuthenticateAdmin(request, error)) return error;
      return m == "PUT" ? PutConfig(request) : GetConfig(ApiRequest{});
    }
    if (n == 3 && parts[2] == "players") {
      route = "/v1/admin/players";
      if (m != "GET") return wrongMethod();
      if (!AuthenticateAdmin(request, error)) return error;
      return FindPlayersForAdmin(request);
    }
    if (n == 5 && parts[2] == "players" && parts[4] == "scores") {
      route = "/v1/admin/players/{id}/scores";
      if (m != "DELETE") return wrongMethod();
      if (!AuthenticateAdmin(request, error)) return error;
      return RemovePlayerScores(parts[3]);
    }
    if (n == 3 && parts[2] == "events") {
      route = "/v1/admin/events";
      if (m != "GET") return wrongMethod();
      if (!AuthenticateAdmin(request, error)) return error;
      return CountEvents(request);
    }
  }
  return Error(404, "no such resource");
}

std::optional<Service::Caller> Service::Authenticate(const ApiRequest& request, ApiResponse& error) {
  const auto token = BearerToken(request);
  if (!token) {
    error = Error(401, "a bearer token is required (Authorization: Bearer TOKEN)");
    return std::nullopt;
  }
  const bool wellFormed = token->size() == 64 && std::all_of(token->begin(), token->end(), [](char c) {
                            return std::isxdigit(static_cast<unsigned char>(c));
                          });
  if (!wellFormed) {
    error = Error(401, "unknown token");
    return std::nullopt;
  }
  Caller caller{{}, HashToken(*token)};
  {
    std::lock_guard lock(tokenCacheMutex_);
    const auto it = playerOfTokenHash_.find(caller.tokenHash);
    if (it != playerOfTokenHash_.end()) caller.player.id = it->second;
  }
  if (caller.player.id.empty()) {
    const auto player = store_.FindPlayerByTokenHash(caller.tokenHash);
    if (!player) {
      error = Error(401, "unknown token");
      return std::nullopt;
    }
    caller.player = *player;
    std::lock_guard lock(tokenCacheMutex_);
    if (playerOfTokenHash_.size() >= kTokenCacheLimit) playerOfTokenHash_.clear();
    playerOfTokenHash_.emplace(caller.tokenHash, player->id);
  }
  if (const int wait = perToken_.Take(caller.tokenHash)) {
    error = TooManyRequests("too many requests with this token", wait);
    return std::nullopt;
  }
  return caller;
}

bool Service::AuthenticateAdmin(const ApiRequest& request, ApiResponse& error) {
  if (options_.adminToken.empty()) {
    error = Error(403, "the operator's interface is closed: start the server with --admin-token-file");
    return false;
  }
  const auto token = BearerToken(request);
  if (!token) {
    error = Error(401, "the admin token is required (Authorization: Bearer TOKEN)");
    return false;
  }
  // Hashes of equal length compared in constant time: the token's length leaks nothing either.
  if (!SameSecret(HashToken(*token), HashToken(options_.adminToken))) {
    error = Error(403, "wrong admin token");
    return false;
  }
  return true;
}

ApiResponse Service::CreatePlayer(const ApiRequest& request) {
  if (const int wait = registrations_.Take(request.remoteAddress)) {
    return TooManyRequests("too many new players from this address", wait);
  }
  ApiResponse error;
  const auto clean = ReadDisplayName(request, error);
  if (!clean) return error;
  const std::string token = NewToken();
  const PlayerRecord player{NewPlayerId(), *clean};
  store_.CreatePlayer(player, HashToken(token), UnixNow());
  return Json(201, json{{"player_id", player.id}, {"display_name", player.displayName}, {"token", token}});
}

ApiResponse Service::GetMe(const Caller& caller) {
  const auto found = store_.FindPlayers({caller.player.id});
  if (found.empty()) return Error(401, "unknown token");
  return Json(200, json{{"player_id", found[0].id}, {"display_name", found[0].displayName}});
}

ApiResponse Service::PatchMe(const ApiRequest& request, const Caller& caller) {
  ApiResponse error;
  const auto clean = ReadDisplayName(request, error);
  if (!clean) return error;
  if (!store_.RenamePlayer(caller.player.id, *clean)) return Error(401, "unknown token");
  {
    std::lock_guard lock(nameCacheMutex_);
    nameOfPlayer_.erase(caller.player.id);  // this instance's pages show the new name at once
  }
  return Json(200, json{{"player_id", caller.player.id}, {"display_name", *clean}});
}

ApiResponse Service::SubmitScore(const ApiRequest& request, const Caller& caller, const std::string& board) {
  ApiResponse error;
  const auto body = ParseObject(request, error);
  if (!body) return error;
  const auto value = body->find("value");
  if (value == body->end() || !value->is_number()) return Error(400, "value (a number) is required");
  const bool inRange = (value->is_number_unsigned() && value->get<std::uint64_t>() <= kMaxValue) ||
                       (value->is_number_integer() && !value->is_number_unsigned() &&
                        value->get<std::int64_t>() >= 0 && value->get<std::int64_t>() <= kMaxValue);
  if (!inRange) return Error(422, "value must be a whole number from 0 to 2147483647");
  const auto entry = boards_.Submit(board, caller.player.id, value->get<std::int64_t>());
  return Json(200, json{{"value", entry.value}, {"rank", entry.rank}});
}

std::unordered_map<std::string, std::string> Service::NamesOf(const std::vector<RankedEntry>& entries) {
  std::unordered_map<std::string, std::string> names;
  std::vector<std::string> missing;
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(nameCacheMutex_);
    for (const auto& e : entries) {
      const auto it = nameOfPlayer_.find(e.playerId);
      if (it != nameOfPlayer_.end() && it->second.expires > now) {
        names.emplace(e.playerId, it->second.name);
      } else {
        missing.push_back(e.playerId);
      }
    }
  }
  if (missing.empty()) return names;
  auto found = store_.FindPlayers(missing);
  std::lock_guard lock(nameCacheMutex_);
  if (nameOfPlayer_.size() + found.size() > kNameCacheLimit) nameOfPlayer_.clear();
  for (auto& p : found) {
    if (options_.nameCacheTtl.count() > 0)
      nameOfPlayer_[p.id] = CachedName{p.displayName, now + options_.nameCacheTtl};
    names.emplace(std::move(p.id), std::move(p.displayName));
  }
  return names;
}

ApiResponse Service::BoardPage(const ApiRequest& request, const std::string& board, const Caller* caller) {
  const auto limit = QueryNumber(request, "limit", 10, 1, kMaxPage);
  if (!limit) return Error(400, "limit must be a whole number from 1 to 100");
  const auto entries = caller ? boards_.AroundPlayer(board, caller->player.id, static_cast<int>(*limit))
                              : boards_.Top(board, static_cast<int>(*limit));
  const auto names = NamesOf(entries);
  json list = json::array();
  for (const auto& e : entries) list.push_back(EntryJson(e, names));
  return Json(200, json{{"entries", std::move(list)}, {"total", boards_.Total(board)}});
}

ApiResponse Service::Profiles(const ApiRequest& request) {
  ApiResponse error;
  const auto body = ParseObject(request, error);
  if (!body) return error;
  const auto ids = body->find("player_ids");
  if (ids == body->end() || !ids->is_array()) return Error(400, "player_ids (a list of texts) is required");
  if (ids->size() > static_cast<std::size_t>(kMaxPage)) return Error(422, "at most 100 player_ids at a time");
  std::vector<std::string> wanted;
  for (const auto& id : *ids) {
    if (!id.is_string()) return Error(400, "player_ids must hold texts");
    wanted.push_back(id.get<std::string>());
  }
  std::unordered_map<std::string, std::string> names;
  if (!wanted.empty()) {
    for (auto& p : store_.FindPlayers(wanted)) names.emplace(std::move(p.id), std::move(p.displayName));
  }
  json profiles = json::array();
  for (const auto& id : wanted) {
    const auto it = names.find(id);
    if (it == names.end()) continue;
    profiles.push_back(json{{"player_id", id}, {"display_name", it->second}});
    names.erase(it);  // each player once, where first asked for
  }
  return Json(200, json{{"profiles", std::move(profiles)}});
}

ApiResponse Service::GetConfig(const ApiRequest& request) {
  const auto config = CompleteConfig(store_.LoadConfig());
  const std::string body = Dump(json(config));
  const std::string etag = ETagOf(body);
  ApiResponse response{200, body};
  if (!request.ifNoneMatch.empty() && request.ifNoneMatch == etag) response = ApiResponse{304, ""};
  response.headers.emplace_back("ETag", etag);
  return response;
}

ApiResponse Service::PutConfig(const ApiRequest& request) {
  ApiResponse error;
  const auto body = ParseObject(request, error);
  if (!body) return error;
  std::map<std::string, std::string> config;
  for (const auto& [key, value] : body->items()) {
    if (!IsRemoteConfigKey(key)) return Error(422, "unknown configuration key \"" + key + "\"");
    if (!value.is_string()) return Error(400, "the value of \"" + key + "\" must be a text");
    if (value.get_ref<const std::string&>().size() > kMaxConfigValueBytes) {
      return Error(422, "the value of \"" + key + "\" is longer than 4096 bytes");
    }
    config[key] = value.get<std::string>();
  }
  store_.SaveConfig(CompleteConfig(config));
  return GetConfig(ApiRequest{});
}

ApiResponse Service::AddEvents(const ApiRequest& request, const Caller& caller) {
  ApiResponse error;
  const auto body = ParseObject(request, error);
  if (!body) return error;
  const auto events = body->find("events");
  if (events == body->end() || !events->is_array()) return Error(400, "events (a list) is required");
  if (events->size() > kMaxEventsPerBatch) return Error(422, "at most 500 events in one batch");
  std::vector<EventRecord> records;
  records.reserve(events->size());
  for (const auto& e : *events) {
    if (!e.is_object()) return Error(400, "each event must be an object with t, name, key and value");
    EventRecord record;
    const auto t = e.find("t");
    if (t == e.end() || !t->is_number_integer())
      return Error(400, "each event needs t, whole seconds since 1970");
    record.t = t->get<std::int64_t>();
    if (t->is_number_unsigned() && t->get<std::uint64_t>() > static_cast<std::uint64_t>(kLatestEvent)) {
      record.t = kLatestEvent + 1;
    }
    if (record.t < kEarliestEvent || record.t > kLatestEvent)
      return Error(422, "an event's t is not a time from 2000 to 2999");
    for (auto [field, target] :
         {std::pair{"name", &record.name}, {"key", &record.key}, {"value", &record.value}}) {
      const auto text = e.find(field);
      if (text == e.end() || !text->is_string())
        return Error(400, std::string("each event needs ") + field + " (a text)");
      *target = text->get<std::string>();
      if (target->size() > kMaxEventText)
        return Error(422, std::string("an event's ") + field + " is longer than 256 bytes");
    }
    if (record.name.empty()) return Error(422, "an event's name must not be empty");
    records.push_back(std::move(record));
  }
  if (!records.empty()) store_.AddEvents(caller.player.id, records);
  return Json(202, json{{"accepted", records.size()}});
}

ApiResponse Service::FindPlayersForAdmin(const ApiRequest& request) {
  const auto it = request.query.find("query");
  if (it == request.query.end() || it->second.empty() || it->second.size() > 64 || !IsValidUtf8(it->second)) {
    return Error(400, "query (1 to 64 characters of a name or a player id) is required");
  }
  json players = json::array();
  for (const auto& p : store_.SearchPlayers(it->second, 20)) {
    json standings = json::object();
    for (const char* board : kBoardNames) {
      const auto entry = boards_.Find(board, p.id);
      standings[board] = entry ? json{{"value", entry->value}, {"rank", entry->rank}} : json(nullptr);
    }
    players.push_back(
        json{{"player_id", p.id}, {"display_name", p.displayName}, {"boards", std::move(standings)}});
  }
  return Json(200, json{{"players", std::move(players)}});
}

ApiResponse Service::RemovePlayerScores(const std::string& playerId) {
  return Json(200, json{{"player_id", playerId}, {"removed", boards_.RemovePlayer(playerId)}});
}

ApiResponse Service::CountEvents(const ApiRequest& request) {
  const auto days = QueryNumber(request, "days", 14, 1, 366);
  if (!days) return Error(400, "days must be a whole number from 1 to 366");
  json counts = json::array();
  for (const auto& c : store_.CountEvents(DayOf(UnixNow() - (*days - 1) * 86400))) {
    counts.push_back(json{{"day", c.day}, {"name", c.name}, {"count", c.count}});
  }
  return Json(200, json{{"counts", std::move(counts)}});
}

ApiResponse Service::Health() {
  store_.Ping();
  return Json(200, json{{"status", "ok"}, {"schema_version", kSchemaVersion}});
}

}  // namespace server
