// What the clients keep in the data folder: the player's tokens, and the analytics
// events that have not reached the service yet.

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "../../server/ServerProcess.h"
#include "../../support/TempFolder.h"
#include "ServicesFixture.h"
#include "app/services/OutboxAnalyticsClient.h"
#include "app/services/TokenFile.h"
#include "engine/platform/Files.h"
#include "game/services/AnalyticsClient.h"
#include "game/services/GamesServiceClient.h"

using nlohmann::json;
using test_support::Await;
using test_support::Launch;
using test_support::ServerProcess;
using test_support::TempFolder;

namespace {

// Counts newline characters, so each stored event must end its line to be counted. A file that
// can't be read counts as 0, the same as an empty one.
int LineCount(const std::filesystem::path& file) {
  const std::string text = engine::ReadFile(file).value_or("");
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(TokenFile, KeepsOneTokenPerServiceInAPrivateFile) {
  TempFolder folder;
  app::TokenFile tokens(folder.path / "service-tokens");
  EXPECT_EQ(tokens.Load("embedded"), std::nullopt);
  ASSERT_TRUE(tokens.Store("embedded", "aaaa"));
  ASSERT_TRUE(tokens.Store("http://127.0.0.1:8080", "bbbb"));
  // Would forge a line of its own, or a header of every request sent with it.
  for (const char* unusable : {"cc\ndd", "cc\rdd", "cc dd", "", "cc\x7f"})
    EXPECT_FALSE(tokens.Store("embedded", unusable)) << unusable;
  EXPECT_EQ(tokens.Load("embedded"), "aaaa");
  EXPECT_EQ(tokens.Load("http://127.0.0.1:8080"), "bbbb");
  struct stat info {};
  ASSERT_EQ(::stat(tokens.Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_TRUE(tokens.Forget("embedded"));
  EXPECT_EQ(tokens.Load("embedded"), std::nullopt);
  EXPECT_EQ(tokens.Load("http://127.0.0.1:8080"), "bbbb");
}

TEST(TokenFile, DistrustsALinkOrAFileOthersMayRead) {
  TempFolder folder;
  const std::filesystem::path elsewhere = folder.path / "elsewhere";
  { std::ofstream(elsewhere) << "embedded\tplanted\n"; }
  ::chmod(elsewhere.c_str(), 0600);
  app::TokenFile tokens(folder.path / "service-tokens");
  std::filesystem::create_symlink(elsewhere, tokens.Path());
  EXPECT_EQ(tokens.Load("embedded"), std::nullopt);
  // Writing replaces the link; what it pointed to is untouched.
  ASSERT_TRUE(tokens.Store("embedded", "mine"));
  EXPECT_FALSE(std::filesystem::is_symlink(tokens.Path()));
  EXPECT_EQ(engine::ReadFile(elsewhere), "embedded\tplanted\n");
  EXPECT_EQ(tokens.Load("embedded"), "mine");

  ::chmod(tokens.Path().c_str(), 0644);
  EXPECT_EQ(tokens.Load("embedded"), std::nullopt);

  // A private file whose token carries a carriage return is not sent on.
  std::filesystem::remove(tokens.Path());
  { std::ofstream(tokens.Path()) << "embedded\tplanted\rX-Injected: 1\n"; }
  ::chmod(tokens.Path().c_str(), 0600);
  EXPECT_EQ(tokens.Load("embedded"), std::nullopt);
}

TEST(Outbox, KeepsTheNewestEventsUntilTheServiceTakesThem) {
  TempFolder folder;
  const std::filesystem::path file = folder.path / app::OutboxAnalyticsClient::kFileName;
  test_support::FakeTransport transport;
  std::string token;
  auto now = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
  const app::OutboxAnalyticsClient::Limits limits{.maxEvents = 3,
                                                  .batchEvents = 2,
                                                  .interval = std::chrono::seconds(30),
                                                  .longestWait = std::chrono::minutes(5)};
  {
    app::OutboxAnalyticsClient outbox(
        nullptr, transport, file, [&] { return token; }, limits, [&] { return now; });
    for (int i = 1; i <= 5; ++i) outbox.LogEvent("quality_set", "quality", std::to_string(i));
    EXPECT_EQ(outbox.Pending(), 3u);
    EXPECT_EQ(LineCount(file), 3);
    outbox.Pump();
    // Nobody signed in: the batch goes without a token. The run ends with it on its way.
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].token, "");
  }
  const json unanswered = json::parse(transport.sent[0].body);
  transport.sent.clear();
  transport.pending.clear();
  // A crash or a quit loses nothing: the next launch has them.
  token = "t0k3n";
  app::OutboxAnalyticsClient outbox(
      nullptr, transport, file, [&] { return token; }, limits, [&] { return now; });
  ASSERT_EQ(outbox.Pending(), 3u);
  outbox.Pump();
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(transport.sent[0].path, "/v1/events");
  EXPECT_EQ(transport.sent[0].token, "t0k3n");
  const json batch = json::parse(transport.sent[0].body);
  ASSERT_EQ(batch["events"].size(), 2u);
  EXPECT_EQ(batch["events"][0]["value"], "3");  // the oldest kept
  // Sent again with the ids they had: the service counts each event once.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(batch["events"][i]["id"].get<std::string>().size(), 32u);
    EXPECT_EQ(batch["events"][i]["id"], unanswered["events"][i]["id"]);
  }
  EXPECT_NE(batch["events"][0]["id"], batch["events"][1]["id"]);
  // Full while a batch is out: what is on its way is not the one that goes.
  outbox.LogEvent("quality_set", "quality", "6");
  outbox.Pump();  // one batch at a time
  EXPECT_EQ(transport.sent.size(), 1u);
  transport.Answer(503);
  EXPECT_EQ(outbox.Pending(), 3u);
  outbox.Pump();
  EXPECT_EQ(transport.sent.size(), 1u);  // waits after a failure
  now += std::chrono::seconds(31);
  outbox.Pump();
  ASSERT_EQ(transport.sent.size(), 2u);
  transport.Answer(202);
  EXPECT_EQ(outbox.Pending(), 1u);
  EXPECT_EQ(LineCount(file), 1);
  // A batch the service refuses as malformed is dropped, not sent for ever.
  outbox.Pump();
  ASSERT_EQ(transport.sent.size(), 3u);
  transport.Answer(400);
  EXPECT_EQ(outbox.Pending(), 0u);
  EXPECT_EQ(LineCount(file), 0);
}

// Runs the real client against a real server process. The first launch can't reach a server and
// leaves its events in the data folder; the second uses the same folder, signs in and delivers
// them along with its own.
TEST(Outbox, EventsLoggedOfflineReachTheServerOnceThePlayerIsSignedIn) {
  TempFolder folder;
  const std::filesystem::path data = folder.path / "data";
  std::filesystem::create_directories(data);
  const std::string admin = "operator-token-0123456789";
  { std::ofstream(folder.path / "admin") << admin << "\n"; }
  ServerProcess server(folder.path, {"--db", "sqlite:" + (folder.path / "server.db").string(),
                                     "--admin-token-file", (folder.path / "admin").string()});
  // Gets a port with nothing behind it: the system picks a free one for a server that is destroyed
  // at the end of the block, so connections to it should fail.
  std::string closed;
  {
    httplib::Server nobody;
    closed = "http://127.0.0.1:" + std::to_string(nobody.bind_to_any_port("127.0.0.1"));
  }
  {
    Launch offline(data, closed, {.whole = std::chrono::milliseconds(2000)});
    for (int i = 0; i < 3; ++i)
      offline.services.Clients().analytics->LogEvent("mute_clicked", "muted", "true");
    // The failed sign-in must still be answered, with false. Await would record a failure if the
    // callback never came.
    EXPECT_FALSE(*Await<bool>(offline.services,
                              [&](auto done) { offline.services.Clients().games->SignIn(true, done); }));
  }
  // The offline launch has ended by now, so the two never share the outbox file. What links them
  // is the folder alone.
  Launch online(data, "http://127.0.0.1:" + std::to_string(server.Port()));
  online.services.Clients().analytics->LogEvent("about_clicked", "from", "home");
  ASSERT_TRUE(
      *Await<bool>(online.services, [&](auto done) { online.services.Clients().games->SignIn(true, done); }));
  // Events leave the file only once the service has answered for them, so an empty file means the
  // server can be asked for its counts.
  ASSERT_TRUE(test_support::DrainUntil(online.services,
                                       [&] { return LineCount(data / "analytics-outbox.jsonl") == 0; }));

  auto client = server.Client();
  const auto res = client.Get("/v1/admin/events?days=1", {{"Authorization", "Bearer " + admin}});
  ASSERT_TRUE(res && res->status == 200);
  std::map<std::string, int> counts;
  const json answer = json::parse(res->body);
  // Adds up instead of assigning, so a name that appears in more than one entry is counted in
  // full.
  for (const json& c : answer["counts"]) counts[c["name"]] += c["count"].get<int>();
  // The comparison is exact: an event lost, delivered twice or filed under another name would all
  // fail it.
  EXPECT_EQ(counts, (std::map<std::string, int>{{"about_clicked", 1}, {"mute_clicked", 3}}));
}

}  // namespace
