// The real program: several instances on one PostgreSQL, crashes, a database that goes
// away and comes back, the HTTP layer's own refusals.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <pqxx/pqxx>

#include "../support/ScopedEnv.h"
#include "../support/TempFolder.h"
#include "PostgresCluster.h"
#include "ServerProcess.h"

using nlohmann::json;
using test_support::PostgresCluster;
using test_support::RegisterPlayer;
using test_support::ServerProcess;
using test_support::TempFolder;

namespace {

// Drives server processes over HTTP, each test in a temporary folder and on a database of its own,
// and judges them by status codes, JSON bodies, exit status and log. A test builds an option list,
// starts one or more ServerProcess objects, takes clients from them, registers players and sends
// the tokens back in the Authorization header. Declaration order matters: the folder and the
// cluster come before the servers that use them, so they are destroyed after them. Restarts are
// played by ending one server in an inner scope and starting the next on the same database.
std::vector<std::string> Args(const std::string& db, std::vector<std::string> more = {}) {
  return test_support::UnlimitedServerArgs(db, std::move(more));
}

// The upload and around-me routes learn the player from this header; the bodies sent here carry a
// value and no player.
httplib::Headers Bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

// The names on a board's top page as a server answers it.
std::vector<std::string> TopNames(httplib::Client& client) {
  std::vector<std::string> names;
  const auto res = client.Get("/v1/boards/best_score/top?limit=10");
  // No answer, or a status other than 200, gives an empty list, so a polling caller simply tries
  // again and no error body is read as a page.
  if (!res || res->status != 200) return names;
  const json page = json::parse(res->body);
  for (const auto& e : page["entries"]) names.push_back(e["display_name"]);
  return names;
}

}  // namespace

TEST(ServerProcess, TwoInstancesOnOnePostgresRankEachOthersUploads) {
  if (!PostgresCluster::Available()) GTEST_SKIP() << "PostgreSQL 15 is not installed (scripts/deps)";
  TempFolder folder;
  PostgresCluster cluster;
  // With a sync interval of 0 the checks below expect the other instance's writes on the very next
  // request, so nothing here polls. The next test, at the default interval, has to.
  ServerProcess one(folder.path, Args(cluster.Url(), {"--sync-interval-ms", "0"}));
  ServerProcess two(folder.path, Args(cluster.Url(), {"--sync-interval-ms", "0"}));
  auto a = one.Client();
  auto b = two.Client();
  // Each player registers through a different instance, so using Owl's token on the first one
  // below also shows that a token issued by one is accepted by the other.
  const std::string fox = RegisterPlayer(a, "Fox"), owl = RegisterPlayer(b, "Owl");
  ASSERT_TRUE(a.Post("/v1/boards/best_score/scores", Bearer(fox), R"({"value": 700})", "application/json"));
  const auto owlUpload =
      b.Post("/v1/boards/best_score/scores", Bearer(owl), R"({"value": 500})", "application/json");
  ASSERT_TRUE(owlUpload);
  EXPECT_EQ(json::parse(owlUpload->body),
            (json{{"value", 500}, {"rank", 2}}));  // ranked below the other's upload
  const auto aroundOwlOnOne = a.Get("/v1/boards/best_score/around-me?limit=3", Bearer(owl));
  ASSERT_TRUE(aroundOwlOnOne);
  // Copied by value: the parsed page is a temporary, and a reference into it would dangle after
  // this statement.
  const auto entries = json::parse(aroundOwlOnOne->body)["entries"];
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["display_name"], "Fox");
  EXPECT_EQ(entries[1]["display_name"], "Owl");
  EXPECT_EQ(entries[1]["rank"], 2);
  // A better upload on the second is first on the first; the same configuration on both.
  ASSERT_TRUE(b.Post("/v1/boards/best_score/scores", Bearer(owl), R"({"value": 900})", "application/json"));
  EXPECT_EQ(json::parse(a.Get("/v1/boards/best_score/top?limit=1")->body)["entries"][0]["display_name"],
            "Owl");
  EXPECT_EQ(a.Get("/v1/config")->get_header_value("ETag"), b.Get("/v1/config")->get_header_value("ETag"));
}

// An upload whose commit is held up (here by a lock another session keeps on the player
// for five seconds) while another instance's later upload commits: once it commits,
// every instance shows both, at the default sync interval, without a restart.
TEST(ServerProcess, InstancesAgreeWhenAnUploadsCommitIsHeldUpForSeconds) {
  if (!PostgresCluster::Available()) GTEST_SKIP() << "PostgreSQL 15 is not installed (scripts/deps)";
  TempFolder folder;
  PostgresCluster cluster;
  ServerProcess one(folder.path, Args(cluster.Url()));
  ServerProcess two(folder.path, Args(cluster.Url()));
  auto a = one.Client();
  auto b = two.Client();
  const std::string fox = RegisterPlayer(a, "Fox"), owl = RegisterPlayer(b, "Owl");
  // RegisterPlayer gives only the token, while the row lock below needs the player's id.
  const auto me = a.Get("/v1/players/me", Bearer(fox));
  ASSERT_TRUE(me);
  const std::string foxId = json::parse(me->body)["player_id"];

  pqxx::connection holder(cluster.Url());
  pqxx::work hold(holder);
  // FOR UPDATE keeps Fox's row locked until this transaction ends, so hold has to stay open until
  // the abort further down. An upload that needs a conflicting lock on the row waits for it.
  hold.exec("SELECT 1 FROM players WHERE id = " + hold.quote(foxId) + " FOR UPDATE");
  // Stays empty when the upload gets no answer. The thread writes it and the test reads it only
  // after the join, so it needs no lock.
  std::optional<int> foxStatus;
  std::thread slow([&] {
    auto c = one.Client();
    const auto res =
        c.Post("/v1/boards/best_score/scores", Bearer(fox), R"({"value": 700})", "application/json");
    if (res) foxStatus = res->status;
  });
  // Fox's upload is waiting on the lock (bounded: a broken build fails, not hangs).
  pqxx::connection watcher(cluster.Url());
  // At most 400 turns of 10 ms, about four seconds, until some session is seen waiting for a lock.
  // Without this wait Owl's upload could commit before Fox's has begun, and the order under test
  // would not come about.
  for (int i = 0; i < 400; ++i) {
    // Made anew in each turn: a connection takes one transaction object at a time, and this one
    // ends with the loop body.
    pqxx::nontransaction w(watcher);
    if (w.exec("SELECT 1 FROM pg_locks WHERE NOT granted").size() > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // This goes through the other instance and must not queue behind Fox, as the lock is on Fox's
  // row alone.
  const auto owlUpload =
      b.Post("/v1/boards/best_score/scores", Bearer(owl), R"({"value": 500})", "application/json");
  ASSERT_TRUE(owlUpload);
  EXPECT_EQ(owlUpload->status, 200);
  // Gives both instances time to read past Owl's committed upload while Fox's is still open. A
  // follower that only reads on from the highest number it has seen could miss a write that
  // commits this late.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  // Releases the row without changing it. This must come before the join, which would otherwise
  // wait for a request that the lock still blocks.
  hold.abort();
  slow.join();
  // An empty optional is not equal to 200, so an upload that was never answered fails here too.
  ASSERT_EQ(foxStatus, 200);

  const std::vector<std::string> both = {"Fox", "Owl"};
  for (auto* client : {&a, &b}) {
    std::vector<std::string> names;
    // Up to 100 tries 50 ms apart, about five seconds for each instance, ending as soon as the
    // names match. The order is part of the check: Fox's 700 stands above Owl's 500.
    for (int i = 0; i < 100 && names != both; ++i) {
      names = TopNames(*client);
      if (names != both) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(names, both);
  }
}

// Instances started together on a new database: one makes the schema and stores the
// starting configuration, the others find them; all of them start.
TEST(ServerProcess, InstancesStartedTogetherOnANewDatabaseAllStart) {
  if (!PostgresCluster::Available()) GTEST_SKIP() << "PostgreSQL 15 is not installed (scripts/deps)";
  TempFolder folder;
  PostgresCluster cluster;
  // Sized before the threads start, because each thread fills its own element through a reference.
  // A vector that grew meanwhile would move the elements away from under them.
  std::vector<std::unique_ptr<ServerProcess>> servers(4);
  std::vector<std::thread> starting;
  for (auto& server : servers) {
    starting.emplace_back(
        [&] { server = std::make_unique<ServerProcess>(folder.path, Args(cluster.Url())); });
  }
  for (auto& t : starting) t.join();
  std::string etag;
  for (auto& server : servers) {
    // Port 0 is how a server that did not start shows itself, so the log is printed with the
    // failure.
    ASSERT_GT(server->Port(), 0) << server->Log();
    auto client = server->Client();
    const auto config = client.Get("/v1/config");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->status, 200);
    // The first instance sets the tag that the other three must match; one that served a
    // configuration of its own would stand out.
    if (etag.empty()) etag = config->get_header_value("ETag");
    EXPECT_EQ(config->get_header_value("ETag"), etag);
  }
}

// Every upload answered 200 before a SIGKILL is there after the restart.
TEST(ServerProcess, UploadsAnsweredBeforeAKillSurviveIt) {
  TempFolder folder;
  const std::string db = "sqlite:" + (folder.path / "board.db").string();
  std::map<std::string, std::int64_t> confirmed;  // token -> highest value answered 200
  std::vector<std::string> tokens;
  {
    ServerProcess server(folder.path, Args(db));
    auto client = server.Client();
    for (int i = 0; i < 8; ++i) tokens.push_back(RegisterPlayer(client, "Player " + std::to_string(i)));
    std::mutex mutex;
    // The main thread watches these two counters without the mutex: answered counts uploads over
    // all players, finished counts the uploaders that have ended for whatever reason.
    std::atomic<int> answered{0};
    std::atomic<std::size_t> finished{0};
    std::vector<std::thread> uploaders;
    for (const auto& token : tokens) {
      uploaders.emplace_back([&, token] {
        auto c = server.Client();
        // The values only rise, so the latest one answered 200 is also the player's highest and
        // may simply overwrite the entry in the map.
        for (std::int64_t value = 1; value <= 400; ++value) {
          const auto res = c.Post("/v1/boards/best_score/scores", Bearer(token),
                                  json{{"value", value}}.dump(), "application/json");
          if (!res) break;  // the server is gone
          if (res->status == 200) {
            // A player's first answer inserts a new node into the shared map, so even threads
            // writing different keys need the lock.
            std::lock_guard lock(mutex);
            confirmed[token] = value;
            ++answered;
          }
        }
        ++finished;
      });
    }
    // Kill in the middle of the burst (or at its end, should it all be answered first).
    while (answered < 200 && finished < tokens.size())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // If every uploader had ended, the kill would hit an idle server and prove little. The wait
    // above stops at about 200 of 8 * 400 = 3200 uploads, which leaves plenty in flight.
    EXPECT_LT(finished.load(), tokens.size()) << "the burst ended before the kill";
    // SIGKILL cannot be caught, so the program gets no chance to flush or close its database. The
    // uploaders' next requests get no answer, which ends their loops and lets the joins return.
    server.Stop(SIGKILL);
    for (auto& t : uploaders) t.join();
  }
  ServerProcess again(folder.path, Args(db));
  auto client = again.Client();
  for (const auto& token : tokens) {
    const auto res = client.Get("/v1/boards/best_score/around-me?limit=1", Bearer(token));
    ASSERT_TRUE(res);
    const auto entries = json::parse(res->body)["entries"];
    // An uploader may have been cut off before its first 200; nothing was promised to that player,
    // who may have no row at all.
    if (!confirmed.count(token)) continue;
    ASSERT_EQ(entries.size(), 1u);
    // At least, not equal: an upload may have been stored just before the kill without its answer
    // getting out, so the stored value can be ahead of the confirmed one.
    EXPECT_GE(entries[0]["value"].get<std::int64_t>(), confirmed[token]);
  }
}

TEST(ServerProcess, AnswersServiceUnavailableWhilePostgresIsDownAndRecoversByItself) {
  if (!PostgresCluster::Available()) GTEST_SKIP() << "PostgreSQL 15 is not installed (scripts/deps)";
  TempFolder folder;
  PostgresCluster cluster;
  ServerProcess server(folder.path, Args(cluster.Url(), {"--sync-interval-ms", "0"}));
  auto client = server.Client();
  const std::string fox = RegisterPlayer(client, "Fox");
  // Gives -1 when no answer came, which no HTTP status equals, so a dropped connection cannot pass
  // for a refusal.
  auto upload = [&](int value) {
    const auto res = client.Post("/v1/boards/best_score/scores", Bearer(fox), json{{"value", value}}.dump(),
                                 "application/json");
    return res ? res->status : -1;
  };
  ASSERT_EQ(upload(10), 200);
  cluster.Stop();
  const auto down =
      client.Post("/v1/boards/best_score/scores", Bearer(fox), R"({"value": 20})", "application/json");
  // While the database is gone the server itself must go on answering; a closed connection would
  // fail here, before the status is looked at.
  ASSERT_TRUE(down);
  EXPECT_EQ(down->status, 503);
  EXPECT_EQ(down->get_header_value("Retry-After"), "1");
  EXPECT_EQ(client.Get("/healthz")->status, 503);
  EXPECT_EQ(client.Get("/v1/boards/best_score/top")->status, 503);
  cluster.Start();
  EXPECT_EQ(upload(30), 200);  // no restart of the server: a fresh connection is made
  EXPECT_EQ(client.Get("/healthz")->status, 200);
  EXPECT_EQ(json::parse(client.Get("/v1/boards/best_score/top")->body)["entries"][0]["value"], 30);
}

TEST(ServerProcess, RefusesLargeBodiesAndStopsCleanlyOnSigterm) {
  TempFolder folder;
  ServerProcess server(folder.path, Args("sqlite:" + (folder.path / "s.db").string()));
  auto client = server.Client();
  // The body is also no JSON, so 413 instead of 400 shows that the size is judged before the
  // content.
  const auto big = client.Post("/v1/players", std::string(200 * 1024, 'x'), "application/json");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  // Parsing without exceptions turns a body that is not JSON into a discarded value, for which
  // contains is false, so the check fails instead of throwing.
  EXPECT_TRUE(json::parse(big->body, nullptr, false).contains("error"));
  const auto admin = client.Get("/admin");
  ASSERT_TRUE(admin);
  EXPECT_NE(admin->body.find("Fernhollow operator"), std::string::npos);
  const std::string token = RegisterPlayer(client, "Fox");
  const int status = server.Stop(SIGTERM);
  // WIFEXITED is false for a process that the signal itself ended, so this asks for an orderly
  // exit with status 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server.Log();
  EXPECT_EQ(server.Log().find(token), std::string::npos);  // no token is ever logged
}

TEST(ServerProcess, ServesHttpsWithTheGivenCertificate) {
  TempFolder folder;
  const auto tls = test_support::MakeSelfSignedCertificate(folder.path);
  if (!tls) GTEST_SKIP() << "no openssl program to make a certificate";
  const auto& [cert, key] = *tls;
  ServerProcess server(
      folder.path, Args("sqlite:" + (folder.path / "s.db").string(), {"--tls-cert", cert, "--tls-key", key}));
  httplib::SSLClient client("127.0.0.1", server.Port());
  // A self-signed certificate has no issuer to vouch for it, so it is given as its own authority;
  // without this the verification switched on next would refuse it.
  client.set_ca_cert_path(cert.c_str());
  client.enable_server_certificate_verification(true);
  const auto health = client.Get("/healthz");
  ASSERT_TRUE(health) << httplib::to_string(health.error());
  EXPECT_EQ(health->status, 200);
  httplib::Client plain("127.0.0.1", server.Port());
  plain.set_read_timeout(5);
  const auto refused = plain.Get("/healthz");
  EXPECT_TRUE(!refused || refused->status != 200);  // no plain HTTP on the HTTPS port
}

TEST(ServerProcess, StoresTheInitialConfigurationOnlyWhereThereIsNone) {
  TempFolder folder;
  const std::string db = "sqlite:" + (folder.path / "s.db").string();
  const auto file = folder.path / "config.json";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the server reads it.
  std::ofstream(file) << R"({"config_version": "2,Summer", "mute_all_sounds": "1,Default"})";
  {
    ServerProcess server(folder.path, Args(db, {"--config-file", file.string()}));
    const auto config = json::parse(server.Client().Get("/v1/config")->body);
    EXPECT_EQ(config["config_version"], "2,Summer");
    EXPECT_EQ(config["mute_all_sounds"], "1,Default");
    EXPECT_EQ(config["request_rating"], "0,Default");
  }
  // A later start with another file keeps what the operator may have changed since.
  std::ofstream(file) << R"({"config_version": "3,Autumn"})";
  // The file now says 3,Autumn, but the database already holds a configuration, so 2,Summer must
  // still be served.
  ServerProcess again(folder.path, Args(db, {"--config-file", file.string()}));
  EXPECT_EQ(json::parse(again.Client().Get("/v1/config")->body)["config_version"], "2,Summer");
}

// Run by the service manager with StateDirectory=, the server keeps its database in the
// state folder without being told (the first one when several are named), not beside
// the program, which is read-only when installed.
TEST(ServerProcess, KeepsItsDefaultDatabaseInTheStateFolderItIsGiven) {
  TempFolder folder;
  const auto state = folder.path / "state";
  std::filesystem::create_directories(state);
  // The second folder is never created by the test, so finding it afterwards would mean that the
  // server had used it.
  const std::string named = state.string() + ":" + (folder.path / "other").string();
  const test_support::ScopedEnv stateDirectory("STATE_DIRECTORY", named.c_str());
  // Written out without Args, which takes a database to name; here the server has to choose one by
  // itself.
  const std::vector<std::string> noDb = {"--rate-per-token", "0", "--registrations-per-address", "0"};
  std::string token;
  {
    ServerProcess server(folder.path, noDb);
    auto client = server.Client();
    token = RegisterPlayer(client, "Fox");
    const auto sent =
        client.Post("/v1/boards/best_score/scores", Bearer(token), R"({"value": 1520})", "application/json");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status, 200) << sent->body;
    const int status = server.Stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server.Log();
  }
  EXPECT_TRUE(std::filesystem::exists(state / "fernhollow-server.db"));
  EXPECT_FALSE(std::filesystem::exists(folder.path / "other"));
  ServerProcess again(folder.path, noDb);
  auto client = again.Client();
  // A new, empty database would give no names, so one name shows that the second process opened
  // the file the first one left.
  EXPECT_EQ(TopNames(client).size(), 1u) << again.Log();
}

TEST(ServerProcess, TheShippedStartingConfigurationSendsTheLeaderboardAWholePage) {
  TempFolder folder;
  const std::string db = "sqlite:" + (folder.path / "s.db").string();
  ServerProcess server(folder.path,
                       Args(db, {"--config-file", FH_SOURCE_DIR "/server/config/starting-config.json"}));
  const auto config = json::parse(server.Client().Get("/v1/config")->body);
  // The default served without a file is 1,Default, so 100 shows that the shipped file was read.
  EXPECT_EQ(config["leaderboard_fetch_limit"], "100,Default");
  EXPECT_EQ(config["config_version"], "0,Default0.1");  // the rest as the game's own defaults
}

TEST(ServerProcess, AnswersEveryConnectionWhenMoreWaitThanItHandlesAtOnce) {
  TempFolder folder;
  // Twelve players send at once to a server with a single handler, so requests have to wait for
  // one another.
  ServerProcess server(folder.path, Args("sqlite:" + (folder.path / "board.db").string(),
                                         {"--threads", "16", "--handlers", "1"}));
  auto client = server.Client();
  std::vector<std::string> tokens;
  for (int i = 0; i < 12; ++i) tokens.push_back(RegisterPlayer(client, "Player " + std::to_string(i)));
  std::atomic<int> answered{0};
  std::vector<std::thread> players;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    players.emplace_back([&, i] {
      auto c = server.Client();
      for (int round = 1; round <= 20; ++round) {
        // Each player's value rises by 100 a round, so every upload is an improvement: player 3
        // sends 103, 203 and so on up to 2003.
        const auto upload =
            c.Post("/v1/boards/best_score/scores", Bearer(tokens[i]),
                   json{{"value", round * 100 + static_cast<int>(i)}}.dump(), "application/json");
        const auto rank = c.Get("/v1/boards/best_score/around-me?limit=1", Bearer(tokens[i]));
        const auto top = c.Get("/v1/boards/best_score/top?limit=10");
        // A turn counts only when all three requests were answered 200, so one lost connection
        // leaves the sum short of 240.
        if (upload && upload->status == 200 && rank && rank->status == 200 && top && top->status == 200)
          ++answered;
      }
    });
  }
  for (auto& t : players) t.join();
  EXPECT_EQ(answered.load(), 12 * 20);
  const auto top = client.Get("/v1/boards/best_score/top?limit=1");
  ASSERT_TRUE(top);
  // The highest value comes from player 11 in round 20: 20 * 100 + 11.
  EXPECT_EQ(json::parse(top->body)["entries"][0]["value"], 2011);
}

TEST(ServerProcess, RefusesOptionsThatCannotWork) {
  TempFolder folder;
  std::ofstream(folder.path / "unknown-key.json") << R"({"colour": "1,red"})";
  std::ofstream(folder.path / "short-token") << "abc\n";
  // The message is only a fragment to be found in the log, so the words around it may change
  // freely.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--db", "mysql://x"}, "--db must be"},
      {{"--db", "sqlite:/nonexistent-folder/x.db"}, "cannot open"},
      {{"--admin-token-file", "/nonexistent"}, "cannot read --admin-token-file"},
      {{"--admin-token-file", (folder.path / "short-token").string()}, "at least 16 characters"},
      {{"--config-file", (folder.path / "unknown-key.json").string()}, "unknown key \"colour\""},
      {{"--tls-cert", "/nonexistent"}, "go together"},
      {{"--tls-cert", "/nonexistent", "--tls-key", "/nonexistent"}, "cannot use --tls-cert"},
  };
  for (const auto& c : cases) {
    auto args = c.args;
    // Never the default database beside the program, in the build folder.
    if (std::find(args.begin(), args.end(), "--db") == args.end()) {
      args.insert(args.end(), {"--db", "sqlite:" + (folder.path / "refused.db").string()});
    }
    ServerProcess server(folder.path, args, false);
    EXPECT_EQ(server.Port(), 0);
    EXPECT_NE(server.Log().find(c.message), std::string::npos) << server.Log();
  }
}

// The text and quota rules through the real program, on both stores: a NUL anywhere is
// refused before a store sees it, and a player's events stop at the day's quota.
TEST(ServerProcess, RefusesNulInTextsAndEventsPastTheDaysQuotaOnBothStores) {
  TempFolder folder;
  // Stays empty where PostgreSQL is missing, and the SQLite half still runs. It lives outside the
  // loop so that it outlasts the server using it.
  std::optional<PostgresCluster> cluster;
  std::vector<std::string> stores = {"sqlite:" + (folder.path / "s.db").string()};
  if (PostgresCluster::Available()) stores.push_back(cluster.emplace().Url());
  for (const std::string& db : stores) {
    ServerProcess server(folder.path, Args(db, {"--events-per-player-per-day", "3"}));
    auto client = server.Client();
    const std::string fox = RegisterPlayer(client, "Fox");
    const auto post = [&](const std::string& path, const json& body) {
      const auto res = client.Post(path, Bearer(fox), body.dump(), "application/json");
      return res ? res->status : 0;
    };
    const json event = {{"t", 1800000000}, {"name", "run"}, {"key", "k"}, {"value", "v"}};
    json nul = event;
    // The length is given because a string made from the literal alone would end at the NUL and
    // hold just the r.
    nul["name"] = std::string("r\0n", 3);
    EXPECT_EQ(post("/v1/events", json{{"events", {nul}}}), 422) << db;
    EXPECT_EQ(post("/v1/profiles", json{{"player_ids", {std::string("a\0b", 3)}}}), 422) << db;
    EXPECT_EQ(post("/v1/events", json{{"events", {event, event}}}), 202) << db;
    EXPECT_EQ(post("/v1/events", json{{"events", {event, event}}}), 429) << db;  // 4 of 3
    // The refused batch used up nothing: the two events accepted before it and this one make
    // exactly three.
    EXPECT_EQ(post("/v1/events", json{{"events", {event}}}), 202) << db;
  }
}
