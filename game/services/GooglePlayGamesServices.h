#pragma once
// The game's one bridge to the games service: signs the player in (silently on the
// first frame, interactively on request), uploads the best score and then the best
// area, downloads the player's own standing and the top players with their names.
// Every answer becomes UI events and fields of UiUpdatedStaticValues, which the
// Achievements, Dialog and Leaderboard screens and the podium read. One lives in the
// game scene.
//
// The client is not owned (the app keeps it for the scene's lifetime); without one,
// the player counts as signed out and every sign-in fails. Answers arrive on the main
// thread from the hand-over queue; an answer for a component that has gone is dropped.
// No request is retried and this component keeps no signed-in flag of its own.
//
// Requests that do not depend on each other go out together (the two reports of an
// upload, the two top-score downloads). A flow the loading dialog waits for (sign-in on
// request, an upload, the top players a screen asked for) is given up as a failure once
// flowSeconds have passed since it began, so its answer never comes after the dialog's
// own way out.

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/runtime/Component.h"

namespace game {

class DoAuthentication;
class GamesServiceClient;
class LoadTopScores;
class ScoreUploadClicked;
class UIEventManager;

class GooglePlayGamesServices final : public engine::Component {
 public:
  // Given by scene assembly.
  GamesServiceClient* client = nullptr;
  // Editor-set (data/tunables.toml): the service's names of the two boards.
  std::string bestScoreBoardId = "best_score";
  std::string maxAreaBoardId = "max_area";
  // Editor-set: as long as the loading dialog waits (DialogScreenSript.loadingWayOutSeconds),
  // in real seconds: the network keeps the clock's time, not the game's.
  float flowSeconds = 10;

  // Registers the three request handlers (once per component life).
  void OnEnable() override;
  // The silent sign-in; on success the player's standing (without a rank message), the
  // merge and the top players follow.
  void Start() override;
  // Says once, on the Achievements screen, that the online service cannot be reached.
  void Update() override;

  // Handlers.
  void Authentication(const DoAuthentication& record);
  void UploadClicked(const ScoreUploadClicked& record);
  void LoadTopScores(const LoadTopScores& record);

  // The player's rank and value on the best-score board; initialFetch keeps the rank
  // message back. Goes on to LoadLevel when the player has a rank.
  void LoadScore(bool initialFetch);
  // The player's value on the max-area board, then SyncScore.
  void LoadLevel();

  // Texts shown to the player; the rank message is public for its tests.
  [[nodiscard]] static std::string RankMessage(int rank, std::int64_t value);
  static constexpr const char* kUnreachableMessage = "The online service cannot be reached";
  // At most this many characters of a display name are kept (a name is outside input);
  // the screens cut it further for their columns.
  static constexpr std::size_t kMaxNameLength = 64;

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

  void UploadAfterSignIn(bool success, Clock::time_point deadline);
  // Reports score to the best-score board and maxLevel to the max-area board together;
  // once both have answered, the player's standing is loaded again and the outcome of
  // each is announced (a success only when both were taken).
  void Report(int score, int maxLevel, Clock::time_point deadline);
  // The top players and their names. Asked for by a screen (the loading dialog), a board
  // with nobody on it, or one that could not be loaded, is announced at once
  // (TopScoresUnavailable): no names will ever come, and the player should not sit out
  // the dialog's wait for an empty answer.
  void RequestTopScores(bool askedByScreen, Clock::time_point deadline);
  // Replaces the ids in topPlayerScoreList with the display names found, then fires
  // LeaderboardDataLoded.
  void NameTopPlayers(std::vector<std::string> ids, Clock::time_point deadline);
  // Makes the requests that send() sends give up at deadline.
  template <class Send>
  void Within(Clock::time_point deadline, Send send);
  [[nodiscard]] Clock::time_point NewFlowDeadline() const;
  [[nodiscard]] bool SignedIn() const;

  UIEventManager* uiEventManager = nullptr;
  bool isAlreadyRegistered = false;
  // The flow the dialog now waits for ends by then.
  Clock::time_point flowDeadline = Clock::time_point::min();
  // Display names already loaded, by player id: a list downloaded again shows them at
  // once, before (or without) its own profiles answer.
  std::unordered_map<std::string, std::string> knownNames;
  std::vector<std::string> listIds;  // the player id of each row of topPlayerScoreList
  bool toldUnreachable = false;
};

}  // namespace game
