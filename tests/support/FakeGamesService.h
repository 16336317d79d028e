#pragma once
// A games-service client for tests: boards held in memory, answers posted to a
// hand-over queue (so, as with the real clients, nothing answers inside the call that
// asked), and a log of the requests in order. Switches make sign-in or a board fail.

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/services/GamesServiceClient.h"
#include "game/services/HandOverQueue.h"

namespace test_support {

class FakeGamesService final : public game::GamesServiceClient {
 public:
  explicit FakeGamesService(game::HandOverQueue& queue) : queue(queue) {}

  bool signedIn = false;
  bool signInAccepted = true;
  bool unreachable = false;  // what Unreachable() says
  std::string playerId = "me";
  std::string displayName = "Fox 17";
  std::map<std::string, bool> failingBoards;                          // reports to these fail
  std::map<std::string, bool> failingLoads;                           // pages of these fail
  std::map<std::string, std::vector<game::LeaderboardScore>> boards;  // best first, ranks filled
  std::map<std::string, std::optional<std::string>> names;            // profiles that exist
  std::vector<std::string> requests;  // "SignIn interactive", "Report best 900", ...

  void SignIn(bool interactive, Done done) override {
    requests.push_back(interactive ? "SignIn interactive" : "SignIn silent");
    queue.Post([this, interactive, done = std::move(done)] {
      const bool ok = interactive ? signInAccepted : signedIn;
      if (ok) signedIn = true;
      done(ok);
    });
  }
  [[nodiscard]] bool IsSignedIn() const override { return signedIn; }
  [[nodiscard]] bool Unreachable() const override { return unreachable; }
  [[nodiscard]] std::string DisplayName() const override { return signedIn ? displayName : ""; }
  void SetDisplayName(std::string name, Done done) override {
    displayName = std::move(name);
    queue.Post([done = std::move(done)] { done(true); });
  }
  void ReportScore(std::int64_t value, std::string_view boardId, Done done) override {
    const std::string board(boardId);
    requests.push_back("Report " + board + " " + std::to_string(value));
    queue.Post([this, value, board, done = std::move(done)] {
      if (failingBoards[board]) return done(false);
      auto& rows = boards[board];
      auto mine = std::ranges::find(rows, playerId, &game::LeaderboardScore::userId);
      if (mine == rows.end())
        rows.push_back({playerId, value, 0});
      else
        mine->value = std::max(mine->value, value);
      std::ranges::stable_sort(rows, std::greater{}, &game::LeaderboardScore::value);
      for (std::size_t i = 0; i < rows.size(); ++i) rows[i].rank = static_cast<int>(i + 1);
      done(true);
    });
  }
  void LoadScores(std::string_view boardId, game::LeaderboardStart start, int rowCount,
                  std::function<void(game::LeaderboardScores)> done) override {
    const std::string board(boardId);
    const bool top = start == game::LeaderboardStart::TopScores;
    requests.push_back("Load " + board + (top ? " top " : " mine ") + std::to_string(rowCount));
    queue.Post([this, board, top, rowCount, done = std::move(done)] {
      if (failingLoads[board]) return done(game::LeaderboardScores{});
      game::LeaderboardScores answer{.valid = true};
      const auto& rows = boards[board];
      answer.total = static_cast<std::int64_t>(rows.size());
      for (const auto& row : rows) {
        if (static_cast<int>(answer.entries.size()) >= rowCount) break;
        if (top || row.userId == playerId) answer.entries.push_back(row);
      }
      done(std::move(answer));
    });
  }
  void LoadProfiles(std::vector<std::string> ids,
                    std::function<void(std::vector<game::PlayerProfile>)> done) override {
    requests.push_back("Profiles " + std::to_string(ids.size()));
    queue.Post([this, ids = std::move(ids), done = std::move(done)] {
      std::vector<game::PlayerProfile> profiles;
      // Answered in the reverse order, as a service may.
      for (auto id = ids.rbegin(); id != ids.rend(); ++id)
        if (auto found = names.find(*id); found != names.end()) profiles.push_back({*id, found->second});
      done(std::move(profiles));
    });
  }

  // Fills a board with players "p1".."pN" (named "Player 1".."Player N"), best first.
  void FillBoard(const std::string& board, int players, std::int64_t best, std::int64_t step) {
    auto& rows = boards[board];
    for (int i = 0; i < players; ++i) {
      const std::string id = "p" + std::to_string(i + 1);
      rows.push_back({id, best - step * i, i + 1});
      names[id] = "Player " + std::to_string(i + 1);
    }
  }

 private:
  game::HandOverQueue& queue;
};

}  // namespace test_support
