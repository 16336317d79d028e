// The public boards through the real programs: replays the game recorded are uploaded
// to a real fernhollow-server that plays them with the real game, on SQLite and on
// PostgreSQL. A run's true score is taken and ranks; a claim above it, a replay with
// one swipe changed, an upload without a replay and another content's replay are each
// refused; a continued run's replay verifies.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "../server/PostgresCluster.h"
#include "../server/ServerProcess.h"
#include "../support/TempFolder.h"
#include "Scenario.h"
#include "app/replay/Replay.h"
#include "server/ReplayChecker.h"

namespace {

using nlohmann::json;
using scenario::Game;
using scenario::ReadAll;

// What fernhollow --verify-replay says the replay reaches.
json Verify(const std::filesystem::path& replay) { return scenario::Verify(replay).line; }

class VerifiedBoards : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      if (!test_support::PostgresCluster::Available()) GTEST_SKIP() << "PostgreSQL 15 is not installed";
      cluster.emplace();
    }
    const std::string db = cluster ? cluster->Url() : "sqlite:" + (folder.path / "server.db").string();
    server.emplace(folder.path, std::vector<std::string>{"--db", db, "--verifier",
                                                         std::string(FH_BINARY_DIR) + "/app/fernhollow",
                                                         "--sync-interval-ms", "0", "--rate-per-token", "0"});
  }
  struct Answer {
    int status = 0;
    json body;
  };
  Answer Upload(const std::string& token, const std::string& board, std::int64_t claim,
                const std::optional<std::string>& replay) {
    json body = {{"value", claim}};
    if (replay) body["replay"] = server::EncodeBase64(*replay);
    auto client = server->Client();
    const auto res = client.Post("/v1/boards/" + board + "/scores", {{"Authorization", "Bearer " + token}},
                                 body.dump(), "application/json");
    if (!res) return {};
    return {res->status, json::parse(res->body, nullptr, false)};
  }

  test_support::TempFolder folder;
  std::optional<test_support::PostgresCluster> cluster;
  std::optional<test_support::ServerProcess> server;
};

TEST_P(VerifiedBoards, TakeOnlyWhatTheRunsReplayReaches) {
  // The bot plays two minutes; the game keeps its best run's replay beside the saves.
  Game bot;
  const scenario::Run run =
      bot.Play("", {"--autoplay", "--seed", "3", "--world", "x1", "--width", "6", "--seconds", "120",
                    "--record", (bot.DataFolder() / "launch.replay").string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const auto kept = bot.DataFolder() / "data" / "SysConfig" / "rwd" / "best-score.replay";
  const std::string replay = ReadAll(kept);
  const json reached = Verify(kept);
  ASSERT_EQ(reached["ok"], true) << reached.dump();
  const int score = reached["score"];
  ASSERT_GT(score, 0);

  auto client = server->Client();
  const std::string ada = test_support::RegisterPlayer(client, "Ada");
  const std::string bo = test_support::RegisterPlayer(client, "Bo");

  Answer a = Upload(ada, "best_score", score + 1, replay);
  EXPECT_EQ(a.status, 422);
  EXPECT_EQ(a.body["error"], "score not reached by its replay");
  a = Upload(ada, "best_score", score, std::nullopt);
  EXPECT_EQ(a.status, 400) << "no replay, no score";

  // Another content's replay: the player is told to update, not that it cheated.
  auto decoded = std::get<app::replay::Replay>(app::replay::Decode(replay));
  decoded.header.content = "0000000000000000";
  a = Upload(ada, "best_score", 1, app::replay::Encode(decoded));
  EXPECT_EQ(a.status, 409);
  EXPECT_NE(a.body.value("error", "").find("update the game to post scores"), std::string::npos) << a.body;

  const auto top = [&] {
    auto c = server->Client();
    const auto res = c.Get("/v1/boards/best_score/top?limit=10");
    return res ? json::parse(res->body) : json();
  };
  EXPECT_EQ(top()["total"], 0) << "nothing refused reached the board";

  a = Upload(ada, "best_score", score, replay);
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(a.body["value"], score);
  EXPECT_EQ(a.body["rank"], 1);
  a = Upload(bo, "max_area", reached["area"], ReadAll(kept.parent_path() / "best-area.replay"));
  EXPECT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(top()["entries"][0]["value"], score);
}

// One swipe turned another way plays another game: uploaded with the first game's
// value, the one that reaches less is refused.
TEST_P(VerifiedBoards, RefuseAReplayWithOneSwipeChanged) {
  Game game;
  const auto file = game.DataFolder() / "run.replay";
  const scenario::Run recorded = scenario::RecordSwipes(game, file);
  ASSERT_EQ(recorded.exitCode, 0) << recorded.stderrText;
  const std::string original = ReadAll(file);
  auto replay = std::get<app::replay::Replay>(app::replay::Decode(original));
  int swipes = 0;
  for (auto& frame : replay.frames)
    for (auto& e : frame.events)
      if (e.kind == app::replay::FrameEvent::Kind::Input && e.input.type == engine::InputEventType::TouchUp &&
          ++swipes == 2) {
        // The second swipe, down the screen, goes left instead.
        e.input.position.x = 180;
        e.input.position.y = 900;
      }
  ASSERT_GE(swipes, 2);
  const std::string changed = app::replay::Encode(replay);
  const auto changedFile = game.DataFolder() / "changed.replay";
  std::ofstream(changedFile, std::ios::binary) << changed;

  const json first = Verify(file), second = Verify(changedFile);
  ASSERT_EQ(first["ok"], true) << first.dump();
  ASSERT_EQ(second["ok"], true) << second.dump();
  // Whichever board the two games part on, the one below is uploaded with the other's value.
  const char* board = first["score"] != second["score"] ? "best_score" : "max_area";
  const char* key = first["score"] != second["score"] ? "score" : "area";
  ASSERT_NE(first[key], second[key]) << "the changed swipe played another game: " << first << " " << second;
  const bool changedIsLower = second[key].get<int>() < first[key].get<int>();
  const std::string& lower = changedIsLower ? changed : original;
  const int higher = std::max(first[key].get<int>(), second[key].get<int>());

  auto client = server->Client();
  const std::string ada = test_support::RegisterPlayer(client, "Ada");
  const Answer a = Upload(ada, board, higher, lower);
  EXPECT_EQ(a.status, 422) << a.body;
  EXPECT_EQ(a.body["error"], "score not reached by its replay");
  EXPECT_EQ(Upload(ada, board, higher, changedIsLower ? original : changed).status, 200);
}

// A run saved for later and continued in a second launch: the second launch's replay
// holds the save it began from, and the server plays it from there.
TEST_P(VerifiedBoards, TakeAContinuedRunsReplay) {
  Game game;
  const auto file = game.DataFolder() / "continued.replay";
  const scenario::Run second = scenario::RecordContinuedRun(game, file);
  ASSERT_EQ(second.exitCode, 0) << second.stderrText;
  ASSERT_EQ(second.Events("StartOrLoadGameFromGameManager").at(0)["fields"]["isLoadGame"], true);
  const json reached = Verify(file);
  ASSERT_EQ(reached["ok"], true) << reached.dump();

  auto client = server->Client();
  const std::string ada = test_support::RegisterPlayer(client, "Ada");
  const Answer a = Upload(ada, "max_area", reached["area"], ReadAll(file));
  EXPECT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(a.body["value"], reached["area"]);
}

// The game's own upload flow sends the kept replays of its best runs: a server that plays
// them takes the upload; one that cannot play this build's replays is shown as such, and
// an upload without replays as the failure it is, never as a success.
TEST(VerifiedBoardsFromTheGame, TheUploadCarriesTheBestRunsReplaysAndARefusalShowsAsOne) {
  test_support::TempFolder folder;
  const std::filesystem::path standIn = folder.path / "other-build-verifier";
  std::ofstream(standIn) << "#!/bin/sh\necho '{\"ok\":false,\"error\":\"replay of another "
                            "build\",\"reason\":\"other build\"}'\nexit 1\n";
  std::filesystem::permissions(standIn, std::filesystem::perms::owner_all);
  test_support::ServerProcess verifying(
      folder.path, {"--db", "sqlite:" + (folder.path / "a.db").string(), "--verifier",
                    std::string(FH_BINARY_DIR) + "/app/fernhollow", "--sync-interval-ms", "0"});
  test_support::ServerProcess otherBuild(
      folder.path, {"--db", "sqlite:" + (folder.path / "b.db").string(), "--verifier", standIn.string()});
  const std::string upload = "2.5 press BtnAchievementsClicked\n7 press BtnUploadClicked\n40 state\n";
  // The server plays each replay in wall-clock time while the headless game runs as fast
  // as it can: the dialog and the launch wait long enough in game time for that.
  const std::vector<std::string> patient = {"--set", "DialogScreenSript.loadingWayOutSeconds=600",
                                            "--seconds", "1200"};
  const auto withServer = [&](const test_support::ServerProcess& server) {
    std::vector<std::string> args = patient;
    args.insert(args.end(), {"--services", server.Url()});
    return args;
  };

  // A best without its replay (set before replays were kept, or its copy lost) is not
  // posted, and the player is told how to post one.
  Game fresh;
  const scenario::Run bare =
      fresh.Play("", {"--autoplay", "--seed", "3", "--world", "x1", "--width", "6", "--seconds", "120"});
  ASSERT_EQ(bare.exitCode, 0) << bare.stderrText;
  const auto saves = fresh.DataFolder() / "data" / "SysConfig" / "rwd";
  ASSERT_TRUE(std::filesystem::remove(saves / "best-score.replay"));
  ASSERT_TRUE(std::filesystem::remove(saves / "best-area.replay"));
  const scenario::Run refused = fresh.Play(upload, withServer(verifying));
  ASSERT_EQ(refused.exitCode, 0) << refused.stderrText;
  EXPECT_THAT(refused.Messages(),
              testing::Contains("No replay of this best is kept: set a new best to post it"));
  EXPECT_THAT(refused.Messages(), testing::Not(testing::Contains("Leaderboard updated Successfully")));

  // An ordinary launch keeps its best runs' replays: the next upload carries them.
  Game bot;
  const scenario::Run played =
      bot.Play("", {"--autoplay", "--seed", "3", "--world", "x1", "--width", "6", "--seconds", "120"});
  ASSERT_EQ(played.exitCode, 0) << played.stderrText;
  // A server that plays no replay of this build: the player is told to update.
  const scenario::Run update = bot.Play(upload, withServer(otherBuild));
  ASSERT_EQ(update.exitCode, 0) << update.stderrText;
  EXPECT_THAT(update.Messages(), testing::Contains("Update the game to post scores")) << update.stderrText;
  EXPECT_THAT(update.Messages(), testing::Not(testing::Contains("Leaderboard updated Successfully")));
  const scenario::Run taken = bot.Play(upload, withServer(verifying));
  ASSERT_EQ(taken.exitCode, 0) << taken.stderrText;
  EXPECT_THAT(taken.Messages(), testing::Contains("Leaderboard updated Successfully")) << taken.stderrText;
}

INSTANTIATE_TEST_SUITE_P(Stores, VerifiedBoards, testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
