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
constexpr std::size_t kMostKnownNames = 1000;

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
  client->SignIn(false, WhileAlive(Liveness(), [this](bool success) {
                   if (!success) return;
                   LoadScore(true);
                   RequestTopScores(false, kNoDeadline);
                 }));
}

void GooglePlayGamesServices::Update() {
  if (!client) return;
  if (!client->Unreachable()) {
    toldUnreachable = false;  // a later outage is told again
    return;
  }
  if (toldUnreachable || Shared::currentScreenID != Constants::ScreenIDs::ACHIEVEMENTS || !uiEventManager)
    return;
  toldUnreachable = true;
  uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = kUnreachableMessage});
}

template <class Send>
void GooglePlayGamesServices::Within(Clock::time_point deadline, Send send) {
  client->SetDeadline(deadline);
  send();
  client->SetDeadline(kNoDeadline);
}

GooglePlayGamesServices::Clock::time_point GooglePlayGamesServices::NewFlowDeadline() const {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(flowSeconds));
}

bool GooglePlayGamesServices::SignedIn() const { return client && client->IsSignedIn(); }

void GooglePlayGamesServices::Authentication(const DoAuthentication&) {
  flowDeadline = NewFlowDeadline();
  if (SignedIn()) {
    if (uiEventManager) uiEventManager->FireEvent(UserAuthenticated{.isSuccess = true});
    return;
  }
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
  Within(flowDeadline, [&] { client->SignIn(true, WhileAlive(Liveness(), answer)); });
}

void GooglePlayGamesServices::UploadClicked(const ScoreUploadClicked&) {
  flowDeadline = NewFlowDeadline();
  if (SignedIn()) {
    Report(Shared::bestScore, Shared::bestLevel, flowDeadline);
    return;
  }
  if (!client) {
    UploadAfterSignIn(false, flowDeadline);
    return;
  }
  Within(flowDeadline, [&] {
    client->SignIn(true, WhileAlive(Liveness(), [this, deadline = flowDeadline](bool success) {
                     UploadAfterSignIn(success, deadline);
                   }));
  });
}

void GooglePlayGamesServices::UploadAfterSignIn(bool success, Clock::time_point deadline) {
  if (!uiEventManager) return;
  if (success) {
    // The red banner, as the upload flow has always shown it.
    uiEventManager->FireEvent(ShowGameMessage{
        .messageToDisplay = "Signed in as " + PlainLabelText(client->DisplayName(), kMaxNameLength)});
    Report(Shared::bestScore, Shared::bestLevel, deadline);
    return;
  }
  uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = "Sign in failed"});
  uiEventManager->FireEvent(UserAuthenticated{.isSuccess = false});
}

void GooglePlayGamesServices::Report(int score, int maxLevel, Clock::time_point deadline) {
  if (!SignedIn()) {
    if (!uiEventManager) return;
    uiEventManager->FireEvent(LeaderboardUploadSuccess{.isSuccess = false});
    uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = "User Not authenticated"});
    return;
  }
  // The two reports do not depend on each other: both go out at once, and the upload is
  // a success only when the service took both.
  struct Outcome {
    int unanswered = 2;
    bool score = false;
    bool area = false;
    bool updateNeeded = false;
    bool replayMissing = false;
  };
  auto outcome = std::make_shared<Outcome>();
  // The answer to one of the two reports, whose outcome goes to `taken`.
  const auto answer = [this, outcome, deadline](bool Outcome::*taken) {
    return [this, outcome, deadline, taken](bool success) {
      outcome.get()->*taken = success;
      if (!success) {
        // Why the report was refused, as the client says right after its answer.
        outcome->updateNeeded = outcome->updateNeeded || client->UpdateNeeded();
        outcome->replayMissing = outcome->replayMissing || client->ReplayMissing();
      }
      if (--outcome->unanswered > 0) return;
      // An answer after the flow's time comes after the dialog gave up: the standing is
      // loaded again all the same, but without the rank message.
      LoadScore(Clock::now() >= deadline);
      if (!outcome->score || !outcome->area)
        spdlog::warn("Games service: the upload was not taken whole (best score {}, best area {})",
                     outcome->score ? "taken" : "refused", outcome->area ? "taken" : "refused");
      if (uiEventManager)
        uiEventManager->FireEvent(LeaderboardUploadSuccess{.isSuccess = outcome->score && outcome->area,
                                                           .scoreAccepted = outcome->score,
                                                           .areaAccepted = outcome->area,
                                                           .updateNeeded = outcome->updateNeeded,
                                                           .replayMissing = outcome->replayMissing});
    };
  };
  const engine::LivenessPtr& life = Liveness();
  Within(deadline, [&] {
    client->ReportScore(score, bestScoreBoardId, WhileAlive(life, answer(&Outcome::score)));
    client->ReportScore(maxLevel, maxAreaBoardId, WhileAlive(life, answer(&Outcome::area)));
  });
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

void GooglePlayGamesServices::LoadTopScores(const game::LoadTopScores&) {
  // Part of the flow that a sign-in on request began, or a flow of its own.
  if (flowDeadline <= Clock::now()) flowDeadline = NewFlowDeadline();
  RequestTopScores(true, flowDeadline);
}

void GooglePlayGamesServices::RequestTopScores(bool askedByScreen, Clock::time_point deadline) {
  if (!client) return;
  // The top scores and the top area do not depend on each other: both go out at once.
  struct Answers {
    int unanswered = 2;
    LeaderboardScores top;
    LeaderboardScores area;
  };
  auto answers = std::make_shared<Answers>();
  // Once both lists have come.
  const auto bothAnswered = [this, answers, askedByScreen, deadline] {
    Shared::topPlayerScoreList.clear();
    Shared::topPlayerScoreListFailed = !answers->top.valid;
    std::vector<std::string> ids;
    for (const LeaderboardScore& entry : answers->top.entries) {
      // A name loaded before stands in until this list's names come; an id is outside
      // input as much as a name: shown as plain text.
      const auto known = knownNames.find(entry.userId);
      Shared::topPlayerScoreList.push_back(MyLeaderBoardData{
          .playerName =
              known != knownNames.end() ? known->second : PlainLabelText(entry.userId, kMaxNameLength),
          .score = entry.value});
      ids.push_back(entry.userId);
    }
    listIds = ids;
    if (!answers->area.entries.empty())
      Shared::leaderBoardBestLevel = answers->area.valid ? answers->area.entries.front().value : 0;
    if (Shared::topPlayerScoreList.empty()) {
      if (askedByScreen && uiEventManager)
        uiEventManager->FireEvent(TopScoresUnavailable{.loadFailed = !answers->top.valid});
      return;
    }
    Shared::leaderBoardBestScore = Shared::topPlayerScoreList.front().score;
    NameTopPlayers(std::move(ids), deadline);
  };
  // The answer to one of the two downloads, which goes to `list`.
  const auto answer = [answers, bothAnswered](LeaderboardScores Answers::*list) {
    return [answers, bothAnswered, list](LeaderboardScores scores) {
      answers.get()->*list = std::move(scores);
      if (--answers->unanswered <= 0) bothAnswered();
    };
  };
  const engine::LivenessPtr& life = Liveness();
  Within(deadline, [&] {
    client->LoadScores(bestScoreBoardId, LeaderboardStart::TopScores, ConfigStates::leaderboardFetchLimit,
                       WhileAlive(life, answer(&Answers::top)));
    client->LoadScores(maxAreaBoardId, LeaderboardStart::TopScores, 1,
                       WhileAlive(life, answer(&Answers::area)));
  });
}

void GooglePlayGamesServices::NameTopPlayers(std::vector<std::string> ids, Clock::time_point deadline) {
  if (!client) return;
  std::vector<std::string> asked = ids;
  Within(deadline, [&] {
    client->LoadProfiles(
        std::move(asked),
        WhileAlive(Liveness(), [this, ids = std::move(ids)](std::vector<PlayerProfile> profiles) {
          // Names of players long gone from the top are not kept for ever.
          if (knownNames.size() > kMostKnownNames) knownNames.clear();
          for (const PlayerProfile& profile : profiles) {
            if (!profile.displayName) continue;
            const std::string name = PlainLabelText(*profile.displayName, kMaxNameLength);
            if (name.empty()) continue;  // nothing to show: the id stays
            if (std::ranges::find(ids, profile.id) == ids.end()) continue;
            knownNames[profile.id] = name;
            // By id, in the list as it is now: another download may have replaced it
            // meanwhile (the start's and a screen's overlap), in another order.
            for (std::size_t at = 0; at < listIds.size() && at < Shared::topPlayerScoreList.size(); ++at)
              if (listIds[at] == profile.id) Shared::topPlayerScoreList[at].playerName = name;
          }
          if (uiEventManager) uiEventManager->FireEvent(LeaderboardDataLoded{});
        }));
  });
}

}  // namespace game
