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

#include <cstdint>
#include <string>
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

  // Registers the three request handlers (once per component life).
  void OnEnable() override;
  // The silent sign-in; on success the player's standing (without a rank message), the
  // merge and the top players follow.
  void Start() override;

  // Handlers.
  void Authentication(const DoAuthentication& record);
  void UploadClicked(const ScoreUploadClicked& record);
  void LoadTopScores(const LoadTopScores& record);

  // Reports score to the best-score board, then maxLevel to the max-area board (whatever
  // the first outcome), then the player's standing is loaded again and the second
  // outcome is announced.
  void UploadScore(int score, int maxLevel);
  // The player's rank and value on the best-score board; initialFetch keeps the rank
  // message back. Goes on to LoadLevel when the player has a rank.
  void LoadScore(bool initialFetch);
  // The player's value on the max-area board, then SyncScore.
  void LoadLevel();
  // Replaces the ids in topPlayerScoreList with the display names found, then fires
  // LeaderboardDataLoded.
  void LoadUserNames(std::vector<std::string> ids);

  // Texts shown to the player; the rank message is public for its tests.
  [[nodiscard]] static std::string RankMessage(int rank, std::int64_t value);
  // At most this many characters of a display name are kept (a name is outside input);
  // the screens cut it further for their columns.
  static constexpr std::size_t kMaxNameLength = 64;

 private:
  void UploadAfterSignIn(bool success);
  // The top players and their names. Asked for by a screen (the loading dialog), a board
  // with nobody on it moves the dialog on to the Leaderboard screen at once ("No scores
  // found"): no names will ever be loaded, and the player should not sit out the dialog's
  // time-out for an empty answer.
  void RequestTopScores(bool askedByScreen);
  [[nodiscard]] bool SignedIn() const;

  UIEventManager* uiEventManager = nullptr;
  bool isAlreadyRegistered = false;
};

}  // namespace game
