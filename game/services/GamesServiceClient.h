#pragma once
// The game's client of the games service: sign-in, the player's display name, score
// reports to a board, score pages (top or around the player) and profiles.
//
// Two implementations: embedded (the in-process service on SQLite in the data folder,
// one local player) and networked (a fernhollow-server: POST /v1/players,
// /v1/boards/{board}/..., /v1/profiles). Every callback runs on the main thread, from
// the hand-over queue, never inside the call that started the request. A request that
// fails in any way (no network, time-out, refusal, a malformed answer) reports failure;
// nothing is retried.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct LeaderboardScore {
  std::string userId;
  std::int64_t value = 0;
  std::int32_t rank = 0;  // 1 = first
};

enum class LeaderboardStart { TopScores, PlayerCentered };

struct LeaderboardScores {
  std::vector<LeaderboardScore> entries;  // best first
  bool valid = false;                     // the request succeeded
  std::int64_t total = 0;                 // players on the board
};

struct PlayerProfile {
  std::string id;
  std::optional<std::string> displayName;
};

class GamesServiceClient {
 public:
  virtual ~GamesServiceClient() = default;

  using Done = std::function<void(bool success)>;

  // Silent sign-in uses what is stored (a token); interactive sign-in may also register
  // a new player and store its token.
  virtual void SignIn(bool interactive, Done done) = 0;
  [[nodiscard]] virtual bool IsSignedIn() const = 0;
  // The signed-in player's public name (empty when signed out).
  [[nodiscard]] virtual std::string DisplayName() const = 0;
  // Changes the public name; fails for a name the service refuses.
  virtual void SetDisplayName(std::string name, Done done) = 0;
  virtual void ReportScore(std::int64_t value, std::string_view boardId, Done done) = 0;
  virtual void LoadScores(std::string_view boardId, LeaderboardStart start, int rowCount,
                          std::function<void(LeaderboardScores)> done) = 0;
  virtual void LoadProfiles(std::vector<std::string> ids,
                            std::function<void(std::vector<PlayerProfile>)> done) = 0;

  using Clock = std::chrono::steady_clock;
  // Requests sent from now on (until the next call) are given up, as failures, when they
  // are still unanswered at deadline: a flow that a screen waits for ends within that
  // screen's wait. Clock::time_point::max() (the start): only the client's own limits.
  virtual void SetDeadline(Clock::time_point deadline) { (void)deadline; }
  // The last request found no service at all (no connection, no answer in time).
  [[nodiscard]] virtual bool Unreachable() const { return false; }
  // The last score upload was refused because the service cannot play this build's
  // replays: the game must be updated to post scores.
  [[nodiscard]] virtual bool UpdateNeeded() const { return false; }
  // The last score upload was refused because it carried no replay of the run that set
  // it (a best from before replays were kept, or from another build): a new best posts.
  [[nodiscard]] virtual bool ReplayMissing() const { return false; }
};

}  // namespace game
