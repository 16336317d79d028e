// The operator's interface (the configuration, finding players, removing a cheater's
// entries, event counts), the operator's page, and the service's health and metrics.

#include "server/AdminPage.h"
#include "server/Api.h"
#include "server/EventDays.h"
#include "server/Leaderboards.h"
#include "server/Metrics.h"
#include "server/RemoteConfig.h"
#include "server/Store.h"
#include "server/TextRules.h"

namespace server {

using nlohmann::json;

ApiResponse AdminGetConfig(ServiceParts& parts, const Call&) { return ConfigAnswer(parts, ""); }

ApiResponse AdminPutConfig(ServiceParts& parts, const Call& call) {
  ApiResponse error;
  const auto body = ParseObject(call.request, error);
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
  parts.store.SaveConfig(CompleteConfig(config));
  return ConfigAnswer(parts, "");
}

ApiResponse AdminFindPlayers(ServiceParts& parts, const Call& call) {
  const auto it = call.request.query.find("query");
  if (it == call.request.query.end() || it->second.empty() || it->second.size() > 64 ||
      !IsValidUtf8(it->second)) {
    return Error(400, "query (1 to 64 characters of a name or a player id) is required");
  }
  json players = json::array();
  for (const auto& p : parts.store.SearchPlayers(it->second, 20)) {
    json standings = json::object();
    for (const char* board : kBoardNames) {
      const auto entry = parts.boards.Find(board, p.id);
      standings[board] = entry ? json{{"value", entry->value}, {"rank", entry->rank}} : json(nullptr);
    }
    players.push_back(
        json{{"player_id", p.id}, {"display_name", p.displayName}, {"boards", std::move(standings)}});
  }
  return Json(200, json{{"players", std::move(players)}});
}

ApiResponse AdminRemoveScores(ServiceParts& parts, const Call& call) {
  const std::string playerId(call.param);
  return Json(200, json{{"player_id", playerId}, {"removed", parts.boards.RemovePlayer(playerId)}});
}

ApiResponse AdminCountEvents(ServiceParts& parts, const Call& call) {
  const auto days = QueryNumber(call.request, "days", 14, 1, 366);
  if (!days) return Error(400, "days must be a whole number from 1 to 366");
  json counts = json::array();
  for (const auto& c : parts.store.CountEvents(DayOf(UnixNow() - (*days - 1) * 86400))) {
    counts.push_back(json{{"day", c.day}, {"name", c.name}, {"count", c.count}});
  }
  return Json(200, json{{"counts", std::move(counts)}});
}

ApiResponse OperatorPage(ServiceParts&, const Call&) {
  // The page holds no data: its script asks the admin interface with the token the operator types.
  return ApiResponse{200, std::string(AdminPageHtml()), "text/html; charset=utf-8", AdminPageHeaders()};
}

ApiResponse Health(ServiceParts& parts, const Call&) {
  parts.store.Ping();
  // Reads are served while writes fail for lack of space: a 200 that says so, for a load
  // balancer should keep sending the reads here.
  if (parts.writesFailing) {
    return Json(200, json{{"status", "degraded"},
                          {"reason", "writes fail for lack of space"},
                          {"schema_version", kSchemaVersion}});
  }
  return Json(200, json{{"status", "ok"}, {"schema_version", kSchemaVersion}});
}

ApiResponse MetricsText(ServiceParts& parts, const Call&) {
  return ApiResponse{200, parts.metrics.Text(), "text/plain; version=0.0.4"};
}

}  // namespace server
