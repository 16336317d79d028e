/*
 * Drives the achievements screen through a scene whose time the test advances by hand, and reads
 * the result from scales, texts, fill amounts and the list of heard events. Where a test saves an
 * uploaded record, it builds its scene first, because that points the save folder at a fresh
 * place, and opens the screen last. Run then carries the entry animation forward; it ends about 4
 * s after opening, and the buttons are held until then. Scores and ranks travel through static
 * values shared by the tests, and closing and reopening shows what the screen remembers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../support/TempFolder.h"
#include "ScreenScene.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/render/ImageFile.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/records/UIEventsLeaderboards.h"
#include "game/persistence/DataManager.h"
#include "game/services/ScreenShotRecorder.h"
#include "game/ui/AchievementScreenScript.h"

namespace {

using Shared = game::UiUpdatedStaticValues;
using Screen = game::AchievementScreenScript;

// Each scene has its own data folder, so an uploaded record saved in one case is gone in the next.
// Listen turns an event into the line that lands in heard, which the tests compare.
class AchievementsScene : public test_support::ScreenScene<Screen> {
 public:
  AchievementsScene() : ScreenScene("achievements.toml") {
    game::DataManager::SetPersistentDataPath(data.path);
    Listen<game::ScoreUploadClicked>([](const auto&) { return std::string("ScoreUploadClicked"); });
    Listen<game::DoAuthentication>([](const auto&) { return std::string("DoAuthentication"); });
  }
  test_support::TempFolder data;
};

// Either value meets the minimum, 50 points or area 3, and this is checked before the question of
// anything new: 10 with area 2 is told insufficient even when those values are already uploaded.
TEST(AchievementScreenScript, UploadNeedsSomethingNewAndEnoughScoreOrArea) {
  struct Case {
    int best, area;
    bool uploadedAlready;  // the leaderboard file holds these very values
    std::vector<std::string> expected;
  };
  const std::string insufficient =
      "red: Insufficient Score/Area to Upload. Minimum <b>Score : 50</b> and <b>Area : 3</b>";
  const Case cases[] = {
      {49, 3, false, {"ShowNewScreen 3 -> 7", "ScoreUploadClicked"}},  // the area alone is enough
      {50, 1, false, {"ShowNewScreen 3 -> 7", "ScoreUploadClicked"}},
      {49, 2, false, {insufficient}},
      {10, 5, true, {"red: Database is Up-to-date !"}},
      {10, 2, true, {insufficient}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.best) + " / " + std::to_string(c.area));
    AchievementsScene s;
    Shared::bestScore = c.best;
    Shared::bestLevel = c.area;
    if (c.uploadedAlready) {
      const game::LeaderBoardData uploaded{c.best, c.area};
      game::DataManager::SaveLeaderBoardDataToDisk(&uploaded);
    }
    s.Open();
    s.Run(3.9f);
    // Called directly, past the button, so the refusal tested is the handler's own.
    s.screen->BtnUploadClicked();  // grown by now, but the entry is still running
    EXPECT_TRUE(s.heard.empty()) << "buttons wait for the entry to finish";
    s.Run(0.15f);
    ASSERT_TRUE(s.Press("BtnUploadClicked"));
    EXPECT_EQ(s.heard, c.expected);
    // The length tells the outcomes apart: an upload gives two events, a refusal gives one red
    // message.
    EXPECT_EQ(s.Shown("btnUpload"), c.expected.size() == 1)
        << "the button comes back unless the upload started";
  }
}

// The fills are local best over record: 600 / 1200 is 0.5, and 4 / 2 is capped at 1. Rank 26 gives
// (101 - 26) / 100 = 0.75. Badges compare with the uploaded record instead, so 600 against 600 has
// none and area 4 against 3 has one.
TEST(AchievementScreenScript, CountersBarsAndBadgesShowTheBestAgainstTheWorldRecord) {
  AchievementsScene s;
  Shared::bestScore = 600;
  Shared::bestLevel = 4;
  Shared::rank = 26;
  Shared::leaderBoardBestScore = 1200;
  Shared::leaderBoardBestLevel = 2;  // below the local best: a full bar
  const game::LeaderBoardData uploaded{600, 3};
  game::DataManager::SaveLeaderBoardDataToDisk(&uploaded);
  s.Open();
  s.Run(4.1f);
  EXPECT_EQ(s.screen->scoreText->text, "600");
  EXPECT_EQ(s.screen->levelText->text, "4");
  EXPECT_EQ(s.screen->rankText->text, "#26");
  EXPECT_NEAR(s.screen->imgScoreFill->fillAmount, 0.5f, 1e-4);
  EXPECT_NEAR(s.screen->imgLevelFill->fillAmount, 1.0f, 1e-4);
  EXPECT_NEAR(s.screen->imgRankFill->fillAmount, 0.75f, 1e-4);
  EXPECT_EQ(s.Scale("btnNewScoreObj"), 0.0f) << "the score is uploaded";
  EXPECT_EQ(s.Scale("btnNewAreaObj"), 1.0f) << "area 4 is not";
  EXPECT_EQ(s.screen->txtCurrentWorldRecord->text, "Current World Record\nScore : 1200\nBest Area : 2");

  // A successful upload is remembered: the next showing has no badge, without a read.
  s.ui->FireEvent(game::LeaderboardUploadResult{.isSuccess = true});
  EXPECT_EQ(game::DataManager::LoadLBDataFromDisk(), (game::LeaderBoardData{600, 4}));
  s.Close();
  s.Open();
  s.Run(2.6f);
  EXPECT_EQ(s.Scale("btnNewAreaObj"), 0.0f);
}

// The record keeps what the service took and nothing else: a refused value keeps its
// badge, so the next press uploads it again instead of saying all is up to date.
TEST(AchievementScreenScript, AHalfTakenUploadRecordsOnlyTheTakenValue) {
  struct Case {
    game::LeaderboardUploadResult result;
    game::LeaderBoardData recorded;
    float scoreBadge, areaBadge;
  };
  const Case cases[] = {
      {{.isSuccess = false, .areaAccepted = true}, {500, 4}, 1, 0},
      {{.isSuccess = false, .scoreAccepted = true}, {600, 3}, 0, 1},
      {{.isSuccess = false}, {500, 3}, 1, 1},
  };
  for (const Case& c : cases) {
    // Makes one number per case for the trace: 500 and 4 give 5004, 600 and 3 give 6003.
    SCOPED_TRACE(c.recorded.uploadedBestScore * 10 + c.recorded.UploadedMaxLevel);
    AchievementsScene s;
    Shared::bestScore = 600;
    Shared::bestLevel = 4;
    const game::LeaderBoardData before{500, 3};
    game::DataManager::SaveLeaderBoardDataToDisk(&before);
    s.Open();
    s.Run(4.1f);
    s.ui->FireEvent(c.result);
    EXPECT_EQ(game::DataManager::LoadLBDataFromDisk(), c.recorded);
    // Badges are looked at in a second showing, where the screen has to work from what the result
    // left behind.
    s.Close();
    s.Open();
    s.Run(2.6f);
    EXPECT_EQ(s.Scale("btnNewScoreObj"), c.scoreBadge);
    EXPECT_EQ(s.Scale("btnNewAreaObj"), c.areaBadge);
  }
}

TEST(AchievementScreenScript, RankFillsAndRecordTexts) {
  const std::pair<int, float> fills[] = {{0, 0}, {1, 1}, {100, 0.01f}, {101, 0}};
  // From 1 to 100 the fill is (101 - rank) / 100, so rank 100 still shows 0.01. Both 0 and 101
  // fill nothing.
  for (auto [rank, fill] : fills) EXPECT_NEAR(Screen::RankFill(rank), fill, 1e-6) << rank;
  // A zero on either side gives 0, so an empty record does not lead to a division by zero.
  EXPECT_EQ(Screen::Ratio(0, 10), 0);
  EXPECT_EQ(Screen::Ratio(10, 0), 0);
  struct Record {
    std::int64_t score, area;
    const char* text;
  };
  const Record records[] = {{49, 1, "Current World Record\nScore : ---\nBest Area : ---"},
                            {50, 2, "Current World Record\nScore : 50\nBest Area : 2"}};
  for (const Record& r : records) {
    Shared::leaderBoardBestScore = r.score;
    Shared::leaderBoardBestLevel = r.area;
    EXPECT_EQ(Screen::WorldRecordText(), r.text);
  }
  // The records above are still in the static values, so they are cleared before the screen opens.
  Shared::ResetToInitialValues();
  AchievementsScene s;
  s.Open();
  s.Run(2);
  EXPECT_EQ(s.screen->rankText->text, "#---") << "no rank yet";
}

TEST(AchievementScreenScript, WithTheLeaderboardOffUploadAndLeaderboardAreGoneAndNoBadgeShows) {
  AchievementsScene s;
  game::ConfigStates::disableLeaderBoard = true;
  Shared::bestScore = 900;
  s.Open();
  s.Run(4.1f);
  EXPECT_FALSE(s.Shown("btnUpload"));
  EXPECT_FALSE(s.Shown("BtnLeaderBoard"));
  EXPECT_EQ(s.Scale("btnNewScoreObj"), 0.0f);
  // The button is hidden, so the handler is called directly to show that it refuses by itself.
  s.screen->BtnLeaderBoardClicked();
  EXPECT_TRUE(s.heard.empty());

  AchievementsScene on;
  on.Open();
  on.Run(4.1f);
  ASSERT_TRUE(on.Press("BtnLeaderBoardClicked"));
  EXPECT_EQ(on.heard, (std::vector<std::string>{"ShowNewScreen 3 -> 7", "DoAuthentication"}));
}

}  // namespace

namespace {

TEST(AchievementScreenScript, TheEntryGrowsEachPartOnItsOwnTime) {
  AchievementsScene s;
  Shared::bestScore = 700;
  Shared::bestLevel = 6;
  Shared::rank = 1;
  s.Open();
  struct Checkpoint {
    // Seconds since opening, in rising order, because the loop runs just the difference: from 0.32
    // to 0.52 it advances 0.2 s.
    float at;
    std::vector<const char*> grown;
    std::vector<const char*> notYet;
  };
  // Out-back tweens overshoot: "grown" is checked once each has ended. The world record
  // also grows on its own from the start (it is shown again whenever the record changes).
  const Checkpoint checkpoints[] = {
      {0.32f, {"objBest"}, {"objMaxLevel", "btnUpload", "btnHome", "btnShare"}},
      {0.52f, {"objMaxLevel"}, {"txtHeading", "objRank"}},
      {0.82f, {"txtHeading", "objRank"}, {"btnUpload", "BtnLeaderBoard"}},
      {1.72f, {"btnUpload"}, {"BtnLeaderBoard"}},
      {2.02f, {"BtnLeaderBoard", "txtWorldRecord"}, {"btnShare", "btnHome"}},
      {3.02f, {"btnShare"}, {"btnHome"}},
      {4.02f, {"btnHome"}, {}},
  };
  float now = 0;
  for (const Checkpoint& point : checkpoints) {
    s.Run(point.at - now);
    now = point.at;
    SCOPED_TRACE("at " + std::to_string(point.at));
    for (const char* name : point.grown) EXPECT_EQ(s.Scale(name), 1.0f) << name;
    for (const char* name : point.notYet) EXPECT_NE(s.Scale(name), 1.0f) << name;
    if (point.at > 1.7f) {
      EXPECT_EQ(s.screen->scoreText->text, "700");
      EXPECT_EQ(s.screen->rankText->text, "#1");
    }
  }
  EXPECT_TRUE(s.screen->IsAnimationCompleted());
}

}  // namespace

namespace {

// A 2 x 1 frame: what the end of the frame "drew".
class FakeCapture final : public engine::ScreenCapture {
 public:
  [[nodiscard]] engine::Bitmap CaptureToImage() override {
    // Two pixels of four bytes each, red then blue. The width of 2 is what the share test looks
    // for in the preview.
    return {.width = 2, .height = 1, .rgba = {255, 0, 0, 255, 0, 0, 255, 255}};
  }
  bool CaptureToFile(const std::filesystem::path& path) override {
    return engine::SavePng(CaptureToImage(), path);
  }
};

}  // namespace

// The button hides at the press, and one frame later it is back, with or without a capture
// service. Without one, no path is stored and no preview opens.
TEST(AchievementScreenScript, ShareCapturesTheFrameUnderItsOwnNameAndOpensThePreview) {
  for (const bool canCapture : {true, false}) {
    SCOPED_TRACE(canCapture ? "with a screen capture" : "without one");
    test_support::TempFolder folder;
    AchievementsScene s;
    FakeCapture capture;
    if (canCapture) s.scene.Provide<engine::ScreenCapture>(capture);
    game::ScreenShotRecorder::SetFolder(folder.path);
    std::shared_ptr<const engine::Bitmap> preview;
    s.ui->RegisterListener<game::ShowNewScreen>(
        &s, nullptr, [&preview](const game::ShowNewScreen& r) { preview = r.dData.texture; });
    s.Open();
    s.Run(6.0f);
    s.heard.clear();
    ASSERT_TRUE(s.Press("BtnShareClicked"));
    EXPECT_FALSE(s.Shown("btnShare")) << "hidden for the picture";
    s.Run(AchievementsScene::kFrame);
    EXPECT_TRUE(s.Shown("btnShare")) << "shown again after the capture";
    if (!canCapture) {
      EXPECT_TRUE(Shared::screenShotImageURL.empty());
      EXPECT_TRUE(s.heard.empty());
      continue;
    }
    ASSERT_TRUE(std::filesystem::exists(Shared::screenShotImageURL));
    // Searching from position 0, rfind can match at the very start alone, so a result of 0 means
    // the name begins with this prefix.
    EXPECT_EQ(std::filesystem::path(Shared::screenShotImageURL)
                  .filename()
                  .string()
                  .rfind("screenshot_achievements_", 0),
              0u);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width, 2);
    EXPECT_EQ(s.heard, (std::vector<std::string>{"ShowNewScreen 3 -> 7"}));
  }
  // The folder setting is static and would otherwise go on naming a temporary folder that no
  // longer exists.
  game::ScreenShotRecorder::SetFolder({});
}

namespace {

// Every button is held until the entry is over, so that a press can say why it did nothing.
TEST(AchievementScreenScript, EveryButtonIsHeldUntilTheEntryIsOver) {
  AchievementsScene s;
  s.Open();
  s.Run(3.5f);  // all four have grown in; the entry runs to 4 s
  // Makes sure the checks below happen during the entry; with the animation over they would prove
  // nothing.
  ASSERT_FALSE(s.screen->IsAnimationCompleted());
  const char* handlers[] = {"BtnUploadClicked", "BtnLeaderBoardClicked", "BtnShareClicked", "BtnBackClicked"};
  for (const char* handler : handlers) {
    engine::Button* button = engine::FindClickableButton(s.scene, handler);
    ASSERT_NE(button, nullptr) << handler;
    EXPECT_TRUE(button->IsHeld()) << handler;
  }
  s.Run(0.6f);
  ASSERT_TRUE(s.screen->IsAnimationCompleted());
  // The first loop has already asserted that each button is found, so the result is used directly.
  for (const char* handler : handlers)
    EXPECT_FALSE(engine::FindClickableButton(s.scene, handler)->IsHeld()) << handler;
}

}  // namespace
