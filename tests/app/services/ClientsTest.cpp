// The game's clients on both transports, the same tests for each: the embedded service
// (the server's code on services.db in the data folder) and a fernhollow-server started
// on 127.0.0.1.

#include <sys/stat.h>

#include <regex>

#include "../../server/ServerProcess.h"
#include "../../support/TempFolder.h"
#include "ServicesFixture.h"
#include "app/services/ServiceGamesClient.h"
#include "app/services/TokenFile.h"
#include "game/services/GamesServiceClient.h"
#include "game/services/HandOverQueue.h"
#include "game/services/RemoteConfigClient.h"
#include "game/services/ServicePlatform.h"
#include "server/RemoteConfig.h"

using test_support::Await;
using test_support::Launch;
using test_support::ServerProcess;
using test_support::TempFolder;

namespace {

class OnBothTransports : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (Networked()) {
      server = std::make_unique<ServerProcess>(
          folder.path, std::vector<std::string>{"--db", "sqlite:" + (folder.path / "server.db").string()});
      url = "http://127.0.0.1:" + std::to_string(server->Port());
    }
    std::filesystem::create_directories(data);
  }
  [[nodiscard]] bool Networked() const { return std::string(GetParam()) == "server"; }

  TempFolder folder;
  std::filesystem::path data = folder.path / "data";
  std::unique_ptr<ServerProcess> server;
  std::string url;
};

bool SignIn(app::GameServices& s, bool interactive) {
  return Await<bool>(s, [&](auto done) { s.Clients().games->SignIn(interactive, done); }).value_or(false);
}

game::LeaderboardScores Page(app::GameServices& s, game::LeaderboardStart start, int rows = 10) {
  return Await<game::LeaderboardScores>(
             s, [&](auto done) { s.Clients().games->LoadScores("best_score", start, rows, done); })
      .value_or(game::LeaderboardScores{});
}

TEST_P(OnBothTransports, PlayerSignsInReportsScoresAndReadsTheBoard) {
  std::string playerId;
  {
    Launch first(data, url);
    first.services.SetAnimalNames({"Red Fox"});
    game::GamesServiceClient& games = *first.services.Clients().games;
    // Before anyone signs in, a name is only checked (a bad one is refused at once).
    EXPECT_FALSE(*Await<bool>(first.services, [&](auto done) { games.SetDisplayName("\x01", done); }));
    EXPECT_FALSE(first.settings.HasKey(app::GameServices::kDisplayNameSetting));
    // Starting the game never creates an account on a server; the local service has its
    // one player at once.
    EXPECT_EQ(SignIn(first.services, false), !Networked());
    ASSERT_TRUE(SignIn(first.services, true));
    ASSERT_TRUE(games.IsSignedIn());
    EXPECT_TRUE(std::regex_match(games.DisplayName(), std::regex("Red Fox [0-9]{1,4}")))
        << games.DisplayName();
    EXPECT_EQ(first.settings.GetString(app::GameServices::kDisplayNameSetting, ""), games.DisplayName());
    playerId = first.services.Games().PlayerId();

    struct stat info {};
    ASSERT_EQ(::stat((data / "service-tokens").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    for (const std::int64_t value : {500, 300}) {
      EXPECT_TRUE(
          *Await<bool>(first.services, [&](auto done) { games.ReportScore(value, "best_score", done); }));
    }
    for (const auto start : {game::LeaderboardStart::TopScores, game::LeaderboardStart::PlayerCentered}) {
      const game::LeaderboardScores page = Page(first.services, start);
      ASSERT_TRUE(page.valid);
      ASSERT_EQ(page.entries.size(), 1u);
      EXPECT_EQ(page.entries[0].userId, playerId);
      EXPECT_EQ(page.entries[0].value, 500);  // the best, not the last
      EXPECT_EQ(page.entries[0].rank, 1);
      EXPECT_EQ(page.total, 1);
    }
    // Names the service refuses change nothing; one it takes becomes the setting too.
    EXPECT_FALSE(*Await<bool>(first.services, [&](auto done) { games.SetDisplayName("   ", done); }));
    EXPECT_FALSE(*Await<bool>(first.services, [&](auto done) { games.ReportScore(-1, "best_score", done); }));
    EXPECT_FALSE(*Await<bool>(first.services, [&](auto done) { games.ReportScore(1, "../admin", done); }));
    EXPECT_TRUE(
        *Await<bool>(first.services, [&](auto done) { games.SetDisplayName("  Meadow Runner ", done); }));
    EXPECT_EQ(games.DisplayName(), "Meadow Runner");
    EXPECT_EQ(first.settings.GetString(app::GameServices::kDisplayNameSetting, ""), "Meadow Runner");

    const auto profiles = Await<std::vector<game::PlayerProfile>>(first.services, [&](auto done) {
      games.LoadProfiles({"ffff", playerId}, done);
    });
    ASSERT_EQ(profiles->size(), 2u);
    EXPECT_EQ((*profiles)[0].displayName, std::nullopt);
    EXPECT_EQ((*profiles)[1].displayName, "Meadow Runner");
  }
  // The next launch is the same player, by the stored token, without asking.
  Launch second(data, url);
  ASSERT_TRUE(SignIn(second.services, false));
  EXPECT_EQ(second.services.Games().PlayerId(), playerId);
  EXPECT_EQ(second.services.Clients().games->DisplayName(), "Meadow Runner");
  EXPECT_TRUE(*Await<bool>(second.services,
                           [&](auto done) { second.services.Clients().platform->CheckDependencies(done); }));
}

// A name chosen before there is a player is the one the player registers with.
TEST_P(OnBothTransports, ANameChosenBeforeSigningInIsTheNewPlayersName) {
  Launch launch(data, url);
  game::GamesServiceClient& games = *launch.services.Clients().games;
  EXPECT_TRUE(
      *Await<bool>(launch.services, [&](auto done) { games.SetDisplayName(" Carrot Chaser ", done); }));
  EXPECT_EQ(games.DisplayName(), "");  // nobody signed in yet
  ASSERT_TRUE(SignIn(launch.services, true));
  EXPECT_EQ(games.DisplayName(), "Carrot Chaser");
}

TEST_P(OnBothTransports, RemoteConfigurationIsFetchedActivatedAndKeptAcrossLaunches) {
  const server::RemoteConfigKey& key = server::RemoteConfigKeys().front();
  const std::string name(key.key);
  {
    Launch first(data, url);
    game::RemoteConfigClient& config = *first.services.Clients().remoteConfig;
    config.SetDefaults({{name, "built in"}});
    EXPECT_EQ(config.GetString(name), "built in");
    EXPECT_EQ(config.Info().status, game::LastFetchStatus::NoFetchYet);
    const auto outcome = Await<game::FetchTaskOutcome>(
        first.services, [&](auto done) { config.FetchAsync(std::chrono::hours(1), done); });
    EXPECT_EQ(outcome, game::FetchTaskOutcome::Completed);
    EXPECT_EQ(config.Info().status, game::LastFetchStatus::Success);
    EXPECT_GT(config.Info().fetchTimeTicks, 621355968000000000);
    EXPECT_EQ(config.GetString(name), "built in");  // fetched, not yet activated
    EXPECT_TRUE(config.Activate());
    EXPECT_FALSE(config.Activate());
    EXPECT_EQ(config.GetString(name), key.defaultValue);
    // A developer fetches every time; the service's unchanged answer gives nothing new.
    config.SetDeveloperMode(true);
    EXPECT_EQ(Await<game::FetchTaskOutcome>(
                  first.services, [&](auto done) { config.FetchAsync(std::chrono::hours(1), done); }),
              game::FetchTaskOutcome::Completed);
    EXPECT_FALSE(config.Activate());
  }
  Launch second(data, url);
  game::RemoteConfigClient& config = *second.services.Clients().remoteConfig;
  EXPECT_EQ(config.GetString(name), key.defaultValue);
  EXPECT_EQ(config.Info().status, game::LastFetchStatus::Success);
}

INSTANTIATE_TEST_SUITE_P(Transports, OnBothTransports, ::testing::Values("embedded", "server"));

}  // namespace

namespace {

// A second sign-in asked while the first is on its way waits for it: two at once would
// register two players, and the second token would orphan the first player's scores.
TEST(GamesClient, SignInsAskedTogetherShareOneRegistration) {
  TempFolder folder;
  game::HandOverQueue queue;
  test_support::FakeTransport transport;
  app::TokenFile tokens(folder.path / "service-tokens");
  app::ServiceGamesClient games(transport, queue, tokens, "embedded", true,
                                {.forNewPlayer = [] { return std::string("Goat 7"); }});
  std::vector<bool> heard;
  games.SignIn(false, [&](bool ok) { heard.push_back(ok); });
  games.SignIn(true, [&](bool ok) { heard.push_back(ok); });
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(transport.sent[0].path, "/v1/players");
  transport.Answer(201, R"({"player_id": "p1", "display_name": "Goat 7", "token": "secret"})");
  while (queue.Drain() > 0) {
  }
  EXPECT_EQ(heard, (std::vector<bool>{true, true}));
  EXPECT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(tokens.Load("embedded"), "secret");
}

}  // namespace
