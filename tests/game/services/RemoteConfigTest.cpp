// The remote configuration's cycle: parse, apply, decide, fetch, cache, recover.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "../../support/LogCapture.h"
#include "../../support/RecordingAnalytics.h"
#include "../../support/TempFolder.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Settings.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/GameEventsServices.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/persistence/DataManager.h"
#include "game/services/AnalyticsAndStuff.h"
#include "game/services/AnalyticsClient.h"
#include "game/services/ConfigStates.h"
#include "game/services/HandOverQueue.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/services/MyRemoteConfigScript.h"
#include "game/services/MyRemoteConfigStateManager.h"
#include "game/services/RemoteConfigClient.h"
#include "game/services/ServicePlatform.h"

namespace {

namespace fs = std::filesystem;
using game::ConfigStates;
using game::MyAllRemoteConfigData;
using game::MyRemoteConfigScript;
using game::MyRemoteConfigStateManager;
using game::MyRemoteConfigValues;
using Logger = game::Constants::MyFireBaseLogger;
using Event = test_support::RecordingAnalytics::Event;

constexpr std::int64_t kHour = engine::LocalClock::kTicksPerHour;
// 1 June 2026, noon: any moment far from year 1 does.
const std::int64_t kNow = *engine::LocalClock::Parse("2026-06-01T12:00:00");

using test_support::RecordingAnalytics;

// A remote-configuration client whose fetch answers through the queue with what the
// test set: the task's outcome, the fetch information and the served values.
class FakeRemoteConfig final : public game::RemoteConfigClient {
 public:
  explicit FakeRemoteConfig(game::HandOverQueue& queue) : queue(queue) {}
  void SetDeveloperMode(bool on) override { developerMode = on; }
  void SetDefaults(std::map<std::string, std::string> d) override { defaults = std::move(d); }
  // Notes the request and posts the answer instead of calling done here, so the caller hears
  // nothing before the queue is drained. The posted call reads outcome when it runs, and the fake
  // has to live until then.
  void FetchAsync(std::chrono::seconds expiry, std::function<void(game::FetchTaskOutcome)> done) override {
    ++fetches;
    cacheExpiry = expiry;
    queue.Post([this, done = std::move(done)] { done(outcome); });
  }
  [[nodiscard]] game::RemoteConfigFetchInfo Info() const override { return info; }
  // Replaces the whole active map, so a key that has gone from served falls back to its default.
  // Before this call GetString does not see what served holds.
  bool Activate() override {
    activated = served;
    return true;
  }
  // An activated value wins over a default. A key found in neither gives an empty string, not an
  // error, which is how the tests meet a key the service lacks.
  [[nodiscard]] std::string GetString(std::string_view key) const override {
    if (auto it = activated.find(std::string(key)); it != activated.end()) return it->second;
    if (auto it = defaults.find(std::string(key)); it != defaults.end()) return it->second;
    return {};
  }

  game::HandOverQueue& queue;
  game::FetchTaskOutcome outcome = game::FetchTaskOutcome::Completed;
  game::RemoteConfigFetchInfo info{.status = game::LastFetchStatus::Success};
  std::map<std::string, std::string> served, activated, defaults;
  // Starts true, the opposite of what the fetch test expects, so that test passes when the manager
  // really switches it off.
  bool developerMode = true;
  std::chrono::seconds cacheExpiry{0};
  int fetches = 0;
};

class FakePlatform final : public game::ServicePlatform {
 public:
  explicit FakePlatform(game::HandOverQueue& queue) : queue(queue) {}
  void CheckDependencies(std::function<void(bool)> done) override {
    queue.Post([this, done = std::move(done)] { done(available); });
  }
  game::HandOverQueue& queue;
  bool available = true;
};

// A value per entry, as a served set would give it.
MyAllRemoteConfigData Record(std::map<std::string, std::string> overrides = {}) {
  MyAllRemoteConfigData record = MyRemoteConfigScript::DefaultRecord();
  MyAllRemoteConfigData::Entries(record,
                                 [&](std::string_view name, std::optional<MyRemoteConfigValues>& entry) {
                                   // Overrides are raw text and go through the same parser as
                                   // served values, so "25" fills the state alone. A name that
                                   // matches no entry is dropped silently and leaves the default
                                   // in place.
                                   if (auto it = overrides.find(std::string(name)); it != overrides.end())
                                     entry = MyRemoteConfigScript::GetValuesFromConfigData(it->second);
                                 });
  return record;
}

// The scene the manager lives in: both buses, the settings, a clock that reads what the
// test says, a data folder of its own, and the reports and messages it gives.
class ConfigScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // ConfigStates, the data path and the logger's client are static and shared by the tests of
    // the process, so they are set afresh before the scene is filled.
    ConfigStates::ResetToInitialValues();
    game::DataManager::SetPersistentDataPath(folder.path);
    Logger::SetClient(&analytics);
    scene.Provide(settings);
    scene.Provide(clock);
    scene.CreateObject("EventManager").AddComponent<game::EventManager>();
    auto& uiBus = scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    uiBus.RegisterListener<game::ShowGameMessage>(
        this, nullptr, [this](const game::ShowGameMessage& m) { messages.push_back(m.messageToDisplay); });
  }
  void TearDown() override {
    // The static logger holds the address of a fixture member, which is destroyed soon after this
    // call. Dropping that pointer, and the script singleton's connections, keeps the next test
    // from reaching into dead objects.
    Logger::SetClient(nullptr);
    MyRemoteConfigScript::Instance().Connect(nullptr, nullptr);
    ConfigStates::ResetToInitialValues();
  }

  // The manager's object, activated: this is the start of a launch.
  MyRemoteConfigStateManager& Launch(bool deleteRCData = false) {
    // Created inactive because activation starts the manager: the flag and the client have to be
    // in place by then. A second call adds another manager to the same scene and leaves the first
    // one there.
    engine::GameObject& object = scene.CreateObject("RemoteConfig", nullptr, false);
    auto& manager = object.AddComponent<MyRemoteConfigStateManager>();
    manager.deleteRCData = deleteRCData;
    manager.remoteConfigClient = &client;
    object.SetActive(true);
    return manager;
  }
  void Cache(const MyAllRemoteConfigData& record) {
    ASSERT_TRUE(game::DataManager::SaveRemoteConfigDataToDisk(&record));
  }
  // Has to name the file DataManager really writes, or the checks that no cache exists would pass
  // for the wrong reason. InvalidRecordIsIgnoredAndKept expects the file to be there.
  [[nodiscard]] fs::path CacheFile() const { return folder.path / "SysConfig/rwd/sysrcg.fox"; }
  void FireReady() { game::EventManager::GetEventManager()->FireEvent(game::FireBaseIsReady{}); }

  test_support::TempFolder folder;
  std::int64_t now = kNow;
  // The seconds returned here are added to kNow, so moving now moves the clock. Clock and settings
  // are declared before the scene that is given them and so outlive it; likewise the queue comes
  // before the client that refers to it.
  engine::LocalClock clock{
      kNow, [this] { return static_cast<double>(now - kNow) / engine::LocalClock::kTicksPerSecond; }};
  engine::Settings settings;
  engine::Scene scene;
  game::HandOverQueue queue;
  FakeRemoteConfig client{queue};
  RecordingAnalytics analytics;
  std::vector<std::string> messages;
};

// The text is cut at its commas and fields after the third are dropped: "1,a,b,c" keeps 1, a and
// b. A field whose comma is missing has no value, while one between two commas is present but
// empty, so "1" and "1,,x" differ in their content.
TEST(RemoteConfigParse, SplitsIntoStateContentExtras) {
  using V = MyRemoteConfigValues;
  const std::pair<std::string, V> cases[] = {
      {"1,Big news,link", V{"1", "Big news", "link"}},
      {"1,a,b,c", V{"1", "a", "b"}},
      {"1", V{"1", std::nullopt, std::nullopt}},
      {"", V{"", std::nullopt, std::nullopt}},
      {"1,,x", V{"1", "", "x"}},
      {",", V{"", "", std::nullopt}},
      {"0,Game version is Up-to-date", V{"0", "Game version is Up-to-date", std::nullopt}},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(MyRemoteConfigScript::GetValuesFromConfigData(text), expected) << text;
}

// Blanks around the number and a leading sign are accepted. A blank inside, a decimal point, a
// lone sign or a number outside 32 bits gives no value instead of a partial or wrapped one.
TEST(RemoteConfigParse, LenientIntegers) {
  const std::pair<std::optional<std::string>, std::optional<int>> cases[] = {
      {"25", 25},
      {" -7\t", -7},
      {"+3", 3},
      {"-1", -1},
      {"abc", {}},
      {"", {}},
      {std::nullopt, {}},
      {"1 2", {}},
      {"2147483647", 2147483647},
      {"2147483648", {}},
      {"-2147483648", -2147483647 - 1},
      {"5.0", {}},
      {"-", {}},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(MyRemoteConfigStateManager::ParseLenientInt(text), expected) << text.value_or("(null)");
}

TEST(RemoteConfigDecision, HoursRoundToHundredthsHalfToEven) {
  // Halves go to the even hundredth: 1.125 h to 1.12, 1.375 h to 1.38, 4.995 h to 5.00.
  const std::pair<std::int64_t, float> cases[] = {
      {5 * kHour, 5.0f},
      {4995 * kHour / 1000, 5.0f},
      {4994 * kHour / 1000, 4.99f},
      {1125 * kHour / 1000, 1.12f},
      {1375 * kHour / 1000, 1.38f},
      {0, 0.0f},
  };
  for (const auto& [ticks, hours] : cases)
    EXPECT_FLOAT_EQ(MyRemoteConfigStateManager::HoursSince(kNow - ticks, kNow), hours) << ticks;
}

TEST_F(ConfigScene, WithoutCacheTheDefaultsApplyAndAFetchIsAllowed) {
  const MyRemoteConfigStateManager& manager = Launch();
  EXPECT_TRUE(manager.CanCallFireBase());
  EXPECT_EQ(ConfigStates::configVersion, "Default0.1");
  EXPECT_EQ(ConfigStates::quotesContent, ConfigStates::kDefaultQuote);
  EXPECT_EQ(ConfigStates::devLink1Content, ConfigStates::kDefaultDevLink1);
  EXPECT_EQ(ConfigStates::devLink2Content, ConfigStates::kDefaultDevLink2);
  EXPECT_FALSE(ConfigStates::hideDevLink1 || ConfigStates::hideDevLink2 || ConfigStates::hideQuotes);
  EXPECT_FALSE(ConfigStates::disableRemoteConfigCommunication || ConfigStates::disableLeaderBoard ||
               ConfigStates::isAnnouncementDataAvailable || ConfigStates::disableFirebaseCustomLogger);
  EXPECT_EQ(ConfigStates::leaderboardFetchLimit, 1);
  EXPECT_EQ(ConfigStates::appNewVersionCode, 0);
  EXPECT_EQ(ConfigStates::forceUpdateAppVersionCode, 0);
  EXPECT_EQ(ConfigStates::lastFetch, 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(fs::exists(CacheFile())) << "the defaults are not written to disk";
}

// In disable_remote_config_comm a state of 0 means no pause and zero hours, even with an
// unreadable content. State 1 and an empty state pause for the hours in the content, or for 48
// when it holds no number. leaderboard_fetch_limit reads the state: abc becomes 0, not the default
// of 1.
TEST_F(ConfigScene, CachedRecordAppliesByTheTableRules) {
  struct Case {
    std::map<std::string, std::string> entries;
    bool commDisabled;
    int pauseHours;
    int fetchLimit;
  };
  const Case cases[] = {
      {{{"disable_remote_config_comm", "1,5"}}, true, 5, 1},
      {{{"disable_remote_config_comm", "1,-1"}}, true, -1, 1},
      {{{"disable_remote_config_comm", "1,x"}}, true, 48, 1},
      {{{"disable_remote_config_comm", "0,x"}}, false, 0, 1},
      {{{"disable_remote_config_comm", ""}}, true, 48, 1},  // a key the service lacks
      {{{"leaderboard_fetch_limit", "25"}}, false, 0, 25},
      {{{"leaderboard_fetch_limit", "abc"}}, false, 0, 0},
  };
  for (const Case& c : cases) {
    MyAllRemoteConfigData record = Record(c.entries);
    record.last_date = kNow;
    // ConfigStates is not reset between the cases, so they also show that values from the case
    // before are overwritten, as when a pause of 48 hours gives way to 0.
    MyRemoteConfigStateManager::AssignData(record);
    EXPECT_EQ(ConfigStates::disableRemoteConfigCommunication, c.commDisabled) << c.entries.begin()->second;
    EXPECT_EQ(ConfigStates::disableCommunicationForXHrs, c.pauseHours) << c.entries.begin()->second;
    EXPECT_EQ(ConfigStates::leaderboardFetchLimit, c.fetchLimit) << c.entries.begin()->second;
  }
  // The entries keep their value in different places. Version codes come from the state, with
  // blanks allowed as in " 7 ", while config_version takes its value from the content: Spring, not
  // 3.
  MyRemoteConfigStateManager::AssignData(Record({{"any_announcement", "1,Big news,https://a.example"},
                                                 {"force_update", "6,Update now,https://store.example"},
                                                 {"is_new_app_version_available", " 7 ,New"},
                                                 {"config_version", "3,Spring"}}));
  EXPECT_TRUE(ConfigStates::isAnnouncementDataAvailable);
  EXPECT_EQ(ConfigStates::announcementContent, "Big news");
  EXPECT_EQ(ConfigStates::announcementDataExtra, "https://a.example");
  EXPECT_EQ(ConfigStates::forceUpdateAppVersionCode, 6);
  EXPECT_EQ(ConfigStates::forceUpdateDataExtra, "https://store.example");
  EXPECT_EQ(ConfigStates::appNewVersionCode, 7);
  EXPECT_EQ(ConfigStates::configVersion, "Spring");
}

// The elapsed time is rounded to hundredths and then compared with the pause, and equality is
// enough: 4.994 h becomes 4.99 and still waits, 4.995 h becomes 5.00 and may fetch. An unreadable
// pause counts as 48 h, so 47 h blocks and 48 h does not.
TEST_F(ConfigScene, PauseDecidesWhetherThisLaunchFetches) {
  struct Case {
    std::string comm;
    std::int64_t sinceFetch;
    bool canFetch;
  };
  const Case cases[] = {
      {"1,5", 4994 * kHour / 1000, false},  // 4.99 h
      {"1,5", 4995 * kHour / 1000, true},   // rounds to 5.00 h
      {"1,5", 6 * kHour, true},
      {"1,x", 47 * kHour, false},
      {"1,x", 48 * kHour, true},
      {"0,x", 0, true},
  };
  for (const Case& c : cases) {
    MyAllRemoteConfigData record = Record({{"disable_remote_config_comm", c.comm}});
    record.last_date = kNow - c.sinceFetch;
    Cache(record);
    EXPECT_EQ(Launch().CanCallFireBase(), c.canFetch) << c.comm << " after " << c.sinceFetch << " ticks";
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(ConfigScene, PauseOfMinusOneBlocksEveryLaunchAndSaysSo) {
  MyAllRemoteConfigData record = Record({{"disable_remote_config_comm", "1,-1"}});
  record.last_date = kNow - 1000 * kHour;
  Cache(record);
  // Said on the first frame, once the screens that show it exist.
  EXPECT_FALSE(Launch().CanCallFireBase());
  EXPECT_TRUE(messages.empty());
  scene.RunFrame(0.02f);
  EXPECT_FALSE(Launch().CanCallFireBase());
  scene.RunFrame(0.02f);
  // Both managers live through the second frame, yet there are two messages and not three: each
  // says it once.
  EXPECT_EQ(messages, (std::vector<std::string>{"RC Blocked", "RC Blocked"}));
  FireReady();
  EXPECT_EQ(client.fetches, 0);
}

TEST_F(ConfigScene, FetchIsCachedForTheNextLaunchOnly) {
  Launch();
  client.served = {{"config_version", "2,Summer"},
                   {"any_announcement", "1,Hello\\nthere,https://news.example"}};
  client.info.fetchTimeTicks = kNow - kHour;  // served from the client's cache, fetched an hour ago
  test_support::LogCapture log;
  FireReady();
  EXPECT_EQ(client.fetches, 1);
  EXPECT_FALSE(client.developerMode);
  EXPECT_EQ(client.cacheExpiry, std::chrono::hours(12));
  // This is the one default handed to the client. Another key the service lacks therefore comes
  // back empty, as other_data does below.
  EXPECT_EQ(client.defaults, (std::map<std::string, std::string>{{"config_version", "0,Default0.1"}}));
  EXPECT_FALSE(fs::exists(CacheFile())) << "the answer comes through the queue, not inside the request";
  // Time moves between the request and its answer, so three moments stay apart: the service's
  // fetch at 11:00, the request at 12:00 and the reading 30 s later. The cache is stamped with the
  // last one.
  now = kNow + 30 * engine::LocalClock::kTicksPerSecond;
  queue.Drain();
  // The line tells when the values were fetched, not when they were read.
  EXPECT_EQ(log.Count("Remote data loaded and ready (last fetch time 2026-06-01 11:00:00)."), 1)
      << log.Text();

  EXPECT_EQ(ConfigStates::configVersion, "Default0.1") << "what is in force stays until the next launch";
  const auto cached = game::DataManager::LoadRemoteConfigDataFromDisk();
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->last_date, now);
  EXPECT_EQ(cached->config_version, (MyRemoteConfigValues{"2", "Summer", std::nullopt}));
  EXPECT_EQ(cached->other_data, (MyRemoteConfigValues{"", std::nullopt, std::nullopt}))
      << "a key the service lacks";

  Launch();
  EXPECT_EQ(ConfigStates::configVersion, "Summer");
  // The backslash and the n stay two characters; applying the record does not turn them into a
  // line break.
  EXPECT_EQ(ConfigStates::announcementContent, "Hello\\nthere");
  EXPECT_EQ(ConfigStates::lastFetch, now);
}

TEST_F(ConfigScene, FetchThatDoesNotSucceedOnlyLogs) {
  using game::FetchFailureReason;
  using game::FetchTaskOutcome;
  using game::LastFetchStatus;
  struct Case {
    FetchTaskOutcome outcome;
    game::RemoteConfigFetchInfo info;
    std::string line;
  };
  // The task's outcome alone does not choose the line. Three cases are faulted, yet Throttled and
  // Error each have a line of their own, and the plain error line is left for the one without a
  // failure status.
  const Case cases[] = {
      {FetchTaskOutcome::Completed, {.status = LastFetchStatus::Pending}, "Latest Fetch call still pending."},
      {FetchTaskOutcome::Faulted,
       {.status = LastFetchStatus::Failure,
        .reason = FetchFailureReason::Throttled,
        .throttledEndTicks = kNow + kHour},
       "Fetch throttled until 2026-06-01 13:00:00"},
      {FetchTaskOutcome::Faulted,
       {.status = LastFetchStatus::Failure, .reason = FetchFailureReason::Error},
       "Fetch failed for unknown reason"},
      {FetchTaskOutcome::Cancelled,
       {.status = LastFetchStatus::Failure, .reason = FetchFailureReason::Unknown},
       "Fetch canceled."},
      {FetchTaskOutcome::Faulted, {.status = LastFetchStatus::NoFetchYet}, "Fetch encountered an error."},
  };
  Launch();
  for (const Case& c : cases) {
    client.outcome = c.outcome;
    client.info = c.info;
    test_support::LogCapture log;
    FireReady();
    queue.Drain();
    EXPECT_EQ(log.Lines("info"), std::vector<std::string>{c.line});
  }
  EXPECT_FALSE(fs::exists(CacheFile()));
}

TEST_F(ConfigScene, RecordThatFailsToApplyIsReplacedByTheDefaultsAndReported) {
  // Reports are switched off by the record, and the entry after that switch is missing.
  MyAllRemoteConfigData record =
      Record({{"disable_firebase_custom_logger", "1,Default"}, {"config_version", "4,Bad"}});
  // The entry is removed altogether, unlike a key the service lacks, which still has an entry with
  // an empty state. Applying the record therefore stops here, after the switch for reports has
  // already been set.
  record.hide_developer_yt.reset();
  Cache(record);
  settings.SetString("LastSeenConfigVersion", "Bad");
  test_support::LogCapture log;
  const MyRemoteConfigStateManager& manager = Launch();
  EXPECT_EQ(ConfigStates::configVersion, "Default0.1");
  EXPECT_FALSE(ConfigStates::disableFirebaseCustomLogger);
  EXPECT_TRUE(manager.CanCallFireBase());
  EXPECT_FALSE(fs::exists(CacheFile()));
  EXPECT_EQ(settings.GetString("LastSeenConfigVersion", "absent"), "");
  const std::string message = "the configuration record has no hide_developer_yt entry";
  EXPECT_EQ(log.Count("RC Exception : " + message), 1) << log.Text();
  // The report arrives although the failing record had switched reports off, so the defaults have
  // to be back in force before it is sent.
  EXPECT_EQ(analytics.events, (std::vector<Event>{{"exceptions", "exception", message}}));
}

TEST_F(ConfigScene, CacheThatCannotBeReadIsDiscardedLikeAFailingRecord) {
  fs::create_directories(CacheFile().parent_path());
  // The temporary stream is closed at the end of this statement, so the bytes are in the file when
  // Launch reads it.
  std::ofstream(CacheFile(), std::ios::binary) << "not a configuration record";
  settings.SetString("LastSeenConfigVersion", "3");
  const MyRemoteConfigStateManager& manager = Launch();
  EXPECT_EQ(ConfigStates::configVersion, "Default0.1");
  EXPECT_TRUE(manager.CanCallFireBase());
  EXPECT_EQ(settings.GetString("LastSeenConfigVersion", "absent"), "");
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(std::get<0>(analytics.events[0]), "exceptions");
}

TEST_F(ConfigScene, InvalidRecordIsIgnoredAndKept) {
  MyAllRemoteConfigData record = Record({{"any_announcement", "1,Kept"}});
  // The entry is present but has no state, which makes the record invalid rather than failing: it
  // is not applied, stays on disk and is not reported.
  record.config_version->state.reset();
  Cache(record);
  Launch();
  // The cached announcement has state 1, so this would be true had the record been applied.
  EXPECT_FALSE(ConfigStates::isAnnouncementDataAvailable);
  EXPECT_TRUE(fs::exists(CacheFile()));
  EXPECT_TRUE(analytics.events.empty());
}

TEST_F(ConfigScene, DeleteRCDataStartsFromTheDefaults) {
  Cache(Record({{"config_version", "9,Nine"}}));
  settings.SetString("LastSeenConfigVersion", "Nine");
  MyRemoteConfigStateManager& manager = Launch(/*deleteRCData=*/true);
  EXPECT_EQ(ConfigStates::configVersion, "Default0.1");
  EXPECT_FALSE(fs::exists(CacheFile()));
  EXPECT_EQ(settings.GetString("LastSeenConfigVersion", "absent"), "");
  // The flag clears itself, so the deletion is done once per request.
  EXPECT_FALSE(manager.deleteRCData);
}

TEST_F(ConfigScene, ServicesReadyOnlyThroughTheQueueAndOnlyWhenAvailable) {
  int ready = 0;
  game::EventManager::GetEventManager()->RegisterListener<game::FireBaseIsReady>(
      this, nullptr, [&](const game::FireBaseIsReady&) { ++ready; });
  for (const bool available : {true, false}) {
    // Lives for one round. The queue is drained before the round ends, because the posted answer
    // uses this object.
    FakePlatform platform(queue);
    platform.available = available;
    engine::GameObject& object = scene.CreateObject("Analytics", nullptr, false);
    auto& startUp = object.AddComponent<game::AnalyticsAndStuff>();
    startUp.platform = &platform;
    ready = 0;
    object.SetActive(true);
    EXPECT_EQ(ready, 0) << "never inside the request";
    queue.Drain();
    EXPECT_EQ(ready, available ? 1 : 0);
    EXPECT_EQ(startUp.IsAppReady(), available);
  }
}

}  // namespace
