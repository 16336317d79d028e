/*
 * Checks sign-in, score upload, the top-player list and the merge of local and server scores
 * against a fake client. A test sets up the client's boards and the shared static values, fires a
 * UI record or calls LoadScore, and lets ServiceScene run frames and hand over the queued answers.
 * It then compares the logged events, the client's requests, the shared values and the saved
 * files. The shared values are process-wide and reset by each ServiceScene, so a test must build
 * its scene first and set its bests afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../support/FakeGamesService.h"
#include "../../support/TempFolder.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsLeaderboards.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/persistence/DataManager.h"
#include "game/services/ConfigStates.h"
#include "game/services/GooglePlayGamesServices.h"
#include "game/services/HandOverQueue.h"
#include "game/services/ScoreSync.h"

namespace {

using Shared = game::UiUpdatedStaticValues;
using test_support::FakeGamesService;

// The UI bus, the games-service component and the merge on a fake client whose answers
// wait in a queue until Settle(). Heard events are logged in order.
class ServiceScene {
 public:
  // storedToken: the first frame's silent sign-in succeeds; otherwise it fails before
  // the test begins, and the player is signed out until the test says otherwise.
  explicit ServiceScene(bool storedToken = false) {
    // Shared values and settings are static and outlive a test. Without both resets a fetch limit
    // or best score set by one test would leak into the next, and the test that relies on the
    // default limit would fail.
    Shared::ResetToInitialValues();
    game::ConfigStates::ResetToInitialValues();
    game::DataManager::SetPersistentDataPath(data.path);
    ui = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    Listen<game::UserAuthenticated>([](const auto& r) { return "UserAuthenticated " + Flag(r.isSuccess); });
    Listen<game::LeaderboardUploadSuccess>([](const auto& r) {
      std::string text = "LeaderboardUploadSuccess " + Flag(r.isSuccess);
      if (!r.isSuccess && r.scoreAccepted) text += " (score taken)";
      if (!r.isSuccess && r.areaAccepted) text += " (area taken)";
      return text;
    });

    Listen<game::ShowGameMessage>([](const auto& r) { return "red: " + r.messageToDisplay; });
    Listen<game::ShowGameGreenMessage>([](const auto& r) { return "green: " + r.messageToDisplay; });
    Listen<game::SyncScore>(
        [](const auto& r) { return "SyncScore " + std::to_string(r.score) + " " + std::to_string(r.level); });
    Listen<game::UpdateRank>([](const auto&) { return std::string("UpdateRank"); });
    Listen<game::LeaderboardDataLoded>([](const auto&) { return std::string("LeaderboardDataLoded"); });
    Listen<game::UpdateScoreAndLevelDataComingFromServer>(
        [](const auto&) { return std::string("UpdateScoreAndLevelDataComingFromServer"); });
    // Created inactive, so that the client and ScoreSync are in place before the object is
    // switched on and the first frame tries the silent sign-in.
    engine::GameObject& object = scene.CreateObject("GamesService", nullptr, false);
    services = &object.AddComponent<game::GooglePlayGamesServices>();
    services->client = &client;
    object.AddComponent<game::ScoreSync>();
    object.SetActive(true);
    // No frame has run yet, so this still decides how the silent sign-in ends. With a stored token
    // nothing is settled here, and the test can fill the boards before that first frame.
    client.signedIn = storedToken;
    if (!storedToken) Settle();
    // Drops the silent sign-in's request, so a test sees only its own. The event log needs no
    // clearing: a silent sign-in that fails announces nothing, and the exact logs compared below
    // depend on that.
    client.requests.clear();
  }
  ~ServiceScene() { Shared::ResetToInitialValues(); }

  // Runs frames and answers until nothing is waiting.
  void Settle() {
    // An answer can lead to a new request, so a frame that handed over anything is followed by
    // another; the loop ends at the first frame with nothing handed over and nothing queued. The
    // limit of 20 frames, 0.4 s of game time, keeps an exchange that never ends from hanging the
    // test.
    for (int i = 0; i < 20; ++i) {
      scene.RunFrame(0.02f);
      if (queue.Drain() == 0 && queue.Empty()) return;
    }
  }
  template <class T>
  void Fire(const T& record) {
    // Returns only after the answers are in. Tests that look at the state between request and
    // answer fire on the bus themselves.
    ui->FireEvent(record);
    Settle();
  }

  // Members are destroyed in reverse order, so the folder is still there while the scene is torn
  // down. The queue likewise has to come before the client that is built on it.
  test_support::TempFolder data;
  engine::Scene scene;
  game::HandOverQueue queue;
  FakeGamesService client{queue};
  game::UIEventManager* ui = nullptr;
  game::GooglePlayGamesServices* services = nullptr;
  std::vector<std::string> heard;

 private:
  static std::string Flag(bool value) { return value ? "true" : "false"; }
  template <class T, class Fn>
  void Listen(Fn describe) {
    // The describing function is copied into the listener, because the lambda passed in is gone
    // once the constructor's statement ends.
    ui->RegisterListener<T>(this, nullptr, [this, describe](const T& r) { heard.push_back(describe(r)); });
  }
};

TEST(GooglePlayGamesServices, RankMessageGreenUpToFiftyRedAfterAndNoneWithoutRank) {
  struct Case {
    int playersAhead;  // the player's rank is this + 1; -1: not on the board
    std::vector<std::string> expected;
  };
  // 49 players ahead make rank 50, the last green one; 50 ahead make rank 51 and red. Without a
  // row on the board there is neither a message nor a merge event, and the rank reads -1 + 1 = 0.
  const Case cases[] = {
      {49, {"green: You are a Top player Now. Rank : #50 score : 100", "SyncScore 100 0"}},
      {50, {"red: Your Leaderboard score Rank : #51 score : 100", "SyncScore 100 0"}},
      {-1, {}},
  };
  for (const Case& c : cases) {
    ServiceScene s;
    s.client.signedIn = true;
    Shared::bestScore = 100;  // as on the board: no merge
    if (c.playersAhead >= 0) {
      s.client.FillBoard("best_score", c.playersAhead, 5000, 10);
      s.client.boards["best_score"].push_back({"me", 100, c.playersAhead + 1});
    }
    // With false the rank message is shown; the merge test further down passes true and hears
    // none.
    s.services->LoadScore(false);
    s.Settle();
    EXPECT_EQ(s.heard, c.expected) << "players ahead: " << c.playersAhead;
    EXPECT_EQ(Shared::rank, c.playersAhead + 1);
  }
  EXPECT_EQ(game::GooglePlayGamesServices::RankMessage(3, 1520),
            "You are a Top player Now. Rank : #3 score : 1520");
}

TEST(GooglePlayGamesServices, UploadReportsScoreAndAreaTogetherAndSucceedsOnlyWhenBothAreTaken) {
  struct Case {
    std::vector<std::string> failing;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "LeaderboardUploadSuccess true"},
      {{"best_score"}, "LeaderboardUploadSuccess false (area taken)"},
      {{"max_area"}, "LeaderboardUploadSuccess false (score taken)"},
      {{"best_score", "max_area"}, "LeaderboardUploadSuccess false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ServiceScene s;
    s.client.signedIn = true;
    Shared::bestScore = 900;
    Shared::bestLevel = 9;
    Shared::currentScreenID = game::Constants::ScreenIDs::ACHIEVEMENTS;
    for (const std::string& board : c.failing) s.client.failingBoards[board] = true;
    // Fired on the bus directly, since Fire would also deliver the answers and the two reports
    // could not be seen on their own.
    s.ui->FireEvent(game::ScoreUploadClicked{});
    // Both reports are out before either answers.
    EXPECT_EQ(s.client.requests, (std::vector<std::string>{"Report best_score 900", "Report max_area 9"}));
    s.Settle();
    // Reloaded whatever the outcome; not ranked when the score was refused: no message.
    ASSERT_GE(s.client.requests.size(), 3U);
    EXPECT_EQ(s.client.requests[2], "Load best_score mine 1");
    ASSERT_FALSE(s.heard.empty());
    // Just the first event is compared, because what follows depends on whether the score was
    // taken.
    EXPECT_EQ(s.heard[0], c.expected);
  }
}

// An upload that answers after its flow's time (the dialog has given up on it) reloads
// the player's standing without the rank message.
TEST(GooglePlayGamesServices, AnUploadAnsweringAfterItsTimeReloadsWithoutTheRankMessage) {
  ServiceScene s;
  s.client.signedIn = true;
  s.services->flowSeconds = 0;  // every answer comes late
  Shared::bestScore = 120;
  Shared::bestLevel = 3;
  s.Fire(game::ScoreUploadClicked{});
  // An upload answered in time also logs the green rank message between these two events, as the
  // next test shows. Here only the message is left out: the merge event still comes and the rank
  // is still updated.
  EXPECT_EQ(s.heard, (std::vector<std::string>{"LeaderboardUploadSuccess true", "SyncScore 120 3"}));
  EXPECT_EQ(Shared::rank, 1);
}

TEST(GooglePlayGamesServices, UploadSignsInFirstAndARefusalEndsTheFlow) {
  ServiceScene accepted;
  Shared::bestLevel = 3;
  Shared::bestScore = 120;  // set again: the fixture's settling may not touch it
  accepted.Fire(game::ScoreUploadClicked{});
  // The player is now ranked: the rank message and the merge follow the answer.
  EXPECT_EQ(accepted.heard,
            (std::vector<std::string>{"red: Signed in as Fox 17", "LeaderboardUploadSuccess true",
                                      "green: You are a Top player Now. Rank : #1 score : 120",
                                      "SyncScore 120 3"}));
  EXPECT_EQ(accepted.client.requests[1], "Report best_score 120");

  ServiceScene refused;
  refused.client.signInAccepted = false;
  refused.Fire(game::ScoreUploadClicked{});
  EXPECT_EQ(refused.heard, (std::vector<std::string>{"red: Sign in failed", "UserAuthenticated false"}));
  // A refused sign-in ends the upload before any report goes out.
  EXPECT_EQ(refused.client.requests, (std::vector<std::string>{"SignIn interactive"}));
  refused.heard.clear();
  // A refusal is not remembered as final: asking again runs the sign-in again and reports the same
  // pair of events.
  refused.Fire(game::DoAuthentication{});
  EXPECT_EQ(refused.heard, (std::vector<std::string>{"red: Sign in failed", "UserAuthenticated false"}));

  ServiceScene noClient;
  // Taken away only after the scene has settled. A missing client must end like a refused sign-in,
  // so that whoever asked still gets an answer.
  noClient.services->client = nullptr;
  noClient.Fire(game::DoAuthentication{});
  EXPECT_EQ(noClient.heard, (std::vector<std::string>{"red: Sign in failed", "UserAuthenticated false"}));
}

TEST(GooglePlayGamesServices, TopScoresGetTheirNamesByIdWhateverTheOrderOfTheProfiles) {
  ServiceScene s;
  s.client.signedIn = true;
  // The limit is above the 23 rows on the board, so the list ends at 23 and the profile request
  // names 23 players, not 25.
  game::ConfigStates::leaderboardFetchLimit = 25;
  s.client.FillBoard("best_score", 23, 2300, 100);
  s.client.names.erase("p2");               // no profile: the id stays
  s.client.names["p3"] = "<b>Big</b>\x07";  // markup and a control character from outside
  s.client.boards["max_area"] = {{"p5", 14, 1}};
  s.Fire(game::LoadTopScores{});
  ASSERT_EQ(Shared::topPlayerScoreList.size(), 23U);
  EXPECT_EQ(Shared::topPlayerScoreList[0].playerName, "Player 1");
  EXPECT_EQ(Shared::topPlayerScoreList[0].score, 2300);
  EXPECT_EQ(Shared::topPlayerScoreList[1].playerName, "p2");
  // Each < becomes a « so that no tag can open, while > stays as it is; the control character
  // turns into a question mark.
  EXPECT_EQ(Shared::topPlayerScoreList[2].playerName, "\u00ABb>Big\u00AB/b>?");
  EXPECT_EQ(Shared::topPlayerScoreList[22].playerName, "Player 23");
  EXPECT_EQ(Shared::leaderBoardBestScore, 2300);
  EXPECT_EQ(Shared::leaderBoardBestLevel, 14);
  EXPECT_EQ(s.heard, (std::vector<std::string>{"LeaderboardDataLoded"}));
  EXPECT_EQ(s.client.requests,
            (std::vector<std::string>{"Load best_score top 25", "Load max_area top 1", "Profiles 23"}));
}

TEST(GooglePlayGamesServices, AnEmptyBoardEndsTheTopPlayersWithoutAnnouncingThem) {
  ServiceScene s;
  s.client.signedIn = true;
  s.Fire(game::LoadTopScores{});
  EXPECT_TRUE(s.heard.empty());
  EXPECT_TRUE(Shared::topPlayerScoreList.empty());

  ServiceScene one;  // the default fetch limit: one row
  one.client.signedIn = true;
  one.client.FillBoard("best_score", 3, 300, 10);
  one.Fire(game::LoadTopScores{});
  EXPECT_EQ(Shared::topPlayerScoreList.size(), 1U);
}

// The dialog that asked is told at once when no names will come, and whether the board
// is empty or could not be loaded; a list loaded again shows the names known already.
TEST(GooglePlayGamesServices, TopPlayersThatCannotComeAreToldAndKnownNamesStayWhileNamesLoad) {
  struct Case {
    const char* name;
    bool failing;
    std::vector<std::string> expected;
  };
  const Case cases[] = {{"empty", false, {"TopScoresUnavailable false"}},
                        {"failing", true, {"TopScoresUnavailable true"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceScene s;
    s.client.signedIn = true;
    if (c.failing) {
      // The board has rows here, so it is the failed load that gets told and not an empty board.
      s.client.FillBoard("best_score", 3, 300, 10);
      s.client.failingLoads["best_score"] = true;
    }
    std::vector<std::string> told;
    // ServiceScene does not log this record, so the test listens for it and keeps its own list.
    s.ui->RegisterListener<game::TopScoresUnavailable>(&told, nullptr, [&told](const auto& r) {
      told.push_back(std::string("TopScoresUnavailable ") + (r.loadFailed ? "true" : "false"));
    });
    s.Fire(game::LoadTopScores{});
    EXPECT_EQ(told, c.expected);
    EXPECT_EQ(Shared::topPlayerScoreListFailed, c.failing);
    EXPECT_TRUE(s.heard.empty()) << "no LeaderboardDataLoded";
  }

  ServiceScene s;
  s.client.signedIn = true;
  game::ConfigStates::leaderboardFetchLimit = 3;
  s.client.FillBoard("best_score", 3, 300, 10);
  s.Fire(game::LoadTopScores{});
  ASSERT_EQ(Shared::topPlayerScoreList.size(), 3U);
  // Loaded again: until the profiles answer, the rows carry the names known, not ids.
  s.client.names["p2"] = "Renamed";
  s.ui->FireEvent(game::LoadTopScores{});
  // Steps frames and answers by hand and stops once the profile request is the last one sent.
  // Settle would deliver its answer too, and the rows could not be seen while the names are still
  // loading.
  for (int frame = 0; frame < 20 && s.client.requests.back() != "Profiles 3"; ++frame) {
    s.scene.RunFrame(0.02f);
    s.queue.Drain();
  }
  ASSERT_EQ(s.client.requests.back(), "Profiles 3");
  EXPECT_EQ(Shared::topPlayerScoreList[1].playerName, "Player 2");
  s.Settle();
  EXPECT_EQ(Shared::topPlayerScoreList[1].playerName, "Renamed");
}

TEST(GooglePlayGamesServices, SilentSignInOnTheFirstFrameLoadsStandingMergeAndTopPlayers) {
  ServiceScene s(true);
  // Set before the first frame and equal to the player's row on the board, so the merge has
  // nothing to change.
  Shared::bestScore = 50;
  s.client.FillBoard("best_score", 2, 500, 100);
  s.client.boards["best_score"].push_back({"me", 50, 3});
  s.Settle();
  // No rank message on the first fetch, and no UpdateRank away from the Achievements screen.
  EXPECT_EQ(s.heard, (std::vector<std::string>{"SyncScore 50 0", "LeaderboardDataLoded"}));
}

TEST(GooglePlayGamesServices, AnUnreachableServiceIsToldOnceOnAchievementsAndAgainAfterItCameBack) {
  using S = game::Constants::ScreenIDs;
  ServiceScene s;
  const std::string told = std::string("red: ") + game::GooglePlayGamesServices::kUnreachableMessage;
  struct Step {
    bool unreachable;
    int screen;
    std::size_t toldSoFar;
  };
  // The counts are running totals. Trouble met on the home screen is not told there but waits for
  // Achievements; staying, or leaving for a dialog and coming back, does not repeat it. Only the
  // reachable step in between lets the message come a second time.
  const Step steps[] = {
      {true, S::HOME, 0},         {true, S::ACHIEVEMENTS, 1}, {true, S::ACHIEVEMENTS, 1},
      {true, S::DIALOG, 1},       {true, S::ACHIEVEMENTS, 1}, {false, S::ACHIEVEMENTS, 1},
      {true, S::ACHIEVEMENTS, 2},
  };
  for (const Step& step : steps) {
    s.client.unreachable = step.unreachable;
    Shared::currentScreenID = step.screen;
    s.scene.RunFrame(0.02f);
    EXPECT_EQ(static_cast<std::size_t>(std::ranges::count(s.heard, told)), step.toldSoFar)
        << "screen " << step.screen;
  }
}

TEST(ScoreSync, ABetterServerScoreBecomesTheLocalBestWithTheLargerArea) {
  ServiceScene s;
  s.client.signedIn = true;
  Shared::bestScore = 900;
  Shared::bestLevel = 9;
  const game::ScoreData local{900, 9};
  game::DataManager::SaveDataToDisk(&local);
  // Score and area are merged separately. The server's 1200 beats 900, but its area 7 loses to the
  // local 9, so the local best becomes 1200 and 9. The leaderboard file keeps the server's own
  // pair, 1200 and 7.
  s.client.boards["best_score"] = {{"me", 1200, 4}};
  s.client.boards["max_area"] = {{"me", 7, 2}};
  s.services->LoadScore(true);
  s.Settle();
  EXPECT_EQ(s.heard,
            (std::vector<std::string>{
                "SyncScore 1200 7", "UpdateScoreAndLevelDataComingFromServer",
                "green: Score synced with your Fernhollow account. Best score : 1200 Best Level : 9"}));
  EXPECT_EQ(Shared::bestScore, 1200);
  EXPECT_EQ(Shared::bestLevel, 9);
  EXPECT_EQ(game::DataManager::LoadScoreDataFromDisk(), (game::ScoreData{1200, 9}));
  EXPECT_EQ(game::DataManager::LoadLBDataFromDisk(), (game::LeaderBoardData{1200, 7}));
}

TEST(ScoreSync, AnEqualLocalBestStaysButTheLeaderboardFileLearnsTheUploadedValues) {
  ServiceScene s;
  Shared::bestScore = 1200;
  Shared::bestLevel = 5;
  const game::LeaderBoardData older{1000, 8};
  game::DataManager::SaveLeaderBoardDataToDisk(&older);
  Shared::leaderBoardUploadedScore = 1200;
  Shared::leaderBoardUploadedLevel = 6;
  // The record goes out with zeros: the merge takes the uploaded values from the shared state. The
  // leaderboard file keeps the larger of each pair, 1200 over 1000 and the older 8 over 6, while
  // the equal local best causes no score file to be written.
  s.Fire(game::SyncScore{});
  EXPECT_TRUE(s.heard.size() == 1 && s.heard[0] == "SyncScore 0 0");  // only the test's own firing
  EXPECT_FALSE(game::DataManager::LoadScoreDataFromDisk().has_value());
  EXPECT_EQ(Shared::bestScore, 1200);
  EXPECT_EQ(game::DataManager::LoadLBDataFromDisk(), (game::LeaderBoardData{1200, 8}));
}

}  // namespace
