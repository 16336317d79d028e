/*
 * Carries the player's standing and the top scores from the games-service client to the UI, as
 * chains of requests where each answer starts the next step. After a silent sign-in or an upload,
 * LoadScore fetches the own rank and score, and LoadLevel the own level, before SyncScore is
 * fired. RequestTopScores reads the first rows of the score board, then the best level, then
 * LoadUserNames turns ids into names. The steps pass results on through the static fields of
 * UiUpdatedStaticValues, so their order matters. Requests that need a session check SignedIn or
 * follow a successful sign-in.
 */
#include "game/services/GooglePlayGamesServices.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsLeaderboards.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/core/util/PlainText.h"
#include "game/services/ConfigStates.h"
#include "game/services/GamesServiceClient.h"

namespace game {

namespace {

using Shared = UiUpdatedStaticValues;

// Wraps an answer so that it is dropped once the component has gone.
template <class Fn>
auto WhileAlive(const engine::LivenessPtr& life, Fn fn) {
  // The flag is read when the answer arrives, not when the request is sent, so a captured this is
  // used only while the component lives. The lambda is mutable because fn may move out of its own
  // captures, as the top-score step does with its ids.
  return [life, fn = std::move(fn)](auto&&... args) mutable {
    if (life->alive) fn(std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

void GooglePlayGamesServices::OnEnable() {
  uiEventManager = UIEventManager::GetUIEventManager();
  // A second enabling finds the flag set and adds no duplicate listeners. Without a bus the flag
  // stays false, so a later OnEnable can still register.
  if (isAlreadyRegistered || !uiEventManager) return;
  isAlreadyRegistered = true;
  uiEventManager->RegisterListener<&GooglePlayGamesServices::UploadClicked>(this);
  uiEventManager->RegisterListener<&GooglePlayGamesServices::LoadTopScores>(this);
  uiEventManager->RegisterListener<&GooglePlayGamesServices::Authentication>(this);
}

void GooglePlayGamesServices::Start() {
  if (!client) {
    spdlog::info("Games service: no client, the player stays signed out");
    return;
  }
  // A failed silent sign-in shows nothing, since the player asked for nothing. On success both
  // downloads are started at once and neither waits for the other.
  client->SignIn(false, WhileAlive(Liveness(), [this](bool success) {
                   if (!success) return;
                   LoadScore(true);
                   RequestTopScores(false);
                 }));
}

bool GooglePlayGamesServices::SignedIn() const { return client && client->IsSignedIn(); }

void GooglePlayGamesServices::Authentication(const DoAuthentication&) {
  // Someone already signed in gets the event straight away, with no banner and no new request.
  if (SignedIn()) {
    if (uiEventManager) uiEventManager->FireEvent(UserAuthenticated{.isSuccess = true});
    return;
  }
  // The client is read only on success, and success can only come from the client's own answer, so
  // the call with false below works without a client.
  const auto answer = [this](bool success) {
    if (!uiEventManager) return;
    if (success)
      uiEventManager->FireEvent(ShowGameGreenMessage{
          .messageToDisplay = "Signed in as " + PlainLabelText(client->DisplayName(), kMaxNameLength)});
    else
      uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = "Sign in failed"});
    uiEventManager->FireEvent(UserAuthenticated{.isSuccess = success});
  };
  if (!client) {
    answer(false);
    return;
  }
  client->SignIn(true, WhileAlive(Liveness(), answer));
}

void GooglePlayGamesServices::UploadClicked(const ScoreUploadClicked&) {
  if (SignedIn()) {
    UploadScore(Shared::bestScore, Shared::bestLevel);
    return;
  }
  if (!client) {
    UploadAfterSignIn(false);
    return;
  }
  // The best score and level are read when the sign-in answers, not at the click, so the upload
  // takes the values of that moment.
  client->SignIn(true, WhileAlive(Liveness(), [this](bool success) { UploadAfterSignIn(success); }));
}

// Only a failure fires UserAuthenticated here. After a success the upload goes on, and
// LeaderboardUploadSuccess brings its result.
void GooglePlayGamesServices::UploadAfterSignIn(bool success) {
  if (!uiEventManager) return;
  if (success) {
    // The red banner, as the upload flow has always shown it.
    uiEventManager->FireEvent(ShowGameMessage{
        .messageToDisplay = "Signed in as " + PlainLabelText(client->DisplayName(), kMaxNameLength)});
    UploadScore(Shared::bestScore, Shared::bestLevel);
    return;
  }
  uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = "Sign in failed"});
  uiEventManager->FireEvent(UserAuthenticated{.isSuccess = false});
}

void GooglePlayGamesServices::UploadScore(int score, int maxLevel) {
  if (!SignedIn()) {
    if (!uiEventManager) return;
    uiEventManager->FireEvent(LeaderboardUploadSuccess{.isSuccess = false});
    uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = "User Not authenticated"});
    return;
  }
  const engine::LivenessPtr& life = Liveness();
  // The best score's outcome is not used: only the second report decides the answer.
  client->ReportScore(score, bestScoreBoardId, WhileAlive(life, [this, life, maxLevel](bool) {
                        // The level is reported from inside the first answer, so the two reports
                        // never overlap. life is captured again because the inner callback needs
                        // its own check: the component may go between the two answers.
                        client->ReportScore(
                            maxLevel, maxAreaBoardId, WhileAlive(life, [this](bool success) {
                              // The standing is loaded again even after a failed report. Its
                              // answer comes from a later drain of the queue, so
                              // LeaderboardUploadSuccess is fired before any new rank message.
                              LoadScore(false);
                              if (uiEventManager)
                                uiEventManager->FireEvent(LeaderboardUploadSuccess{.isSuccess = success});
                            }));
                      }));
}

std::string GooglePlayGamesServices::RankMessage(int rank, std::int64_t value) {
  // Rank 50 still counts as top and 51 does not: rank 7 with value 1200 gives "You are a Top
  // player Now. Rank : #7 score : 1200". LoadScore uses the same limit to pick the green banner,
  // so both must change together.
  if (rank <= 50)
    return "You are a Top player Now. Rank : #" + std::to_string(rank) + " score : " + std::to_string(value);
  return "Your Leaderboard score Rank : #" + std::to_string(rank) + " score : " + std::to_string(value);
}

void GooglePlayGamesServices::LoadScore(bool initialFetch) {
  if (!client) return;
  client->LoadScores(
      bestScoreBoardId, LeaderboardStart::PlayerCentered, 1,
      WhileAlive(Liveness(), [this, initialFetch](LeaderboardScores answer) {
        std::int64_t value = 0;
        for (const LeaderboardScore& entry : answer.entries) {
          Shared::rank = entry.rank;
          Shared::leaderBoardUploadedScore = entry.value;
          value = entry.value;
        }
        // Ranks start at 1, so a smaller value means no standing. The chain ends here, without a
        // message, LoadLevel or SyncScore.
        if (Shared::rank < 1) return;
        if (!initialFetch && uiEventManager) {
          if (Shared::rank <= 50)
            uiEventManager->FireEvent(
                ShowGameGreenMessage{.messageToDisplay = RankMessage(Shared::rank, value)});
          else
            uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = RankMessage(Shared::rank, value)});
        }
        // The screen is checked as the answer comes in, because the player may have moved on since
        // the request.
        if (Shared::currentScreenID == Constants::ScreenIDs::ACHIEVEMENTS && uiEventManager)
          uiEventManager->FireEvent(UpdateRank{});
        // Comes last because SyncScore sends score and level together, and the score field has
        // been filled above.
        LoadLevel();
      }));
}

void GooglePlayGamesServices::LoadLevel() {
  if (!client) return;
  client->LoadScores(maxAreaBoardId, LeaderboardStart::PlayerCentered, 1,
                     WhileAlive(Liveness(), [this](LeaderboardScores answer) {
                       // An answer without entries leaves the level as it was, and SyncScore is
                       // fired all the same.
                       for (const LeaderboardScore& entry : answer.entries)
                         Shared::leaderBoardUploadedLevel = entry.value;
                       if (uiEventManager)
                         uiEventManager->FireEvent(SyncScore{.score = Shared::leaderBoardUploadedScore,
                                                             .level = Shared::leaderBoardUploadedLevel});
                     }));
}

void GooglePlayGamesServices::LoadTopScores(const game::LoadTopScores&) { RequestTopScores(true); }

void GooglePlayGamesServices::RequestTopScores(bool askedByScreen) {
  if (!client) return;
  const engine::LivenessPtr& life = Liveness();
  client->LoadScores(
      bestScoreBoardId, LeaderboardStart::TopScores, ConfigStates::leaderboardFetchLimit,
      WhileAlive(life, [this, life, askedByScreen](LeaderboardScores top) {
        // Cleared only now, so the earlier list stays in place while the request is under way.
        Shared::topPlayerScoreList.clear();
        std::vector<std::string> ids;
        for (const LeaderboardScore& entry : top.entries) {
          // An id is outside input as much as a name: shown as plain text.
          Shared::topPlayerScoreList.push_back(MyLeaderBoardData{
              .playerName = PlainLabelText(entry.userId, kMaxNameLength), .score = entry.value});
          // Keeps the raw id, since the service is asked for profiles by it and the cleaned text
          // could differ. ids and the list grow together, so the same index means the same player;
          // LoadUserNames relies on this.
          ids.push_back(entry.userId);
        }
        client->LoadScores(
            maxAreaBoardId, LeaderboardStart::TopScores, 1,
            WhileAlive(life, [this, askedByScreen, ids = std::move(ids)](LeaderboardScores area) mutable {
              // Without a row the earlier best level stays; a row in an answer marked invalid sets
              // it to 0.
              if (!area.entries.empty())
                Shared::leaderBoardBestLevel = area.valid ? area.entries.front().value : 0;
              if (Shared::topPlayerScoreList.empty()) {
                // The screen moves on only if the dialog is still showing, so a player who has
                // left it is not pulled away. The request made at start never switches screens.
                if (askedByScreen && uiEventManager &&
                    Shared::currentScreenID == Constants::ScreenIDs::DIALOG)
                  uiEventManager->FireEvent(ShowNewScreen{.newScreenID = Constants::ScreenIDs::LEADERBOARD,
                                                          .currentScreenID = Constants::ScreenIDs::DIALOG});
                return;
              }
              // The list is not empty here and entries come best first, so the front row holds the
              // board's best score.
              Shared::leaderBoardBestScore = Shared::topPlayerScoreList.front().score;
              LoadUserNames(std::move(ids));
            }));
      }));
}

void GooglePlayGamesServices::LoadUserNames(std::vector<std::string> ids) {
  if (!client) return;
  // One copy goes to the client and the other stays with the callback. It is made beforehand
  // because the order in which arguments are evaluated is not fixed, and the capture below empties
  // ids.
  std::vector<std::string> asked = ids;
  client->LoadProfiles(
      std::move(asked),
      WhileAlive(Liveness(), [this, ids = std::move(ids)](std::vector<PlayerProfile> profiles) {
        for (const PlayerProfile& profile : profiles) {
          if (!profile.displayName) continue;
          const std::string name = PlainLabelText(*profile.displayName, kMaxNameLength);
          if (name.empty()) continue;  // nothing to show: the id stays
          // Profiles are matched by id, not by position, so they may come in any order or be
          // incomplete. With ids a, b, c, a profile for c gives index 2 and renames the third row.
          const auto found = std::ranges::find(ids, profile.id);
          if (found == ids.end()) continue;
          const auto at = static_cast<std::size_t>(found - ids.begin());
          // A second answer may have replaced the list meanwhile.
          if (at < Shared::topPlayerScoreList.size()) Shared::topPlayerScoreList[at].playerName = name;
        }
        // Fired even when no name was found; the rows then still show their ids.
        if (uiEventManager) uiEventManager->FireEvent(LeaderboardDataLoded{});
      }));
}

}  // namespace game
