// Players: registering, reading and renaming oneself, and other players' profiles.

#include "server/Api.h"
#include "server/DisplayName.h"
#include "server/Leaderboards.h"
#include "server/RateLimiter.h"
#include "server/Store.h"
#include "server/Tokens.h"

namespace server {
namespace {

using nlohmann::json;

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

}  // namespace

ApiResponse CreatePlayer(ServiceParts& parts, const Call& call) {
  if (const int wait = parts.registrations.Take(call.request.remoteAddress)) {
    return TooManyRequests("too many new players from this address", wait);
  }
  ApiResponse error;
  const auto clean = ReadDisplayName(call.request, error);
  if (!clean) return error;
  const std::string token = NewToken();
  const PlayerRecord player{NewPlayerId(), *clean};
  parts.store.CreatePlayer(player, HashToken(token), UnixNow());
  return Json(201, json{{"player_id", player.id}, {"display_name", player.displayName}, {"token", token}});
}

ApiResponse GetMe(ServiceParts& parts, const Call& call) {
  // A player on a board is answered from memory (a rename made on another instance
  // shows within the sync interval, as on the boards).
  if (auto name = parts.boards.NameOf(call.caller->playerId))
    return Json(200, json{{"player_id", call.caller->playerId}, {"display_name", std::move(*name)}});
  const auto found = parts.store.FindPlayers({call.caller->playerId});
  if (found.empty()) return Error(401, "unknown token");
  return Json(200, json{{"player_id", found[0].id}, {"display_name", found[0].displayName}});
}

ApiResponse PatchMe(ServiceParts& parts, const Call& call) {
  ApiResponse error;
  const auto clean = ReadDisplayName(call.request, error);
  if (!clean) return error;
  if (!parts.store.RenamePlayer(call.caller->playerId, *clean)) return Error(401, "unknown token");
  parts.boards.Rename(call.caller->playerId, *clean);  // this instance's pages show it at once
  return Json(200, json{{"player_id", call.caller->playerId}, {"display_name", *clean}});
}

ApiResponse Profiles(ServiceParts& parts, const Call& call) {
  ApiResponse error;
  const auto body = ParseObject(call.request, error);
  if (!body) return error;
  const auto ids = body->find("player_ids");
  if (ids == body->end() || !ids->is_array()) return Error(400, "player_ids (a list of texts) is required");
  if (ids->size() > static_cast<std::size_t>(kMaxPage)) return Error(422, "at most 100 player_ids at a time");
  std::vector<std::string> wanted;
  for (const auto& id : *ids) {
    if (!id.is_string()) return Error(400, "player_ids must hold texts");
    wanted.push_back(id.get<std::string>());
  }
  // Players on a board are answered from memory, the others in one query.
  std::unordered_map<std::string, std::string> names;
  std::vector<std::string> unknown;
  for (const auto& id : wanted) {
    if (auto name = parts.boards.NameOf(id)) {
      names.emplace(id, std::move(*name));
    } else {
      unknown.push_back(id);
    }
  }
  if (!unknown.empty()) {
    for (auto& p : parts.store.FindPlayers(unknown)) names.emplace(std::move(p.id), std::move(p.displayName));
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

}  // namespace server
