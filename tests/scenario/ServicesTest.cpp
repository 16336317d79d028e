// The real program with its online services: pointed at a fernhollow-server on
// 127.0.0.1 (--services), the player's score reaches the server's board and the pages
// come back; the next launch is the same player without asking. Without --services the
// same requests go to the local service in the data folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "../server/ServerProcess.h"
#include "../support/TempFolder.h"
#include "Scenario.h"

using nlohmann::json;

namespace {

const char* const kPlay = R"(
0.1 service signin
0.2 service report best_score 1234
0.3 service report max_area 56
0.4 service scores best_score top 10
0.5 service name "Meadow Runner"
0.6 quit
)";

TEST(Services, ScoresTheGameReportsReachTheServerAndPagesComeBack) {
  test_support::TempFolder folder;
  test_support::ServerProcess server(folder.path, {"--db", "sqlite:" + (folder.path / "server.db").string()});
  const std::string url = server.Url();
  scenario::Game game;

  const auto run = game.Play(kPlay, {"--services", url, "--seconds", "2"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  for (const char* line : {"service signin: ok", "service report: ok", "service name: ok"})
    EXPECT_TRUE(run.HasLog(line)) << line;
  EXPECT_TRUE(run.HasLog("service scores best_score: total=1 1:"));
  EXPECT_TRUE(run.HasLog("=1234"));
  // Never the login name: a generated name until the player chose one.
  EXPECT_FALSE(
      run.HasLog(std::string("service player: ") + (std::getenv("USER") ? std::getenv("USER") : "root")));

  auto client = server.Client();
  const auto board = client.Get("/v1/boards/best_score/top?limit=10");
  ASSERT_TRUE(board && board->status == 200);
  const json page = json::parse(board->body);
  ASSERT_EQ(page["entries"].size(), 1u);
  EXPECT_EQ(page["entries"][0]["value"], 1234);
  EXPECT_EQ(page["entries"][0]["display_name"], "Meadow Runner");
  const auto area = client.Get("/v1/boards/max_area/top?limit=1");
  ASSERT_TRUE(area && area->status == 200);
  EXPECT_EQ(json::parse(area->body)["entries"][0]["value"], 56);

  // The next launch signs in silently with the stored token: the same player.
  const auto again =
      game.Play("0.1 service signin silent\n0.2 service scores best_score around 5\n0.4 quit\n",
                {"--services", url, "--seconds", "2"});
  ASSERT_EQ(again.exitCode, 0) << again.stderrText;
  EXPECT_TRUE(again.HasLog("service player: Meadow Runner"));
  EXPECT_TRUE(again.HasLog("=1234"));
}

TEST(Services, AnAddressThatIsNotHttpIsRefusedAtTheCommandLine) {
  scenario::Game game;
  for (const char* url : {"ftp://127.0.0.1/", "http://user:secret@127.0.0.1:1", "127.0.0.1:8080"}) {
    const auto run = game.Play("", {"--services", url, "--seconds", "0"});
    EXPECT_EQ(run.exitCode, 2) << url;
    EXPECT_NE(run.stderrText.find("--services"), std::string::npos) << run.stderrText;
  }
}

TEST(Services, WithoutAServerTheLocalServiceKeepsTheBoardInTheDataFolder) {
  scenario::Game game;
  const auto run = game.Play("0.1 service signin silent\n0.2 service report best_score 77\n0.4 quit\n",
                             {"--seconds", "2"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(run.HasLog("service signin: ok"));
  const auto again = game.Play("0.1 service signin silent\n0.2 service scores best_score top 3\n0.4 quit\n",
                               {"--seconds", "2"});
  EXPECT_TRUE(again.HasLog("service scores best_score: total=1 1:"));
  EXPECT_TRUE(again.HasLog("=77"));
  EXPECT_TRUE(std::filesystem::exists(game.DataFolder() / "data" / "services.db"));
}

}  // namespace
