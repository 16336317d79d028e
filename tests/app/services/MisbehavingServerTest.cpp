// The networked clients against a server that answers badly: slowly, hugely, with
// something that is not the service's JSON, with errors, with a redirect, or not at all.
// Each request fails (and says so through its callback); nothing hangs or crashes.

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "../../server/ServerProcess.h"
#include "../../support/TempFolder.h"
#include "ServicesFixture.h"
#include "app/services/ServiceRemoteConfigClient.h"
#include "game/services/GamesServiceClient.h"
#include "game/services/RemoteConfigClient.h"
#include "game/services/ServicePlatform.h"

using test_support::Await;
using test_support::Launch;
using test_support::TempFolder;

namespace {

// A test HTTP server on 127.0.0.1 that answers every request with one behaviour.
class BadServer {
 public:
  using Behaviour = std::function<void(const httplib::Request&, httplib::Response&, BadServer&)>;

  // Binds before the thread starts, so the port is known to Url() as soon as the constructor
  // returns. GET, POST and PATCH on any path reach the behaviour; another method would get
  // httplib's own error instead.
  explicit BadServer(Behaviour behaviour) : behaviour(std::move(behaviour)) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      this->behaviour(req, res, *this);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Patch(".*", handler);
    port = server.bind_to_any_port("127.0.0.1");
    // Started last, in the body rather than the initialiser list: handlers use the mutex and the
    // condition variable, which are declared after the thread.
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  // Release comes first, because the join waits for running handlers, and one still in Hold would
  // keep it there for up to 30 s.
  ~BadServer() {
    Release();
    server.stop();
    thread.join();
  }
  // Holds a handler until the test releases it (at most 30 s).
  void Hold() {
    std::unique_lock lock(mutex);
    ++holding;
    // Waiting gives up the mutex, so several handlers can be held together and Holding() can be
    // read meanwhile. After a Release the condition is already true and later calls return at
    // once.
    released.wait_for(lock, std::chrono::seconds(30), [this] { return free; });
  }
  // Lets go of every held handler for good: nothing sets the flag back, so one BadServer can't
  // hold again after this.
  void Release() {
    std::lock_guard lock(mutex);
    free = true;
    released.notify_all();
  }
  [[nodiscard]] int Holding() {
    std::lock_guard lock(mutex);
    return holding;
  }
  [[nodiscard]] std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }

 private:
  Behaviour behaviour;
  httplib::Server server;
  int port = 0;
  std::thread thread;
  std::mutex mutex;
  std::condition_variable released;
  bool free = false;
  // Counts the handlers that have entered Hold since the start; it is not lowered when they leave.
  int holding = 0;
};

// The whole request gets 400 ms, far below the 30 s of Hold, so the slow case fails by the
// client's own limit and not because the server finally answers.
const app::HttpTransport::Limits kShortLimits{.connect = std::chrono::milliseconds(2000),
                                              .whole = std::chrono::milliseconds(400)};

struct BadCase {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits and
  // underscores only.
  const char* name;
  BadServer::Behaviour behaviour;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name; otherwise it
// would show the struct as raw bytes.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

// Parses as JSON, but the fields have the wrong types: a number for the id and the token, a string
// for the list of entries and for the total. One body serves the sign-in and the board alike.
const std::string kWrongTypes =
    R"({"player_id": 7, "display_name": [], "token": 5, "entries": "many", "total": "all", "status": 1})";

// Only the TEST_P below uses this fixture. The plain TESTs share its name but derive from
// testing::Test, so they have no parameter; the "Answers/" prefix keeps the two suites apart.
class AgainstABadServer : public ::testing::TestWithParam<BadCase> {};

TEST_P(AgainstABadServer, EveryRequestFailsWithoutHangingOrCrashing) {
  TempFolder folder;
  // Declared before the launch, so that it is destroyed after it: the clients are gone before the
  // server stops.
  BadServer bad(GetParam().behaviour);
  Launch launch(folder.path, bad.Url(), kShortLimits);
  const game::ServiceClients& clients = launch.services.Clients();

  // Interactive, since a launch by itself creates no account on a server; this way it is the
  // registration that gets the bad answer.
  EXPECT_FALSE(*Await<bool>(launch.services, [&](auto done) { clients.games->SignIn(true, done); }));
  EXPECT_FALSE(clients.games->IsSignedIn());
  EXPECT_EQ(clients.games->DisplayName(), "");
  // A failed load still calls back, with a page marked not valid, so the optional is filled and
  // the flag tells the failure.
  const auto page = Await<game::LeaderboardScores>(launch.services, [&](auto done) {
    clients.games->LoadScores("best_score", game::LeaderboardStart::TopScores, 10, done);
  });
  EXPECT_FALSE(page->valid);
  EXPECT_FALSE(*Await<bool>(launch.services, [&](auto done) { clients.platform->CheckDependencies(done); }));
  // Set before the fetch, so that the last read shows the failed fetch left the built-in value in
  // force.
  clients.remoteConfig->SetDefaults({{"k", "v"}});
  EXPECT_EQ(Await<game::FetchTaskOutcome>(
                launch.services,
                [&](auto done) { clients.remoteConfig->FetchAsync(std::chrono::seconds(0), done); }),
            game::FetchTaskOutcome::Faulted);
  EXPECT_EQ(clients.remoteConfig->Info().status, game::LastFetchStatus::Failure);
  EXPECT_FALSE(clients.remoteConfig->Activate());
  EXPECT_EQ(clients.remoteConfig->GetString("k"), "v");
  // Matters most where the answer has status 201 and a bad token: had it been stored, the next
  // launch would try to sign in with it.
  EXPECT_FALSE(std::filesystem::exists(folder.path / "service-tokens"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AgainstABadServer,
    ::testing::Values(
        BadCase{"slow",
                [](auto&, auto& res, BadServer& s) { s.Hold(), res.set_content("{}", "application/json"); }},
        BadCase{"huge", [](auto&, auto& res,
                           auto&) { res.set_content(std::string(2 << 20, ' '), "application/json"); }},
        BadCase{"huge_without_length",
                [](auto&, httplib::Response& res, auto&) {
                  // Without a Content-Length the client can't refuse by the header and has to
                  // count what it reads. The body is 40 chunks of 64 KiB, 2,621,440 bytes, a
                  // little more than the 2 MiB of the case above.
                  res.set_chunked_content_provider("application/json",
                                                   [](std::size_t, httplib::DataSink& sink) {
                                                     const std::string chunk(64 * 1024, ' ');
                                                     // A failed write means the client has hung up, which
                                                     // is a fine end here; returning false stops the
                                                     // provider.
                                                     for (int i = 0; i < 40; ++i)
                                                       if (!sink.write(chunk.data(), chunk.size()))
                                                         return false;
                                                     // Sends the closing chunk, so a client that read
                                                     // everything would see a complete response, not one
                                                     // cut short.
                                                     sink.done();
                                                     return true;
                                                   });
                }},
        BadCase{"malformed",
                [](auto&, auto& res, auto&) { res.set_content("{\"entries\": [", "application/json"); }},
        BadCase{"wrong_types",
                [](auto& req, auto& res, auto&) {
                  // The status is one of success for either method, so only the types in the body
                  // can make the request fail.
                  res.status = req.method == "POST" ? 201 : 200;
                  res.set_content(kWrongTypes, "application/json");
                }},
        // A token that would put a header of the server's choosing into every request
        // the client sends with it: refused as a failed sign-in.
        BadCase{"token_with_line_break",
                [](auto& req, auto& res, auto&) {
                  // Only the registration gets the token; the other requests fail by their status,
                  // as the shared test expects. The cast to void lets the lambda return nothing on
                  // both paths.
                  if (req.method != "POST") return void(res.status = 500);
                  res.status = 201;
                  // In the raw string the backslashes stay as they are, so the body is valid JSON
                  // and the line break appears only once the client has parsed it.
                  res.set_content(
                      R"({"player_id": "p1", "display_name": "Mallory", "token": "abc\r\nX-Injected: 1"})",
                      "application/json");
                }},
        BadCase{"error",
                [](auto&, auto& res, auto&) { res.status = 500, res.set_content("{}", "application/json"); }},
        BadCase{"redirect", [](auto&, auto& res, auto&) { res.set_redirect("http://127.0.0.1:1/"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// An address on 127.0.0.1 whose port was taken and let go again: nobody listens there.
std::string UrlWhereNobodyListens() {
  httplib::Server closed;
  return "http://127.0.0.1:" + std::to_string(closed.bind_to_any_port("127.0.0.1"));
}

TEST(AgainstABadServer, NobodyListeningIsAFailureToo) {
  TempFolder folder;
  Launch launch(folder.path, UrlWhereNobodyListens(), kShortLimits);
  EXPECT_FALSE(*Await<bool>(launch.services,
                            [&](auto done) { launch.services.Clients().platform->CheckDependencies(done); }));
}

TEST(AgainstABadServer, ABusyServerThrottlesTheConfigurationFetch) {
  TempFolder folder;
  BadServer busy([](auto&, httplib::Response& res, auto&) {
    res.status = 429;
    res.set_header("Retry-After", "120");
    res.set_content(R"({"error": "too many requests"})", "application/json");
  });
  Launch launch(folder.path, busy.Url(), kShortLimits);
  game::RemoteConfigClient& config = *launch.services.Clients().remoteConfig;
  // The outcome is not looked at; what counts is the state that the fetch leaves in Info().
  Await<game::FetchTaskOutcome>(launch.services,
                                [&](auto done) { config.FetchAsync(std::chrono::seconds(0), done); });
  EXPECT_EQ(config.Info().status, game::LastFetchStatus::Failure);
  EXPECT_EQ(config.Info().reason, game::FetchFailureReason::Throttled);
  // Two minutes from now, in the same ticks as the fetch times.
  const std::int64_t now = app::ServiceRemoteConfigClient::LocalTicks(std::chrono::system_clock::now());
  // 120 s at ten million ticks a second is 120e7, give or take 30 s for the time the test takes.
  // The subtraction is done in integers, since a double can't hold tick counts of this size
  // exactly.
  EXPECT_NEAR(static_cast<double>(config.Info().throttledEndTicks - now), 120e7, 30e7);
}

// A certificate nobody vouches for is refused, however well the server answers.
TEST(AgainstABadServer, AnUntrustedCertificateIsRefused) {
  TempFolder folder;
  const auto tls = test_support::MakeSelfSignedCertificate(folder.path);
  if (!tls) GTEST_SKIP() << "no openssl program to make a certificate";
  const auto& [cert, key] = *tls;
  // This is the real server, which would answer both requests properly, so the certificate is what
  // makes them fail.
  test_support::ServerProcess server(folder.path, {"--db", "sqlite:" + (folder.path / "s.db").string(),
                                                   "--tls-cert", cert, "--tls-key", key});
  Launch launch(folder.path, "https://127.0.0.1:" + std::to_string(server.Port()));
  EXPECT_FALSE(*Await<bool>(launch.services,
                            [&](auto done) { launch.services.Clients().platform->CheckDependencies(done); }));
  EXPECT_FALSE(
      *Await<bool>(launch.services, [&](auto done) { launch.services.Clients().games->SignIn(true, done); }));
}

// Stopping the game while a request hangs ends at once: the request is abandoned, its
// callback never runs, and nothing waits for the server's time-out.
TEST(AgainstABadServer, StoppingAbandonsARequestInFlight) {
  TempFolder folder;
  BadServer slow([](auto&, auto& res, BadServer& s) { s.Hold(), res.set_content("{}", "application/json"); });
  // Lives outside the block, as the callback refers to it and it is read after the launch has
  // ended.
  bool answered = false;
  {
    // With 60 s for the request, its own time-out can't be what ends it during the test.
    Launch launch(folder.path, slow.Url(), {.whole = std::chrono::milliseconds(60000)});
    launch.services.Clients().platform->CheckDependencies([&](bool) { answered = true; });
    // Waits until the handler has the request; stopping earlier might only drop one that was never
    // sent.
    ASSERT_TRUE(test_support::DrainUntil(launch.services, [&] { return slow.Holding() > 0; }));
  }
  EXPECT_FALSE(answered);
  EXPECT_EQ(slow.Holding(), 1);  // still held: the stop did not wait for it
}

// Requests that do not wait for each other go out side by side, at most four at once:
// the server answers none of the first four before all four have arrived.
TEST(AgainstABadServer, RequestsGoOutSideBySideUpToFourAtOnce) {
  TempFolder folder;
  // The handler uses these by reference on the server's threads, so they are declared before the
  // server, whose destructor joins.
  std::mutex mutex;
  std::condition_variable arrivals;
  int arrived = 0;
  int inFlight = 0;
  int mostInFlight = 0;
  BadServer server([&](auto&, httplib::Response& res, BadServer&) {
    {
      std::unique_lock lock(mutex);
      ++arrived;
      mostInFlight = std::max(mostInFlight, ++inFlight);
      arrivals.notify_all();
      // Gives up the lock so the others can arrive. If fewer than four came together, each would
      // go on after 5 s, and the test would fail on the count instead of hanging. The fifth and
      // sixth find four arrived and pass straight through.
      arrivals.wait_for(lock, std::chrono::seconds(5), [&] { return arrived >= 4; });
      // Lowered before the answer goes out: a request that the client sends on receiving it can't
      // be counted together with this one, so the peak stays exact.
      --inFlight;
    }
    res.set_content(R"({"entries":[],"total":0})", "application/json");
  });
  Launch launch(folder.path, server.Url());
  game::GamesServiceClient& games = *launch.services.Clients().games;
  int answered = 0;
  for (int i = 0; i < 6; ++i)
    games.LoadScores("best_score", game::LeaderboardStart::TopScores, 10,
                     [&](game::LeaderboardScores page) { answered += page.valid ? 1 : 0; });
  // Only valid pages are counted, so reaching six means that every request succeeded, the two that
  // had to queue included.
  ASSERT_TRUE(test_support::DrainUntil(launch.services, [&] { return answered == 6; }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(mostInFlight, 4);
}

// A request sent within a flow's time gives up when that time is over, however long the
// transport itself would wait.
TEST(AgainstABadServer, ARequestGivesUpAtItsDeadline) {
  TempFolder folder;
  BadServer slow([](auto&, auto& res, BadServer& s) { s.Hold(), res.set_content("{}", "application/json"); });
  // The server would answer after 30 s and the transport give up after 60 s, both later than the
  // 15 s that Await allows, so only the 300 ms deadline can bring the callback in time.
  Launch launch(folder.path, slow.Url(), {.whole = std::chrono::milliseconds(60000)});
  game::GamesServiceClient& games = *launch.services.Clients().games;
  games.SetDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(300));
  const auto page = Await<game::LeaderboardScores>(launch.services, [&](auto done) {
    games.LoadScores("best_score", game::LeaderboardStart::TopScores, 10, done);
  });
  // Lifts the deadline again; it is a point in time, so any later request would find it already
  // past.
  games.SetDeadline(std::chrono::steady_clock::time_point::max());
  ASSERT_TRUE(page.has_value());
  EXPECT_FALSE(page->valid);
  EXPECT_FALSE(games.Unreachable()) << "someone is there, only slow";
}

TEST(AgainstABadServer, NobodyListeningMakesTheServiceUnreachableUntilItAnswers) {
  TempFolder folder;
  Launch launch(folder.path, UrlWhereNobodyListens(), kShortLimits);
  game::GamesServiceClient& games = *launch.services.Clients().games;
  // The flag starts out false and is set by a failed request, not by a check at launch.
  EXPECT_FALSE(games.Unreachable()) << "nothing asked yet";
  Await<game::LeaderboardScores>(launch.services, [&](auto done) {
    games.LoadScores("best_score", game::LeaderboardStart::TopScores, 1, done);
  });
  EXPECT_TRUE(games.Unreachable());
}

}  // namespace
