/*
 * Turns the game's calls into JSON requests on a ServiceTransport and the answers into plain
 * results for the callers' callbacks. The bearer token is the session: a sign-in or a registration
 * that succeeds sets it, and while it is empty the calls that act for a player are settled without
 * a request. Such early results are posted to the queue, while the others come from the
 * transport's answer. Each request takes the deadline in force when it is made, and a sign-in
 * hands its own on to the registration that may follow it. Handlers that capture this need the
 * client alive when the answer comes.
 */
#include "app/services/ServiceGamesClient.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/services/HandOverQueue.h"
#include "server/DisplayName.h"
#include "server/ReplayChecker.h"

namespace app {

namespace {

using nlohmann::json;

constexpr int kMostRows = 100;  // the server's largest page and profile list

// Parsing without exceptions gives a discarded value for malformed text, and that is no object
// either, so each kind of bad body ends up as null. A lookup in null finds nothing, which lets
// callers search for members without testing the body first.
json ParseObject(const std::string& body) {
  json value = json::parse(body, nullptr, false);
  return value.is_object() ? value : json();
}

// A missing member and one of another type both read as empty text, so callers need only one test
// for either.
std::string TextOf(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A status of 0 means no answer came, and the transport's own reason is logged. A 2xx gets here
// only when its body could not be used. For the rest, the "error" text of the body is logged,
// empty if there is none.
void LogFailure(std::string_view what, const ServiceAnswer& answer) {
  if (answer.status == 0)
    spdlog::warn("Games service: {} failed: {}", what, answer.failure);
  else if (answer.status >= 200 && answer.status < 300)
    spdlog::warn("Games service: {} failed: the answer ({}) is not the service's", what, answer.status);
  else
    spdlog::warn("Games service: {} refused ({}): {}", what, answer.status,
                 TextOf(ParseObject(answer.body), "error"));
}

// A page of {"entries": [...], "total"}; not valid when any part is malformed.
game::LeaderboardScores ParsePage(const std::string& body) {
  game::LeaderboardScores page;
  const json object = ParseObject(body);
  const auto entries = object.find("entries");
  const auto total = object.find("total");
  if (entries == object.end() || !entries->is_array() || total == object.end() || !total->is_number_integer())
    return page;
  for (const json& entry : *entries) {
    // One bad entry voids the page, including the entries already read, so a caller never shows a
    // board with holes in it.
    if (!entry.is_object()) return {};
    const auto value = entry.find("value");
    const auto rank = entry.find("rank");
    const std::string id = TextOf(entry, "player_id");
    // The rank is checked against the 32-bit range before it is narrowed below: 0 and 2147483648
    // both void the page. The value only has to be an integer.
    if (id.empty() || value == entry.end() || !value->is_number_integer() || rank == entry.end() ||
        !rank->is_number_integer() || *rank < 1 || *rank > std::numeric_limits<std::int32_t>::max())
      return {};
    page.entries.push_back(
        {.userId = id, .value = value->get<std::int64_t>(), .rank = rank->get<std::int32_t>()});
  }
  page.total = total->get<std::int64_t>();
  // Set last, once the entries and the total have all been read.
  page.valid = true;
  return page;
}

}  // namespace

// The name goes into the request path unescaped, so a slash, a question mark or a percent sign
// must not get through. "daily_run" passes; "Daily", "a/b", an empty name and one of 65 letters do
// not.
bool IsBoardName(std::string_view text) {
  return !text.empty() && text.size() <= 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
}

ServiceGamesClient::ServiceGamesClient(ServiceTransport& transport, game::HandOverQueue& queue,
                                       TokenFile& tokens, std::string serviceKey, bool registerWhenSilent,
                                       PlayerNaming naming)
    : transport(transport),
      queue(queue),
      tokens(tokens),
      serviceKey(std::move(serviceKey)),
      registerWhenSilent(registerWhenSilent),
      naming(std::move(naming)) {}

void ServiceGamesClient::Later(std::function<void()> callback) { queue.Post(std::move(callback)); }

// Both texts are read into locals and tested first, so an answer that lacks either one leaves the
// former id and name as they were.
bool ServiceGamesClient::TakePlayer(const std::string& body) {
  const json object = ParseObject(body);
  std::string id = TextOf(object, "player_id");
  std::string name = TextOf(object, "display_name");
  if (id.empty() || name.empty()) return false;
  playerId = std::move(id);
  displayName = std::move(name);
  return true;
}

void ServiceGamesClient::SignIn(bool interactive, Done done) {
  if (IsSignedIn()) return Later([done] { done(true); });
  // One sign-in at a time: two at once could register two players.
  if (signingIn) {
    // The caller's own interactive flag is kept with its callback, as SignInEnded runs the whole
    // decision again for each of them.
    waitingSignIns.emplace_back(interactive, std::move(done));
    return;
  }
  const std::optional<std::string> stored = tokens.Load(serviceKey);
  const bool mayRegister = interactive || registerWhenSilent;
  if (!stored && !mayRegister) return Later([done] { done(false); });
  // From here on every path has to end in finish, which clears the flag through SignInEnded. A
  // path that did not would leave all later sign-ins waiting in the list.
  signingIn = true;
  Done finish = [this, done = std::move(done)](bool ok) { SignInEnded(ok, done); };
  // A registration after a refused token is part of the same sign-in, within its time.
  const Clock::time_point limit = deadline;
  if (!stored) return Register(std::move(finish), limit);
  transport.Send(
      {.method = "GET", .path = "/v1/players/me", .token = *stored, .deadline = limit},
      [this, mayRegister, limit, candidate = *stored, finish = std::move(finish)](ServiceAnswer answer) {
        if (answer.status == 200 && TakePlayer(answer.body)) {
          // The candidate becomes the session's token only now, after the service has named its
          // player, because a token that is not empty is what IsSignedIn reports as signed in.
          token = candidate;
          return finish(true);
        }
        LogFailure("sign-in", answer);
        // The service no longer knows the token (its players were reset): the
        // stored one is worthless, and a new player may take its place.
        if (answer.status == 401) {
          // Only a 401 costs the stored token. After no answer or a 500 it stays in the file for a
          // later try.
          tokens.Forget(serviceKey);
          if (mayRegister) return Register(finish, limit);
        }
        finish(false);
      });
}

// The flag is cleared and the list moved out before any callback runs, since a callback may start
// a sign-in and add to the list again. With two callers waiting after a failure, the first may
// start a new attempt and the second then waits for that one.
void ServiceGamesClient::SignInEnded(bool ok, const Done& done) {
  signingIn = false;
  auto waiting = std::move(waitingSignIns);
  waitingSignIns.clear();
  done(ok);
  for (auto& [interactive, callback] : waiting) SignIn(interactive, std::move(callback));
}

// Runs as the last step of a sign-in, with signingIn still set, so each branch of the answer must
// call done once. The limit is passed in because the deadline member may have changed by the time
// a 401 leads here.
void ServiceGamesClient::Register(Done done, Clock::time_point limit) {
  const std::string name = naming.forNewPlayer ? naming.forNewPlayer() : std::string("Player");
  // Bytes that are not valid UTF-8 are replaced in the body; by default dump would throw on them.
  transport.Send(
      {.method = "POST",
       .path = "/v1/players",
       .body = json{{"display_name", name}}.dump(-1, ' ', false, json::error_handler_t::replace),
       .deadline = limit},
      [this, done = std::move(done)](ServiceAnswer answer) {
        const json object = ParseObject(answer.body);
        const std::string newToken = TextOf(object, "token");
        // Sent back as a header in every request: a token that could carry a
        // line break of its own is a failed sign-in, not an identity.
        if (answer.status == 201 && !newToken.empty() && !TokenFile::IsUsableToken(newToken)) {
          spdlog::warn("Games service: registering a player failed: the service's token is unusable");
          return done(false);
        }
        // TakePlayer stands last in the test, so it changes the player only for a 201 that also
        // brought a token.
        if (answer.status != 201 || newToken.empty() || !TakePlayer(answer.body)) {
          LogFailure("registering a player", answer);
          return done(false);
        }
        token = newToken;
        // A failed store does not fail the sign-in: the token in memory serves until the game
        // ends, but the next start will not find it in the file.
        if (!tokens.Store(serviceKey, token))
          spdlog::warn("Games service: the new player is signed in for this run only");
        // This is the name from the answer, which TakePlayer has just put in place of the one
        // sent.
        if (naming.accepted) naming.accepted(displayName);
        done(true);
      });
}

void ServiceGamesClient::SetDisplayName(std::string name, Done done) {
  if (!IsSignedIn()) {
    // Kept for the player's registration, if the service would take it.
    std::string reason;
    // Signed out, nothing is sent: the server's own rule is applied here, and done(true) means
    // that the name passed it, not that the service holds it.
    const std::optional<std::string> clean = server::CleanDisplayName(name, reason);
    if (clean && naming.accepted) naming.accepted(*clean);
    return Later([done, ok = clean.has_value()] { done(ok); });
  }
  transport.Send({.method = "PATCH",
                  .path = "/v1/players/me",
                  .body = json{{"display_name", name}}.dump(-1, ' ', false, json::error_handler_t::replace),
                  .token = token,
                  .deadline = deadline},
                 [this, done = std::move(done)](ServiceAnswer answer) {
                   // The name goes out as typed and the one in the answer is kept, so DisplayName
                   // gives the service's form of it. A refusal leaves the former name in place.
                   if (answer.status != 200 || !TakePlayer(answer.body)) {
                     LogFailure("changing the display name", answer);
                     return done(false);
                   }
                   if (naming.accepted) naming.accepted(displayName);
                   done(true);
                 });
}

void ServiceGamesClient::ReportScore(std::int64_t value, std::string_view boardId, Done done) {
  // Scores from 0 to 2147483647 are sent; -1 or 2147483648 fails here without a request.
  if (!IsSignedIn() || !IsBoardName(boardId) || value < 0 || value > std::numeric_limits<std::int32_t>::max())
    return Later([done] { done(false); });
  json body = {{"value", value}};
  const std::string replay = replayOf ? replayOf(boardId) : std::string();
  // The replay is raw bytes, which JSON text cannot carry, hence base64. Without a replay the
  // member is left out altogether.
  if (!replay.empty()) body["replay"] = server::EncodeBase64(replay);
  transport.Send({.method = "POST",
                  .path = "/v1/boards/" + std::string(boardId) + "/scores",
                  .body = body.dump(),
                  .token = token,
                  .deadline = deadline},
                 [this, carried = !replay.empty(), done = std::move(done)](ServiceAnswer answer) {
                   if (answer.status != 200) LogFailure("a score upload", answer);
                   // 409: the service plays no replay of this build.
                   updateNeeded = answer.status == 409;
                   // 400 to a score sent without its replay: a service that takes only
                   // scores a replay reaches.
                   replayMissing = !carried && answer.status == 400;
                   // Called after both flags are set, so the callback can read UpdateNeeded and
                   // ReplayMissing for this very upload. Each answer overwrites them: a 409 sets
                   // the first, and a later 200 clears both.
                   done(answer.status == 200);
                 });
}

void ServiceGamesClient::LoadScores(std::string_view boardId, game::LeaderboardStart start, int rowCount,
                                    std::function<void(game::LeaderboardScores)> done) {
  // Only the page around the player needs a sign-in. The top page is asked for without a token
  // even when there is one.
  const bool around = start == game::LeaderboardStart::PlayerCentered;
  if (!IsBoardName(boardId) || (around && !IsSignedIn()))
    return Later([done] { done(game::LeaderboardScores{}); });
  // A row count of 0 asks for 1 row, and 250 asks for 100.
  const int limit = std::clamp(rowCount, 1, kMostRows);
  transport.Send({.method = "GET",
                  .path = "/v1/boards/" + std::string(boardId) + (around ? "/around-me" : "/top"),
                  .query = "limit=" + std::to_string(limit),
                  .token = around ? token : std::string(),
                  .deadline = deadline},
                 [done = std::move(done)](ServiceAnswer answer) {
                   game::LeaderboardScores page;
                   if (answer.status == 200) page = ParsePage(answer.body);
                   // Covers a refused request as well as a 200 whose body is no page; LogFailure
                   // tells them apart by the status.
                   if (!page.valid) LogFailure("loading scores", answer);
                   done(std::move(page));
                 });
}

void ServiceGamesClient::LoadProfiles(std::vector<std::string> ids,
                                      std::function<void(std::vector<game::PlayerProfile>)> done) {
  if (!IsSignedIn() || ids.empty()) return Later([done] { done({}); });
  // Ids past the first 100 are cut off and get no profile in the result, not even a nameless one.
  if (ids.size() > kMostRows) ids.resize(kMostRows);
  transport.Send({.method = "POST",
                  .path = "/v1/profiles",
                  .body = json{{"player_ids", ids}}.dump(-1, ' ', false, json::error_handler_t::replace),
                  .token = token,
                  .deadline = deadline},
                 [ids, done = std::move(done)](ServiceAnswer answer) {
                   const json object = ParseObject(answer.body);
                   const auto list = object.find("profiles");
                   if (answer.status != 200 || list == object.end() || !list->is_array()) {
                     LogFailure("loading profiles", answer);
                     // A failure gives an empty list, while a good answer gives as many profiles
                     // as ids were sent.
                     return done({});
                   }
                   // Names are looked up by id, so the order of the answer does not matter, and an
                   // id asked for twice gets its name both times.
                   std::map<std::string, std::string> names;
                   for (const json& profile : *list)
                     if (profile.is_object())
                       names[TextOf(profile, "player_id")] = TextOf(profile, "display_name");
                   // One profile per id asked, in that order; an unknown player has no name.
                   std::vector<game::PlayerProfile> profiles;
                   for (const std::string& id : ids) {
                     game::PlayerProfile profile{.id = id};
                     if (auto it = names.find(id); it != names.end() && !it->second.empty())
                       profile.displayName = it->second;
                     profiles.push_back(std::move(profile));
                   }
                   done(std::move(profiles));
                 });
}

}  // namespace app
