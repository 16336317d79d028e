// The boards: uploads, the top and pages around the caller.

#include <spdlog/spdlog.h>

#include "server/AdmissionGate.h"
#include "server/Api.h"
#include "server/Leaderboards.h"
#include "server/ReplayChecker.h"

namespace server {
namespace {

using nlohmann::json;

// The largest signed 32-bit number. SubmitScore's 422 message spells it out, so the two must
// change together.
constexpr std::int64_t kMaxValue = 2147483647;

// {"entries": [{"display_name", "player_id", "rank", "value"}...], "total"}, written
// straight into the answer: most requests are pages, and a JSON tree per entry costs
// more than the rank index does.
std::string PageJson(const std::vector<RankedEntry>& entries, std::int64_t total) {
  std::string out;
  // A guess at the final size to save regrowing: 10 entries reserve 1232 bytes. Longer names still
  // fit, as the string grows when needed.
  out.reserve(32 + entries.size() * 120);
  out += "{\"entries\":[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const RankedEntry& e = entries[i];
    // The comma goes before every entry but the first, so none trails the last one and an empty
    // board gives "entries":[].
    out += i ? ",{\"display_name\":" : "{\"display_name\":";
    // Texts go through AppendJsonString, since a quote or backslash in a name would otherwise
    // break the answer; the numbers need no escaping.
    AppendJsonString(out, e.displayName);
    out += ",\"player_id\":";
    AppendJsonString(out, e.playerId);
    out += ",\"rank\":";
    out += std::to_string(e.rank);
    out += ",\"value\":";
    out += std::to_string(e.value);
    out += '}';
  }
  out += "],\"total\":";
  out += std::to_string(total);
  out += '}';
  return out;
}

// What a verdict that did not play a run answers.
ApiResponse Refusal(const ReplayVerdict& verdict) {
  // The status tells the game what to do: 409 asks for an update, 422 means that sending the same
  // replay again is no use, and 503 with Retry-After invites another try. kUnavailable leaves the
  // switch for the logged 503 below; kPlayed is listed for completeness, as SubmitScore calls this
  // for the other outcomes.
  switch (verdict.outcome) {
    case ReplayVerdict::Outcome::kOtherBuild:
      return Error(409, "the replay is of another build of the game: update the game to post scores");
    case ReplayVerdict::Outcome::kDamaged:
      return Error(422, "the replay is damaged");
    case ReplayVerdict::Outcome::kOverLimits:
      return Error(422, "the replay cannot be played within the server's limits");
    case ReplayVerdict::Outcome::kBusy: {
      ApiResponse busy = Error(503, "every replay player is busy; try again shortly");
      busy.headers.emplace_back("Retry-After", "5");
      return busy;
    }
    case ReplayVerdict::Outcome::kUnavailable:
    case ReplayVerdict::Outcome::kPlayed:
      break;
  }
  spdlog::error("replays cannot be played: {}", verdict.error);
  ApiResponse down = Error(503, "replays cannot be played just now; try again later");
  down.headers.emplace_back("Retry-After", "30");
  return down;
}

// The caller decides which page is built: with one it is the entries around that player, without
// one the top. An absent limit means 10, while 0, 101 or "ten" is answered with 400, so the casts
// to int cannot lose anything.
ApiResponse Page(ServiceParts& parts, const Call& call, const std::string& board) {
  const auto limit = QueryNumber(call.request, "limit", 10, 1, kMaxPage);
  if (!limit) return Error(400, "limit must be a whole number from 1 to 100");
  const auto entries = call.caller
                           ? parts.boards.AroundPlayer(board, call.caller->playerId, static_cast<int>(*limit))
                           : parts.boards.Top(board, static_cast<int>(*limit));
  return ApiResponse{200, PageJson(entries, parts.boards.Total(board))};
}

}  // namespace

ApiResponse NoSuchBoard() { return Error(404, "no such board: use best_score or max_area"); }

// Checks run from cheap to costly: board name, body, value, and then the replay, which takes a new
// play of the run. The route must name a caller, because call.caller is used without a null check.
ApiResponse SubmitScore(ServiceParts& parts, const Call& call) {
  const std::string board(call.param);
  if (!Leaderboards::IsBoard(board)) return NoSuchBoard();
  ApiResponse error;
  const auto body = ParseObject(call.request, error);
  if (!body) return error;
  const auto value = body->find("value");
  if (value == body->end() || !value->is_number()) return Error(400, "value (a number) is required");
  // The parser stores non-negative whole numbers as unsigned and negative ones as signed, so each
  // kind is compared in its own type. A value of 18446744073709551615 is thus refused instead of
  // wrapping to -1, and 5.0 fails both branches because it is a floating-point number.
  const bool inRange = (value->is_number_unsigned() && value->get<std::uint64_t>() <= kMaxValue) ||
                       (value->is_number_integer() && !value->is_number_unsigned() &&
                        value->get<std::int64_t>() >= 0 && value->get<std::int64_t>() <= kMaxValue);
  if (!inRange) return Error(422, "value must be a whole number from 0 to 2147483647");
  std::int64_t recorded = value->get<std::int64_t>();
  if (parts.options.verifier) {
    // No replay, no score: the board takes what the run's replay reaches when the game
    // plays it here, never the claim.
    const auto replay = body->find("replay");
    // The type test must come before get_ref, which throws on a value that is not a string.
    if (replay == body->end() || !replay->is_string() || replay->get_ref<const std::string&>().empty())
      return Error(400, "replay (the run's replay, in base64) is required");
    const std::string& text = replay->get_ref<const std::string&>();
    const auto bytes = DecodeBase64(text);
    if (!bytes) return Error(400, "replay must be base64");
    // Declared outside the inner scope so that it outlives the StepOut, whose destructor takes the
    // slot back before the verdict is looked at.
    ReplayVerdict verdict;
    {
      // The replay plays for seconds in another process: the slot goes to the next request.
      AdmissionGate::StepOut waiting;
      verdict = parts.options.verifier->Verify(*bytes);
    }
    if (verdict.outcome != ReplayVerdict::Outcome::kPlayed) {
      if (!verdict.error.empty())
        spdlog::info("POST {}: replay refused: {}", "/v1/boards/{board}/scores", verdict.error);
      return Refusal(verdict);
    }
    const ReplaySummary& run = verdict.summary;
    // A claim below what the replay reaches is raised to it, and one above is refused: if the
    // replay reaches 620, a claim of 500 is recorded as 620 and a claim of 700 gets 422. The cap
    // keeps the result in the range allowed for claims.
    const std::int64_t reached = std::min(run.ValueOn(board), kMaxValue);
    if (recorded > reached) return Error(422, "score not reached by its replay");
    recorded = reached;
    // Kept before the board is touched, so if this throws no entry is submitted. The replay is
    // stored as the base64 text received, and the seconds are rounded to the nearest millisecond:
    // 12.3456 becomes 12346.
    parts.store.KeepReplay(ReplayRecord{.board = board,
                                        .playerId = call.caller->playerId,
                                        .value = recorded,
                                        .world = run.world,
                                        .width = run.width,
                                        .millis = static_cast<std::int64_t>(run.seconds * 1000 + 0.5),
                                        .score = run.score,
                                        .area = run.area,
                                        .hits = run.hits,
                                        .frames = run.frames,
                                        .build = run.build,
                                        .replay = text,
                                        .createdAt = UnixNow()},
                           parts.options.replaysKept);
  }
  // The answer carries the rank and value that Submit returns, which need not be the value just
  // recorded.
  const auto entry = parts.boards.Submit(board, call.caller->playerId, recorded);
  return ApiResponse{
      200, "{\"rank\":" + std::to_string(entry.rank) + ",\"value\":" + std::to_string(entry.value) + "}"};
}

ApiResponse TopPage(ServiceParts& parts, const Call& call) {
  const std::string board(call.param);
  if (!Leaderboards::IsBoard(board)) return NoSuchBoard();
  // The null caller makes Page choose the top, even if the call came with a player.
  return Page(parts, Call{call.request, nullptr, call.param}, board);
}

ApiResponse AroundMePage(ServiceParts& parts, const Call& call) {
  const std::string board(call.param);
  if (!Leaderboards::IsBoard(board)) return NoSuchBoard();
  return Page(parts, call, board);
}

}  // namespace server
