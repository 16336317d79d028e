// The operator's interface (the configuration, finding players, removing a cheater's
// entries, event counts), the operator's page, and the service's health and metrics.

#include "server/AdminPage.h"
#include "server/AdmissionGate.h"
#include "server/Api.h"
#include "server/EventDays.h"
#include "server/Leaderboards.h"
#include "server/Metrics.h"
#include "server/RemoteConfig.h"
#include "server/ReplayChecker.h"
#include "server/Store.h"
#include "server/TextRules.h"

namespace server {

using nlohmann::json;

ApiResponse AdminGetConfig(ServiceParts& parts, const Call&) { return ConfigAnswer(parts, ""); }

// The whole body is checked before anything is stored: the first bad entry returns its error while
// config is still a local map, so a request is saved complete or not at all.
ApiResponse AdminPutConfig(ServiceParts& parts, const Call& call) {
  ApiResponse error;
  const auto body = ParseObject(call.request, error);
  if (!body) return error;
  std::map<std::string, std::string> config;
  for (const auto& [key, value] : body->items()) {
    if (!IsRemoteConfigKey(key)) return Error(422, "unknown configuration key \"" + key + "\"");
    // Must stay ahead of the size check: get_ref to a string throws on a JSON value of another
    // type, which would turn a plain 400 into an exception.
    if (!value.is_string()) return Error(400, "the value of \"" + key + "\" must be a text");
    // The limit counts bytes, so text outside ASCII reaches it with fewer characters. The message
    // below spells the number out and has to change along with the constant.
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
  // The end() test comes first because the other conditions dereference the iterator.
  if (it == call.request.query.end() || it->second.empty() || it->second.size() > 64 ||
      !IsValidUtf8(it->second)) {
    return Error(400, "query (1 to 64 characters of a name or a player id) is required");
  }
  json players = json::array();
  for (const auto& p : parts.store.SearchPlayers(it->second, 20)) {
    json standings = json::object();
    // Each player found costs one look-up per board name, so the work grows with the product of
    // the two.
    for (const char* board : kBoardNames) {
      const auto entry = parts.boards.Find(board, p.id);
      // A board without an entry for the player is answered as null, not left out, so each player
      // object carries the same keys.
      standings[board] = entry ? json{{"value", entry->value}, {"rank", entry->rank}} : json(nullptr);
    }
    players.push_back(
        json{{"player_id", p.id}, {"display_name", p.displayName}, {"boards", std::move(standings)}});
  }
  return Json(200, json{{"players", std::move(players)}});
}

ApiResponse AdminRemoveScores(ServiceParts& parts, const Call& call) {
  const std::string playerId(call.param);
  // The answer is 200 whatever RemovePlayer returns; the caller reads the outcome from "removed".
  return Json(200, json{{"player_id", playerId}, {"removed", parts.boards.RemovePlayer(playerId)}});
}

namespace {

// The player's best kept replay on the ?board= board, or the error to answer.
std::optional<ReplayRecord> FindBestReplay(ServiceParts& parts, const Call& call, ApiResponse& error) {
  // The error is filled in only when nullopt is returned, so callers must test the result before
  // using either. Leaving the parameter out selects best_score, but an empty "board=" is looked up
  // as it stands.
  const auto it = call.request.query.find("board");
  const std::string board = it == call.request.query.end() ? "best_score" : it->second;
  if (!Leaderboards::IsBoard(board)) {
    error = NoSuchBoard();
    return std::nullopt;
  }
  auto replay = parts.store.BestReplay(std::string(call.param), board);
  if (!replay) error = Error(404, "no replay of this player is kept on " + board);
  return replay;
}

// Leaves out the replay data itself. The cast keeps the fraction of a second: 61500 milliseconds
// become 61.5. Two handlers share this, so a field added here shows up in both answers.
json SummaryJson(const ReplayRecord& r) {
  return json{
      {"player_id", r.playerId}, {"board", r.board}, {"value", r.value},
      {"world", r.world},        {"width", r.width}, {"seconds", static_cast<double>(r.millis) / 1000},
      {"score", r.score},        {"area", r.area},   {"hits", r.hits},
      {"frames", r.frames},      {"build", r.build}, {"uploaded_at", r.createdAt},
      {"kept", r.kept}};
}

}  // namespace

ApiResponse AdminBestReplay(ServiceParts& parts, const Call& call) {
  ApiResponse error;
  const auto replay = FindBestReplay(parts, call, error);
  if (!replay) return error;
  return Json(200, SummaryJson(*replay));
}

ApiResponse AdminReplayFile(ServiceParts& parts, const Call& call) {
  ApiResponse error;
  const auto replay = FindBestReplay(parts, call, error);
  if (!replay) return error;
  auto bytes = DecodeBase64(replay->replay);
  if (!bytes) return Error(500, "the kept replay is damaged");
  // The player id is letters and digits only when it names a kept replay; the file name
  // is built from it and the board, never from the request's own text.
  const std::string name = "fernhollow-" + replay->board + "-" + replay->playerId + ".fhreplay";
  // The name goes inside a quoted header value, where a quote or line break would end it early;
  // one odd character selects the fixed name instead. The cast is needed because isalnum is
  // undefined for negative char values.
  const bool plainName = std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
  });
  return ApiResponse{
      200,
      std::move(*bytes),
      "application/octet-stream",
      {{"Content-Disposition",
        "attachment; filename=\"" + (plainName ? name : std::string("fernhollow.fhreplay")) + "\""}}};
}

ApiResponse AdminPlayReplay(ServiceParts& parts, const Call& call) {
  // Tested before the look-up, so a server without a verifier answers 409 even for an unknown
  // board or player.
  if (!parts.options.verifier)
    return Error(409, "this server plays no replays (started with --verifier off)");
  ApiResponse error;
  const auto replay = FindBestReplay(parts, call, error);
  if (!replay) return error;
  const auto bytes = DecodeBase64(replay->replay);
  if (!bytes) return Error(500, "the kept replay is damaged");
  // Declared outside the block so that it outlives the StepOut, whose scope is the Verify call
  // alone. Work on the answer belongs after the closing brace.
  ReplayVerdict verdict;
  {
    AdmissionGate::StepOut waiting;
    verdict = parts.options.verifier->Verify(*bytes);
  }
  json answer = SummaryJson(*replay);
  answer.erase("build");
  if (verdict.outcome == ReplayVerdict::Outcome::kPlayed) {
    const ReplaySummary& run = verdict.summary;
    answer["played"] =
        json{{"world", run.world}, {"width", run.width}, {"seconds", run.seconds}, {"score", run.score},
             {"area", run.area},   {"hits", run.hits},   {"frames", run.frames}};
    // Compares on the board the replay was kept for, and doing better also counts: with 1200 kept,
    // a played 1200 or 1250 gives true and 1199 false.
    answer["reaches_value"] = run.ValueOn(replay->board) >= replay->value;
  } else {
    // A refused replay is still a 200: "played" is null and "reaches_value" false, so both keys
    // exist either way, while "refused" appears only here.
    answer["played"] = nullptr;
    answer["refused"] = verdict.error.empty() ? "the replay cannot be played here" : verdict.error;
    answer["reaches_value"] = false;
  }
  return Json(200, answer);
}

ApiResponse AdminCountEvents(ServiceParts& parts, const Call& call) {
  const auto days = QueryNumber(call.request, "days", 14, 1, 366);
  if (!days) return Error(400, "days must be a whole number from 1 to 366");
  json counts = json::array();
  // Today is one of the days asked for, hence the minus one: days=1 starts today, and the default
  // 14 starts 13 days back.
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
  // Runs before either answer, so a 200 of both kinds means that the call returned.
  parts.store.Ping();
  // Reads are served while writes fail for lack of space: a 200 that says so, for a load
  // balancer should keep sending the reads here.
  if (parts.writesFailing) {
    // The status code is the same as when all is well; a monitor has to read "status" to notice
    // the difference.
    return Json(200, json{{"status", "degraded"},
                          {"reason", "writes fail for lack of space"},
                          {"schema_version", kSchemaVersion}});
  }
  return Json(200, json{{"status", "ok"}, {"schema_version", kSchemaVersion}});
}

ApiResponse MetricsText(ServiceParts& parts, const Call&) {
  // This content type is the one of the Prometheus text format, which scrapers use to choose their
  // parser.
  return ApiResponse{200, parts.metrics.Text(), "text/plain; version=0.0.4"};
}

}  // namespace server
