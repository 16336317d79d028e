// The remote configuration through the real program: two launches against a server
// (the first caches what it fetches, the second shows it), the pause and block switch
// against the game's clock, broken and foreign caches, and the Plus and About screens
// on what was applied.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "../server/ServerProcess.h"
#include "Scenario.h"

namespace {

namespace fs = std::filesystem;
using scenario::Game;
using scenario::Run;

// Matches at the start of a line, as LogLinesAfter does, and casts to int so the result compares
// with plain literals and with expressions such as `c.fetches ? 1 : 0`.
int Count(const Run& run, const std::string& prefix) {
  return static_cast<int>(run.LogLinesAfter(prefix).size());
}

// Lies below the `data` directory that Game::Launch passes as --data-dir by default, so a cache
// put here before Play is the one the launch finds.
fs::path CacheFile(const Game& game) { return game.DataFolder() / "data/SysConfig/rwd/sysrcg.fox"; }

// A cached configuration, written the way the game writes it: every key at its default
// unless `entries` says otherwise (a null there leaves the entry out of the record).
void WriteCache(const Game& game, std::int64_t lastDate, const nlohmann::json& entries) {
  nlohmann::json record = nlohmann::json::parse(R"({
    "disable_save_progress_option": "0,Default", "config_version": "0,Default0.1", "other_data": "0,Default",
    "any_announcement": "0,Default", "promote_new_app": "0,Default", "request_rating": "0,Default",
    "disable_remote_config_comm": "0,0", "disable_leaderboard": "0,Default", "hide_dev_quotes": "0,Hello",
    "hide_developer_twt": "0,https://social.example/@dev", "hide_developer_yt": "0,https://video.example/@dev",
    "force_update": "0,Up-to-date", "mute_all_sounds": "0,Default", "is_new_app_version_available": "0,Up-to-date",
    "disable_firebase_custom_logger": "0,Default", "disable_screenshot_sharing": "0,Default",
    "leaderboard_fetch_limit": "1,Default"})");
  // An entry given by the caller replaces the default of the same key. A null is stored here as
  // well, and the loop below turns it into a null entry instead of trying to read it as text.
  for (const auto& [key, value] : entries.items()) record[key] = value;
  nlohmann::json file = {{"last_date", lastDate}};
  for (const auto& [key, value] : record.items()) {
    if (value.is_null()) {
      file[key] = nullptr;
      continue;
    }
    // "state,content,extras" as the game splits it.
    const std::string text = value.get<std::string>();
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t comma; pieces.size() < 3 && (comma = text.find(',', from)) != std::string::npos;
         from = comma + 1)
      pieces.push_back(text.substr(from, comma - from));
    // With three commas the loop itself fills all three pieces, and the text after the third comma
    // is dropped. Otherwise the rest of the text, even when empty, is the last piece.
    if (pieces.size() < 3) pieces.push_back(text.substr(from));
    // A piece that is absent stays null, which is distinct from an empty string: "1," has empty
    // content, while "1" has null content.
    nlohmann::json entry = {{"state", pieces[0]}, {"content", nullptr}, {"extras", nullptr}};
    if (pieces.size() > 1) entry["content"] = pieces[1];
    if (pieces.size() > 2) entry["extras"] = pieces[2];
    file[key] = entry;
  }
  // A new Game holds nothing but its empty folder, so the directories of the cache are made before
  // the tool is asked to write into them.
  fs::create_directories(CacheFile(game).parent_path());
  const fs::path json = game.DataFolder() / "cache.json";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the tool reads it.
  std::ofstream(json) << file.dump();
  // The tool takes the JSON on its standard input, so the command goes through a shell for the
  // redirection. The quotes keep paths with spaces in one piece.
  const std::string write = std::string("'") + FH_SAVE_TOOL + "' write remoteconfig '" +
                            CacheFile(game).string() + "' < '" + json.string() + "'";
  // ASSERT_EQ needs a function returning void. On failure it leaves this function and marks the
  // test as failed, but the calling test goes on to its next line.
  ASSERT_EQ(std::system(write.c_str()), 0);
}

// A run is faster than real time: these lines let the health check, the fetch and its
// answer each land before the run goes on.
const char* const kAwaitTheService =
    "0.1 service wait\n0.2 service wait\n0.3 service wait\n0.4 service wait\n0.5 service wait\n";

// 1 June 2026, noon, in date-time ticks.
constexpr std::int64_t kJuneFirst = 639'159'120'000'000'000;

// Opens the Plus screen once the home menu has settled and reads what it shows.
const std::string kVisitPlus =
    "2.5 press BtnPlusClicked\n"
    "3.0 state\n"
    "3.0 read txtNothing\n"
    "3.0 read txtDescriptionSlot1\n"
    "3.0 read txtDescriptionSlot2\n"
    "3.0 read txtDescriptionSlot3\n"
    "3.0 read txtConfigDetails\n";

// Both launches use the same Game and therefore the same data folder, which is how the cache of
// the first reaches the second. The same script runs twice, so the differences in what is read
// come from the cache alone.
TEST(RemoteConfig, FetchedValuesShowAtTheNextLaunch) {
  Game game;
  fs::create_directories(game.DataFolder());
  const fs::path config = game.DataFolder() / "config.json";
  // Each inner pair starts with a string, so the library builds an object rather than an array of
  // arrays. The doubled backslash puts a backslash and an n into the value, the same two
  // characters the label check below expects.
  std::ofstream(config) << nlohmann::json{
      {"config_version", "1,Spring"},
      {"any_announcement", "1,Big news\\nfrom the server,https://news.example"},
      {"hide_dev_quotes",
       "0,Served quote"}}.dump();
  test_support::ServerProcess server(
      game.DataFolder(),
      {"--db", "sqlite:" + (game.DataFolder() / "server.db").string(), "--config-file", config.string()});
  // Stops before the launches, which are given this server's address.
  ASSERT_NE(server.Port(), 0);
  const std::vector<std::string> args = {"--services", server.Url(), "--seconds", "12"};
  // Plus is opened at 2.5 s and read at 3.0 s, left at 4.0 s, and About is opened at 7.0 s and
  // read at 8.0 s. The gaps leave time for the screens to change, and all of it ends well before
  // the 12 seconds of the run.
  const std::string script = kVisitPlus +
                             "4.0 press BtnBackClicked\n"
                             "7.0 press BtnAboutClicked\n"
                             "8.0 read txtQuote\n";

  const scenario::Run first = game.Play(script, args);
  ASSERT_EQ(first.exitCode, 0) << first.stderrText;
  EXPECT_EQ(first.LogLinesAfter("read txtNothing: "),
            std::vector<std::string>{"Nothing new right now.\\nCome back later!"});
  EXPECT_EQ(first.LogLinesAfter("read txtQuote: ").at(0).rfind("Hey there! Thank you for playing", 0), 0u);
  // The fetch did succeed in this launch, so the default texts read above show that fetched values
  // are stored for later and not applied at once.
  EXPECT_EQ(Count(first, "Remote data loaded and ready"), 1);
  EXPECT_TRUE(fs::exists(CacheFile(game)));
  // Checked fatally because the next line indexes the vector, which has no bounds check of its
  // own.
  ASSERT_EQ(first.Reports("plus").size(), 1u);
  EXPECT_EQ(first.Reports("plus")[0]["value"], "new_data");

  const scenario::Run second = game.Play(script, args);
  ASSERT_EQ(second.exitCode, 0) << second.stderrText;
  EXPECT_EQ(second.LogLinesAfter("read txtDescriptionSlot1: "),
            std::vector<std::string>{"Big news\\nfrom the server"});
  // With an announcement in the first slot the "nothing new" label is not shown, and the read line
  // reports that instead of a text.
  EXPECT_EQ(second.LogLinesAfter("read txtNothing: ").at(0), "no label of that name on screen");
  EXPECT_EQ(second.LogLinesAfter("read txtQuote: "), std::vector<std::string>{"Served quote"});
  // Finding the text at position 0 means the line starts with it. What follows the "<" is left out
  // of the comparison.
  EXPECT_EQ(second.LogLinesAfter("read txtConfigDetails: ").at(0).rfind("Config Spring <", 0), 0u);
  EXPECT_EQ(second.Reports("plus")[0]["value"], "new_data") << "a configuration version not seen before";
  EXPECT_EQ(second.Reports("about")[0]["value"], "Config : Spring");
}

TEST(RemoteConfig, PauseAndBlockOfFetching) {
  // The cached record was fetched at noon on 1 June; each launch starts the game's clock
  // at `start`.
  struct Case {
    // The value of disable_remote_config_comm as "state,content". In the cases below, state 1
    // pauses fetching for `content` hours and state 0 leaves it on.
    const char* comm;
    const char* start;
    bool fetches;
    bool blocked;
  };
  // The cases sit on both sides of each limit. From noon, 16:59 is 4 h 59 min, still short of 5
  // hours, while 17:00 is exactly 5 and already fetches. Content that is no number falls back to
  // 48 hours, which end at noon on 3 June. With -1 six weeks are not enough, and a message is
  // shown too.
  const Case cases[] = {
      {"1,5", "2026-06-01T16:59:00", false, false},  // 4.98 hours
      {"1,5", "2026-06-01T17:00:00", true, false},
      {"1,-1", "2026-07-13T04:00:00", false, true},  // blocked for good
      {"1,x", "2026-06-03T11:00:00", false, false},  // 47 of the 48 hours
      {"1,x", "2026-06-03T12:00:00", true, false},
      {"0,x", "2026-06-01T12:00:00", true, false},
  };
  for (const Case& c : cases) {
    // A new folder for each case, since a launch that fetches could otherwise leave its own cache
    // for the next one.
    Game game;
    WriteCache(game, kJuneFirst, {{"disable_remote_config_comm", c.comm}});
    const scenario::Run run = game.Play("", {"--seconds", "2", "--local-time", c.start});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(Count(run, "Remote data loaded and ready"), c.fetches ? 1 : 0) << c.comm << " at " << c.start;
    const auto messages = run.Messages();
    // Counts whole messages equal to the text, so the player must be told exactly once when
    // blocked and not at all during a mere pause.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "RC Blocked"), c.blocked ? 1 : 0) << c.comm;
  }
}

// A cache whose fetch time lies at either end of its range (damaged, or edited) neither
// breaks the start nor stops fetching for good.
TEST(RemoteConfig, AFetchTimeAtEitherEndOfItsRangeDoesNotStopFetching) {
  for (const std::int64_t lastDate :
       {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), kJuneFirst + 1}) {
    Game game;
    WriteCache(game, lastDate, {{"disable_remote_config_comm", "1,5"}});
    const scenario::Run run = game.Play("", {"--seconds", "2", "--local-time", "2026-06-01T12:00:00"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(Count(run, "Remote data loaded and ready"), 1) << lastDate;
  }
}

// The client keeps what it fetched for 12 hours: a launch within them reads those values
// and says when they were fetched; the first launch after them asks the server again.
// The times are the game's clock, as a headless run keeps it.
TEST(RemoteConfig, FetchedValuesServeTwelveHoursAndTellTheirFetchTime) {
  Game game;
  fs::create_directories(game.DataFolder());
  const fs::path config = game.DataFolder() / "config.json";
  std::ofstream(config) << nlohmann::json{{"config_version", "1,Spring"}}.dump();
  test_support::ServerProcess server(
      game.DataFolder(),
      {"--db", "sqlite:" + (game.DataFolder() / "server.db").string(), "--config-file", config.string()});
  ASSERT_NE(server.Port(), 0);
  const struct {
    const char* start;
    const char* fetchedAt;  // the minute of the fetch the values come from
  } launches[] = {
      {"2026-06-01T12:00:00", "2026-06-01 12:00:"},
      {"2026-06-01T23:58:00", "2026-06-01 12:00:"},  // within the 12 hours: served as kept
      {"2026-06-02T00:01:00", "2026-06-02 00:01:"},  // past them: fetched again
  };
  for (const auto& launch : launches) {
    const scenario::Run run = game.Play(
        kAwaitTheService, {"--services", server.Url(), "--seconds", "3", "--local-time", launch.start});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const auto lines = run.LogLinesAfter("Remote data loaded and ready (last fetch time ");
    ASSERT_EQ(lines.size(), 1u) << launch.start;
    EXPECT_EQ(lines[0].rfind(launch.fetchedAt, 0), 0u) << launch.start << ": " << lines[0];
  }
}

// A throttled fetch says until when on the game's clock, so two runs alike log alike.
TEST(RemoteConfig, AThrottledFetchTellsItsEndOnTheGamesClock) {
  httplib::Server busy;
  busy.Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"status":"ok"})", "application/json");
  });
  busy.Get("/v1/config", [](const httplib::Request&, httplib::Response& res) {
    res.status = 429;
    res.set_header("Retry-After", "90");
  });
  const int port = busy.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { busy.listen_after_bind(); });
  std::vector<std::string> lines;
  for (int i = 0; i < 2; ++i) {
    Game game;
    const scenario::Run run =
        game.Play(kAwaitTheService, {"--services", "http://127.0.0.1:" + std::to_string(port), "--seconds",
                                     "3", "--local-time", "2026-06-01T12:00:00"});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    const auto throttled = run.LogLinesAfter("Fetch throttled until ");
    EXPECT_EQ(throttled.size(), 1u);
    if (!throttled.empty()) lines.push_back(throttled[0]);
  }
  busy.stop();
  serving.join();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("2026-06-01 12:01:3", 0), 0u) << lines[0];
  EXPECT_EQ(lines[0], lines[1]);
}

// One bad entry discards the whole record. The valid announcement "Lost" is not shown, and the
// valid switch that turns reports off is not applied either, which is why the exception still gets
// reported.
TEST(RemoteConfig, BrokenCacheGivesTheDefaultsAndOneReport) {
  Game game;
  // Reports are switched off in the record, whose last entry is missing.
  WriteCache(game, kJuneFirst,
             {{"disable_firebase_custom_logger", "1,Default"},
              {"any_announcement", "1,Lost"},
              {"leaderboard_fetch_limit", nullptr}});
  const scenario::Run run = game.Play(kVisitPlus, {"--seconds", "4"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(Count(run, "RC Exception : the configuration record has no leaderboard_fetch_limit entry"), 1);
  const auto reports = run.Reports("exceptions");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["key"], "exception");
  EXPECT_EQ(run.LogLinesAfter("read txtNothing: ").at(0), "Nothing new right now.\\nCome back later!");
}

// The cache is a stored fixture copied into place rather than one made by WriteCache, and its
// values are on show in the very first launch of this folder.
TEST(RemoteConfig, CacheFromThePhoneVersionAppliesAtStart) {
  Game game;
  // copy_file does not create missing directories, so they are made first.
  fs::create_directories(CacheFile(game).parent_path());
  fs::copy_file(fs::path(FH_SOURCE_DIR) / "tests/fixtures/nrbf/sysrcg.fox", CacheFile(game));
  const scenario::Run run =
      game.Play(kVisitPlus + "4.0 press BtnBackClicked\n7.0 press BtnAboutClicked\n8.0 read txtQuote\n" +
                    "8.0 press btnLink2Clicked\n",
                {"--seconds", "9"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  // Version 6 is out (the game is 5), then the announcement, then the rating request.
  EXPECT_EQ(run.LogLinesAfter("read txtDescriptionSlot1: "), std::vector<std::string>{"Version 6 is out"});
  EXPECT_EQ(run.LogLinesAfter("read txtDescriptionSlot2: "),
            std::vector<std::string>{"New worlds are coming\\nStay tuned"});
  EXPECT_EQ(run.LogLinesAfter("read txtDescriptionSlot3: "), std::vector<std::string>{"Enjoying the game?"});
  EXPECT_EQ(run.LogLinesAfter("read txtQuote: "), std::vector<std::string>{"Thanks for playing"});
  // A press that finds no clickable button logs its name, a colon and the reason. One such line
  // therefore means that the press was refused.
  EXPECT_EQ(run.LogLinesAfter("press btnLink2Clicked: ").size(), 1u)
      << "the hidden video link cannot be pressed";
  EXPECT_EQ(run.LogLinesAfter("read txtConfigDetails: ")
                .at(0)
                .rfind("Config Spring notice <639020000000000000>", 0),
            0u);

  // Asked to discard the cache, the game starts from the defaults.
  fs::create_directories(CacheFile(game).parent_path());
  // Runs in the same folder as the launch above, so the default text comes from the discard option
  // and not from starting in a new folder.
  const scenario::Run fresh =
      game.Play(kVisitPlus, {"--seconds", "4", "--set", "MyRemoteConfigStateManager.deleteRCData=true"});
  ASSERT_EQ(fresh.exitCode, 0) << fresh.stderrText;
  EXPECT_EQ(fresh.LogLinesAfter("read txtNothing: ").at(0), "Nothing new right now.\\nCome back later!");
}

TEST(RemoteConfig, ForcedUpdateKeepsThePlayerOnThePlusScreen) {
  Game game;
  WriteCache(game, kJuneFirst, {{"force_update", "6,Please update,https://store.example/fernhollow"}});
  const scenario::Run run = game.Play(
      "0.5 state\n"
      "3.0 state\n"
      "3.0 read txtDescriptionSlot1\n"
      "3.0 press BtnBackClicked\n"
      "3.2 key ESCAPE\n"  // the keyboard's way back is the hidden button's, so none either
      "3.5 press Slot1Link1Clicked\n"
      "4.0 state\n",
      {"--seconds", "5", "--check-invariants"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  for (const std::string& state : run.LogLinesAfter("state: "))
    EXPECT_NE(state.find("screen=9 timeScale=1 shown=9"), std::string::npos) << state;
  EXPECT_EQ(run.LogLinesAfter("read txtDescriptionSlot1: "), std::vector<std::string>{"Please update"});
  EXPECT_EQ(run.LogLinesAfter("press BtnBackClicked: ").size(), 1u) << "no way back";
  EXPECT_EQ(Count(run, "Opening URL: https://store.example/fernhollow"), 1);
  EXPECT_EQ(Count(run, "Invariant broken"), 0);
  int updateReports = 0;
  for (const auto& report : run.Reports("plus")) updateReports += report["key"] == "update_clicked";
  EXPECT_EQ(updateReports, 1);
}

}  // namespace

namespace {

// A forced update whose link is not https: the press says so on screen, and the quit
// button in the back button's place ends the game.
TEST(RemoteConfig, AForcedUpdateWithARefusedLinkSaysSoAndLetsThePlayerQuit) {
  Game game;
  WriteCache(game, kJuneFirst, {{"force_update", "6,Please update,http://store.example/fernhollow"}});
  const scenario::Run run = game.Play(
      "3.0 press Slot1Link1Clicked\n"
      "3.5 read txtAlertMessage\n"
      "4.0 press BtnQuitClicked\n"
      "4.1 state\n",
      {"--seconds", "30", "--check-invariants"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(Count(run, "Opening URL: "), 0);
  EXPECT_EQ(run.Messages(), std::vector<std::string>{"The update link could not be opened"});
  EXPECT_EQ(run.LogLinesAfter("read txtAlertMessage: "),
            std::vector<std::string>{"The update link could not be opened"});
  EXPECT_TRUE(run.HasLog("Quit requested"));
  EXPECT_TRUE(run.LogLinesAfter("state: ").empty()) << "the game ended with the press";
  EXPECT_EQ(Count(run, "Invariant broken"), 0);
}

// Sharing a notice's link puts it on the clipboard; a run without one (headless, no
// window) says so in red instead of nothing.
TEST(RemoteConfig, SharingALinkWithNoClipboardSaysSo) {
  Game game;
  WriteCache(game, kJuneFirst, {{"any_announcement", "1,News,https://news.example/today"}});
  const scenario::Run run = game.Play(kVisitPlus + "4.5 press Slot1Link2Clicked\n", {"--seconds", "5"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(run.Messages(), std::vector<std::string>{"The link could not be put on the clipboard"});
  EXPECT_TRUE(run.Messages("ShowGameGreenMessage").empty());
}

// Covers three schemes other than https, and both places a link can stand: in the content of the
// two developer entries, shown on About, and in the extras of the announcement, shown on Plus.
TEST(RemoteConfig, ServedLinksOpenOnlyAsHttps) {
  Game game;
  WriteCache(game, kJuneFirst,
             {{"hide_developer_twt", "0,http://insecure.example/profile"},
              {"hide_developer_yt", "0,javascript:alert(1)"},
              {"any_announcement", "1,News,file:///etc/passwd"}});
  const scenario::Run run = game.Play(
      "2.5 press BtnPlusClicked\n"
      "4.5 press Slot1Link1Clicked\n"
      "5.0 press BtnBackClicked\n"
      "7.5 press BtnAboutClicked\n"
      "12.0 press btnLink1Clicked\n"
      "12.1 press btnLink2Clicked\n",
      {"--seconds", "13"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(run.LogLinesAfter("Opening URL: ").empty());
  // Three refusals prove that each press reached its link. Without this, the empty list above
  // would also pass if the buttons had been missing.
  EXPECT_EQ(Count(run, "Not opening '"), 3);
}

}  // namespace
