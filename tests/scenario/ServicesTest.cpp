// The real program with its online services: pointed at a fernhollow-server on
// 127.0.0.1 (--services), the player's score reaches the server's board and the pages
// come back; the next launch is the same player without asking. Without --services the
// same requests go to the local service in the data folder.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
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

// The analytics outbox with a server: events go without a sign-in, an event the server
// refuses goes alone (the rest of its batch is taken), a line of the file that is not an
// event is dropped alone, and every event keeps an id in the file, so a batch sent again
// (it was on its way when the game ended, and the file still holds it) is counted once.
TEST(Services, OutboxEventsReachTheServerOnceWithoutASignInAndABadOneGoesAlone) {
  test_support::TempFolder folder;
  const auto tokenFile = folder.path / "admin-token";
  const std::string adminToken = "outbox-admin-token-0123456789";
  std::ofstream(tokenFile) << adminToken;
  test_support::ServerProcess server(folder.path, {"--db", "sqlite:" + (folder.path / "server.db").string(),
                                                   "--admin-token-file", tokenFile.string()});
  auto countOf = [&](const std::string& name) {
    httplib::Client client = server.Client();
    const auto answer = client.Get("/v1/admin/events?days=14", {{"Authorization", "Bearer " + adminToken}});
    int count = 0;
    if (!answer || answer->status != 200) return -1;
    const json counts = json::parse(answer->body)["counts"];
    for (const auto& c : counts)
      if (c["name"] == name) count += c["count"].get<int>();
    return count;
  };

  scenario::Game game;
  const auto outbox = game.DataFolder() / "data" / "analytics-outbox.jsonl";
  std::filesystem::create_directories(outbox.parent_path());
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  {
    std::ofstream out(outbox);
    for (int i = 0; i < 17; ++i) {
      // An empty name the server refuses, between the others; and a line that is not JSON.
      if (i == 5) out << json{{"t", now}, {"name", ""}, {"key", "k"}, {"value", "bad"}}.dump() << "\n";
      if (i == 9) out << "{\"t\": " << now << ", \"name\": \"kept\n";
      out << json{{"t", now}, {"name", "kept"}, {"key", "k"}, {"value", std::to_string(i)}}.dump() << "\n";
    }
  }

  // Nobody listening: the events wait, each with its id written down.
  const auto offline = game.Play("", {"--services", "http://127.0.0.1:9", "--seconds", "1"});
  ASSERT_EQ(offline.exitCode, 0) << offline.stderrText;
  std::ifstream kept(outbox);
  std::vector<std::string> keptLines;
  for (std::string line; std::getline(kept, line);) keptLines.push_back(line);
  ASSERT_EQ(keptLines.size(), 18u) << "the line that is not an event alone is dropped";
  for (const std::string& line : keptLines) {
    const std::string id = json::parse(line).value("id", "");
    EXPECT_EQ(id.size(), 32u) << line;
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << line;
  }
  const std::string keptText = [&] {
    std::string text;
    for (const std::string& line : keptLines) text += line + "\n";
    return text;
  }();

  // Faster than real time: each batch and its answer land before the run goes on.
  const std::string awaitBatches = "0.1 service wait\n0.2 service wait\n0.3 service wait\n0.4 service wait\n";
  const auto online = game.Play(awaitBatches, {"--services", server.Url(), "--seconds", "3"});
  ASSERT_EQ(online.exitCode, 0) << online.stderrText;
  EXPECT_EQ(countOf("kept"), 17);
  const std::vector<std::string> logged = online.LogLines();
  EXPECT_EQ(
      std::count_if(logged.begin(), logged.end(),
                    [](const std::string& l) { return l.find("refused an event") != std::string::npos; }),
      1);
  EXPECT_EQ(std::filesystem::file_size(outbox), 0u) << "every event has left the outbox";

  // The file as it was while the batch was on its way: sent again, counted once.
  std::ofstream(outbox) << keptText;
  const auto again = game.Play(awaitBatches, {"--services", server.Url(), "--seconds", "3"});
  ASSERT_EQ(again.exitCode, 0) << again.stderrText;
  EXPECT_EQ(countOf("kept"), 17);
  EXPECT_EQ(std::filesystem::file_size(outbox), 0u);
}

}  // namespace
