/*
 * Checks the path of an analytics event from Logger::Fire to the installed client, and from the
 * embedded client to a file of JSON lines and an observer. The file tests concentrate on what can
 * go wrong on disk: odd bytes, a full file, a folder that cannot be written and special files in
 * the log's place. In those the event may be lost, but the call has to return and the observer
 * still has to hear it. The last test pins the configuration values a first launch starts with.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "../../support/RecordingAnalytics.h"
#include "../../support/TempFolder.h"
#include "game/services/AnalyticsClient.h"
#include "game/services/ConfigStates.h"
#include "game/services/EmbeddedAnalyticsClient.h"
#include "game/services/MyFireBaseLogger.h"

namespace {

namespace fs = std::filesystem;
using Logger = game::Constants::MyFireBaseLogger;
using Event = test_support::RecordingAnalytics::Event;
using test_support::RecordingAnalytics;
using test_support::TempFolder;

// A line that is not complete JSON makes parse throw and so fails the test. A file that cannot be
// opened gives an empty list.
std::vector<nlohmann::json> ReadLines(const fs::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class FireTest : public ::testing::Test {
 protected:
  void SetUp() override { game::ConfigStates::ResetToInitialValues(); }
  void TearDown() override {
    // The client is a local of the test body and is gone by now, so the static logger must not
    // keep pointing at it.
    Logger::SetClient(nullptr);
    game::ConfigStates::ResetToInitialValues();
  }
};

TEST_F(FireTest, GoesToTheInstalledClientUnlessSwitchedOff) {
  Logger::Fire("about", Logger::ABOUT_CLICKED, "lost");  // no client yet: nowhere, no crash
  RecordingAnalytics client;
  Logger::SetClient(&client);
  Logger::Fire("about", Logger::ABOUT_CLICKED, "Config : Default0.1");
  game::ConfigStates::disableFirebaseCustomLogger = true;
  Logger::Fire("worlds", Logger::WORLDS_CLICKED, "silenced");
  game::ConfigStates::disableFirebaseCustomLogger = false;
  Logger::Fire("exceptions", Logger::EXCEPTIONS, "boom");
  // The whole list is compared, so "lost" and "silenced" were dropped for good and not held back
  // until a client was there or the switch was off again.
  EXPECT_EQ(client.events, (std::vector<Event>{{"about", "about_clicked", "Config : Default0.1"},
                                               {"exceptions", "exception", "boom"}}));
}

TEST(EmbeddedAnalyticsClient, WritesOneEscapedJsonLinePerEventAndTellsTheObserver) {
  TempFolder folder;
  game::EmbeddedAnalyticsClient client(folder.path / "nested");  // a missing folder is made
  std::vector<Event> observed;
  client.SetObserver([&observed](std::string_view n, std::string_view k, std::string_view v) {
    observed.emplace_back(n, k, v);
  });
  // The second value has a quote, a backslash, a newline and a tab. Written raw, the newline would
  // split one event over two lines and the line count below would be wrong.
  const std::vector<Event> sent = {
      {"plus", "plus_page_clicked", "new_data"},
      {"exceptions", "exception", "bad \"quote\"\\ and\nnewline\ttab"},
      {"about", "about_clicked", "Config : caf\xc3\xa9"},
  };
  for (const auto& [n, k, v] : sent) client.LogEvent(n, k, v);
  // The byte 0xff never occurs in valid UTF-8. It is written as the replacement character U+FFFD,
  // the three bytes ef bf bd, and the text around it is kept.
  client.LogEvent("bytes", "exception", "not \xff utf-8");

  const auto lines = ReadLines(client.FilePath());
  ASSERT_EQ(lines.size(), 4u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(lines[i]["name"], std::get<0>(sent[i]));
    EXPECT_EQ(lines[i]["key"], std::get<1>(sent[i]));
    EXPECT_EQ(lines[i]["value"], std::get<2>(sent[i]));
    ASSERT_TRUE(lines[i]["time"].is_number());
    EXPECT_GT(lines[i]["time"].get<double>(), 1.5e9);  // seconds since 1970, not ms, not 0
  }
  EXPECT_EQ(lines[3]["value"], "not \xef\xbf\xbd utf-8");
  EXPECT_EQ(observed.size(), 4u);
  // The observer gets the text as it was sent, without the escapes used in the file.
  EXPECT_EQ(observed[1], sent[1]);
}

TEST(EmbeddedAnalyticsClient, RotatesAFullFileAndKeepsTheNewestEvents) {
  TempFolder folder;
  constexpr std::uintmax_t cap = 400;
  game::EmbeddedAnalyticsClient client(folder.path, cap);
  for (int i = 0; i < 40; ++i) client.LogEvent("quality", "quality_set", "event " + std::to_string(i));

  ASSERT_TRUE(fs::exists(client.RotatedFilePath()));
  const std::uintmax_t lineBound = 200;  // one line is well under this
  // The limit allows one line beyond the cap, so a file may pass 400 bytes by the event that fills
  // it.
  EXPECT_LT(fs::file_size(client.FilePath()), cap + lineBound);
  EXPECT_LT(fs::file_size(client.RotatedFilePath()), cap + lineBound);
  const auto newest = ReadLines(client.FilePath());
  ASSERT_FALSE(newest.empty());
  EXPECT_EQ(newest.back()["value"], "event 39");
  // The two files hold a contiguous run of the newest events, none cut in half.
  auto all = ReadLines(client.RotatedFilePath());
  all.insert(all.end(), newest.begin(), newest.end());
  // The number of surviving events is not fixed, so the start is worked out from it. With 9 lines
  // in both files the run must be 31 to 39; a gap, a repeat or a wrong order breaks the match.
  const int first = 40 - static_cast<int>(all.size());
  for (std::size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(all[i]["value"], "event " + std::to_string(first + static_cast<int>(i)));
}

// The client is given a path that is a plain file, so no log can be created beneath it. The second
// call shows that the first failure leaves the client usable, and the observer hears both events
// although neither is stored.
TEST(EmbeddedAnalyticsClient, AFolderThatCannotBeWrittenDropsEventsWithoutThrowing) {
  TempFolder folder;
  const fs::path blocker = folder.path / "file-not-folder";
  std::ofstream(blocker) << "x";
  game::EmbeddedAnalyticsClient client(blocker);
  int heard = 0;
  client.SetObserver([&heard](std::string_view, std::string_view, std::string_view) { ++heard; });
  EXPECT_NO_THROW(client.LogEvent("plus", "plus_page_clicked", "old_data"));
  EXPECT_NO_THROW(client.LogEvent("plus", "plus_page_clicked", "old_data"));
  EXPECT_EQ(heard, 2);
}

// A link in the file's place is not followed (its target gets nothing) and a FIFO does
// not hang the first report; the events are dropped, the game goes on.
TEST(EmbeddedAnalyticsClient, ALinkOrAFifoInTheFilesPlaceIsNeitherFollowedNorWaitedOn) {
  TempFolder folder;
  const fs::path target = folder.path / "elsewhere.txt";
  std::ofstream(target) << "untouched";
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "fifo" : "link");
    game::EmbeddedAnalyticsClient client(folder.path);
    // On the second pass this removes the link left by the first. fs::remove takes away the link
    // itself and leaves its target alone.
    fs::remove(client.FilePath());
    if (fifo) {
      // Nobody reads from this FIFO, and a plain blocking open for writing would wait for a reader
      // without end.
      ASSERT_EQ(::mkfifo(client.FilePath().c_str(), 0644), 0);
    } else {
      fs::create_symlink(target, client.FilePath());
    }
    int heard = 0;
    client.SetObserver([&heard](std::string_view, std::string_view, std::string_view) { ++heard; });
    client.LogEvent("plus", "plus_page_clicked", "old_data");
    EXPECT_EQ(heard, 1);
  }
  // Read after both passes. Had the link been followed, the event would have been added to this
  // text or have replaced it.
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "untouched");
}

TEST(ConfigStates, BuiltInDefaultsAreWhatAFirstLaunchWithoutNetworkSees) {
  using C = game::ConfigStates;
  C::ApplyBuiltInDefaults();
  EXPECT_EQ(C::configVersion, "Default0.1");
  EXPECT_EQ(C::lastFetch, 0);
  // The switches are copied here with a name each, so a failure tells which one was on.
  const std::vector<std::pair<const char*, bool>> switches = {
      {"save progress", C::disableSaveProgressOption},
      {"other", C::isOtherDataAvailable},
      {"announcement", C::isAnnouncementDataAvailable},
      {"promotion", C::isPromotionDataAvailable},
      {"rating", C::isRatingRequestAvailable},
      {"communication", C::disableRemoteConfigCommunication},
      {"leaderboard", C::disableLeaderBoard},
      {"quotes", C::hideQuotes},
      {"link 1", C::hideDevLink1},
      {"link 2", C::hideDevLink2},
      {"mute", C::muteAllSounds},
      {"logger", C::disableFirebaseCustomLogger},
      {"screenshots", C::disableScreenshotSharing},
  };
  for (const auto& [what, on] : switches) EXPECT_FALSE(on) << what;
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // opening words and leaves the rest of the text free.
  EXPECT_EQ(C::quotesContent.rfind("Hey there! Thank you for playing Fernhollow.", 0), 0u);
  EXPECT_FALSE(C::devLink1Content.empty());
  EXPECT_FALSE(C::devLink2Content.empty());
  EXPECT_EQ(C::disableCommunicationForXHrs, 0);
  EXPECT_EQ(C::appNewVersionCode, 0);
  EXPECT_EQ(C::forceUpdateAppVersionCode, 0);
  EXPECT_EQ(C::leaderboardFetchLimit, 1);
  EXPECT_EQ(C::announcementContent, "Default");
  EXPECT_EQ(C::forceUpdateContent, "Game version is Up-to-date");
  EXPECT_TRUE(C::announcementDataExtra.empty());

  // The reset is not the same as the defaults: it empties the texts, while the fetch limit is 1 in
  // both.
  C::ResetToInitialValues();
  EXPECT_TRUE(C::configVersion.empty());
  EXPECT_TRUE(C::quotesContent.empty());
  EXPECT_EQ(C::leaderboardFetchLimit, 1);
}

}  // namespace
