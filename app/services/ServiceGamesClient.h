#pragma once
// The games service on a fernhollow-server, through either transport: sign-in with the
// stored token (GET /v1/players/me) or by registering (POST /v1/players), the display
// name (PATCH /v1/players/me), score uploads, board pages and profiles.
//
// The local (embedded) service registers its one player on a silent sign-in too: there
// is nobody to ask and nothing to lose. A networked one registers only when the player
// asks (interactive sign-in), so merely starting the game never creates an account.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/services/ServiceTransport.h"
#include "app/services/TokenFile.h"
#include "game/services/GamesServiceClient.h"

namespace game {
class HandOverQueue;
}

namespace app {

struct PlayerNaming {
  // The name a new player registers with: the player's chosen one, else a generated one.
  std::function<std::string()> forNewPlayer;
  // The service accepted this name as the player's (kept as the player's setting).
  std::function<void(const std::string&)> accepted;
};

class ServiceGamesClient final : public game::GamesServiceClient {
 public:
  // serviceKey names the service in the token file ("embedded" or the server's URL).
  ServiceGamesClient(ServiceTransport& transport, game::HandOverQueue& queue, TokenFile& tokens,
                     std::string serviceKey, bool registerWhenSilent, PlayerNaming naming);

  void SignIn(bool interactive, Done done) override;
  [[nodiscard]] bool IsSignedIn() const override { return !token.empty(); }
  [[nodiscard]] std::string DisplayName() const override {
    return IsSignedIn() ? displayName : std::string();
  }
  // Signed out, a name the service would take is kept for the player's registration.
  void SetDisplayName(std::string name, Done done) override;
  void ReportScore(std::int64_t value, std::string_view boardId, Done done) override;
  void LoadScores(std::string_view boardId, game::LeaderboardStart start, int rowCount,
                  std::function<void(game::LeaderboardScores)> done) override;
  void LoadProfiles(std::vector<std::string> ids,
                    std::function<void(std::vector<game::PlayerProfile>)> done) override;
  void SetDeadline(Clock::time_point limit) override { deadline = limit; }
  [[nodiscard]] bool Unreachable() const override { return transport.Unreachable(); }
  [[nodiscard]] bool UpdateNeeded() const override { return updateNeeded; }
  [[nodiscard]] bool ReplayMissing() const override { return replayMissing; }
  // The replay of the run that reached the player's best on a board (its file's bytes,
  // empty when none is kept), sent with each upload: a server takes a score only with
  // the replay that reaches it.
  void SetReplaySource(std::function<std::string(std::string_view boardId)> source) {
    replayOf = std::move(source);
  }

  [[nodiscard]] const std::string& PlayerId() const noexcept { return playerId; }
  // The signed-in player's bearer token (empty when signed out), for the other clients
  // that speak for the player (analytics). Never to be logged.
  [[nodiscard]] const std::string& BearerToken() const noexcept { return token; }

 private:
  void Register(Done done, Clock::time_point limit);
  // The sign-in on its way has ended: every caller that came meanwhile tries again (and
  // finds itself signed in, or asks anew).
  void SignInEnded(bool ok, const Done& done);
  // Takes the {"player_id", "display_name"} of an answer; false when it has neither.
  bool TakePlayer(const std::string& body);
  void Later(std::function<void()> callback);

  ServiceTransport& transport;
  game::HandOverQueue& queue;
  TokenFile& tokens;
  std::string serviceKey;
  bool registerWhenSilent;
  PlayerNaming naming;
  Clock::time_point deadline = Clock::time_point::max();  // for the requests sent now
  std::string token;                                      // empty: signed out
  bool signingIn = false;
  std::vector<std::pair<bool, Done>> waitingSignIns;  // interactive?, callback
  std::string playerId;
  std::string displayName;
  std::function<std::string(std::string_view)> replayOf;
  bool updateNeeded = false;
  bool replayMissing = false;
};

// Whether text can name a board in a request path (the server's boards are lower-case
// words with underscores).
[[nodiscard]] bool IsBoardName(std::string_view text);

}  // namespace app
