// The boards: uploads, the top and pages around the caller.

#include "server/Api.h"
#include "server/Leaderboards.h"

namespace server {
namespace {

using nlohmann::json;

constexpr std::int64_t kMaxValue = 2147483647;

// {"entries": [{"display_name", "player_id", "rank", "value"}...], "total"}, written
// straight into the answer: most requests are pages, and a JSON tree per entry costs
// more than the rank index does.
std::string PageJson(const std::vector<RankedEntry>& entries, std::int64_t total) {
  std::string out;
  out.reserve(32 + entries.size() * 120);
  out += "{\"entries\":[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const RankedEntry& e = entries[i];
    out += i ? ",{\"display_name\":" : "{\"display_name\":";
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

ApiResponse NoSuchBoard() { return Error(404, "no such board: use best_score or max_area"); }

ApiResponse Page(ServiceParts& parts, const Call& call, const std::string& board) {
  const auto limit = QueryNumber(call.request, "limit", 10, 1, kMaxPage);
  if (!limit) return Error(400, "limit must be a whole number from 1 to 100");
  const auto entries = call.caller
                           ? parts.boards.AroundPlayer(board, call.caller->playerId, static_cast<int>(*limit))
                           : parts.boards.Top(board, static_cast<int>(*limit));
  return ApiResponse{200, PageJson(entries, parts.boards.Total(board))};
}

}  // namespace

ApiResponse SubmitScore(ServiceParts& parts, const Call& call) {
  const std::string board(call.param);
  if (!Leaderboards::IsBoard(board)) return NoSuchBoard();
  ApiResponse error;
  const auto body = ParseObject(call.request, error);
  if (!body) return error;
  const auto value = body->find("value");
  if (value == body->end() || !value->is_number()) return Error(400, "value (a number) is required");
  const bool inRange = (value->is_number_unsigned() && value->get<std::uint64_t>() <= kMaxValue) ||
                       (value->is_number_integer() && !value->is_number_unsigned() &&
                        value->get<std::int64_t>() >= 0 && value->get<std::int64_t>() <= kMaxValue);
  if (!inRange) return Error(422, "value must be a whole number from 0 to 2147483647");
  const auto entry = parts.boards.Submit(board, call.caller->playerId, value->get<std::int64_t>());
  return ApiResponse{
      200, "{\"rank\":" + std::to_string(entry.rank) + ",\"value\":" + std::to_string(entry.value) + "}"};
}

ApiResponse TopPage(ServiceParts& parts, const Call& call) {
  const std::string board(call.param);
  if (!Leaderboards::IsBoard(board)) return NoSuchBoard();
  return Page(parts, Call{call.request, nullptr, call.param}, board);
}

ApiResponse AroundMePage(ServiceParts& parts, const Call& call) {
  const std::string board(call.param);
  if (!Leaderboards::IsBoard(board)) return NoSuchBoard();
  return Page(parts, call, board);
}

}  // namespace server
