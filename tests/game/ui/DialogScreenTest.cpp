/*
 * Checks how the dialog screen reacts to events and button presses, both while it waits for the
 * leaderboard or a score upload and when it offers a screenshot for sharing or deletion. Each test
 * opens the dialog through DialogScene, fires events or presses buttons, lets time pass, and
 * compares the reactions gathered in `heard` as an ordered list of strings, so a missing, extra or
 * swapped reaction fails. The current screen ID, the pending screenshot path and the analytics
 * client are static and so shared by scenes alive at the same time; a test sets them for the scene
 * it is about to use.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../support/RecordingAnalytics.h"
#include "../../support/TempFolder.h"
#include "ScreenScene.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsLeaderboards.h"
#include "game/services/AnalyticsClient.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/services/ScreenShotRecorder.h"
#include "game/services/ShareSheet.h"
#include "game/ui/DialogScreenSript.h"

namespace {

using S = game::Constants::ScreenIDs;
using Action = game::Constants::TypeOfActionsForDialogUI;
using Shared = game::UiUpdatedStaticValues;
using Logger = game::Constants::MyFireBaseLogger;

// Takes the place of the platform's share sheet. It keeps each shared file as one "file | subject
// | text" line and reports success; its `said` text is what the screenshot test expects the dialog
// to show as a green message.
class RecordingShare final : public game::ShareSheet {
 public:
  game::ShareOutcome ShareFile(const std::filesystem::path& file, std::string_view subject,
                               std::string_view text) override {
    shared.push_back(file.string() + " | " + std::string(subject) + " | " + std::string(text));
    return {.shared = true, .said = "Copied to your pictures"};
  }
  // Records nothing and returns a default outcome, so a dialog that shared plain text instead of
  // the file would leave `shared` empty and fail the test.
  game::ShareOutcome ShareText(std::string_view, std::string_view) override { return {}; }
  std::vector<std::string> shared;
};

using test_support::RecordingAnalytics;

// The dialog as the screen stack opens it: activated, then told what it is for.
class DialogScene : public test_support::ScreenScene<game::DialogScreenSript> {
 public:
  DialogScene() : ScreenScene("dialog.toml") {
    // These three events join the reactions that the base scene already turns into strings, such
    // as ShowNewScreen. The upload result carries its flag in the text, so a reported success and
    // a reported failure can be told apart.
    Listen<game::LoadTopScores>([](const auto&) { return std::string("LoadTopScores"); });
    Listen<game::LeaderboardUploadResult>([](const game::LeaderboardUploadResult& r) {
      return std::string("LeaderboardUploadResult ") + (r.isSuccess ? "true" : "false");
    });
    Listen<game::GoToHome>(
        [](const game::GoToHome& r) { return "GoToHome " + std::to_string(r.comingFrom); });
    // The address and the id are given separately; the share test expects them joined, with
    // nothing between, at the end of the shared text.
    game::ScreenShotRecorder::SetStoreLink("https://fernhollow.example/get?id=", "fernhollow");
    Logger::SetClient(&analytics);
  }
  // The logger holds the client statically, so it is cleared here, before `analytics` is
  // destroyed; otherwise later logging would reach a dead object.
  ~DialogScene() { Logger::SetClient(nullptr); }

  // The screen ID is set after opening, so it holds the dialog's value whatever opening did to it.
  // `heard` is emptied last, which keeps the reactions to opening out of the expected lists.
  void OpenFor(int action, bool fromGameOver = false) {
    Open();
    ui->FireEvent(
        game::PrepareDialogScreen{.dialogData = {.typeOfAction = action}, .isFromGameOver = fromGameOver});
    Shared::currentScreenID = S::DIALOG;
    heard.clear();
  }
  [[nodiscard]] std::string Title() const { return screen->txtTitle->text; }

  RecordingAnalytics analytics;
};

TEST(DialogScreenSript, LoadingShowsTheRingAloneAndMovesOnWithTheAnswers) {
  struct Case {
    const char* name;
    // Plays the part of the services. In the upload cases ScoreUploadClicked has to come first,
    // because it makes the dialog wait for an upload; without it an upload answer is only passed
    // on as LeaderboardUploadResult, as a later test shows.
    std::function<void(DialogScene&)> answer;
    std::vector<std::string> expected;
  };
  // When an upload's `isSuccess` is false, the accepted flags choose the message: areaAccepted
  // alone blames the best score, scoreAccepted alone blames the best area, and neither gives
  // "Upload failed". The reported result stays false in all three, and the next screen is the same
  // as after a success.
  const Case cases[] = {
      {"signed in, then the names",
       [](DialogScene& s) {
         s.ui->FireEvent(game::UserAuthenticated{.isSuccess = true});
         s.ui->FireEvent(game::LeaderboardDataLoded{});
       },
       {"LoadTopScores", "ShowNewScreen 7 -> 6"}},
      {"sign-in refused",
       [](DialogScene& s) { s.ui->FireEvent(game::UserAuthenticated{.isSuccess = false}); },
       {"ShowNewScreen 7 -> 3"}},
      {"upload done",
       [](DialogScene& s) {
         s.ui->FireEvent(game::ScoreUploadClicked{});
         s.ui->FireEvent(game::LeaderboardUploadSuccess{.isSuccess = true});
       },
       {"red: Leaderboard updated Successfully", "LeaderboardUploadResult true", "ShowNewScreen 7 -> 3"}},
      {"upload failed",
       [](DialogScene& s) {
         s.ui->FireEvent(game::ScoreUploadClicked{});
         s.ui->FireEvent(game::LeaderboardUploadSuccess{.isSuccess = false});
       },
       {"red: Upload failed", "LeaderboardUploadResult false", "ShowNewScreen 7 -> 3"}},
      {"best score refused, area taken",
       [](DialogScene& s) {
         s.ui->FireEvent(game::ScoreUploadClicked{});
         s.ui->FireEvent(game::LeaderboardUploadSuccess{.isSuccess = false, .areaAccepted = true});
       },
       {"red: Best area uploaded, but the best score upload failed", "LeaderboardUploadResult false",
        "ShowNewScreen 7 -> 3"}},
      {"area refused, best score taken",
       [](DialogScene& s) {
         s.ui->FireEvent(game::ScoreUploadClicked{});
         s.ui->FireEvent(game::LeaderboardUploadSuccess{.isSuccess = false, .scoreAccepted = true});
       },
       {"red: Best score uploaded, but the best area upload failed", "LeaderboardUploadResult false",
        "ShowNewScreen 7 -> 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogScene s;
    s.OpenFor(Action::LEADERBOARD_LOADING);
    EXPECT_EQ(s.Title(), "Connecting to service..");
    EXPECT_TRUE(s.Shown("imgLoading"));
    for (const char* hidden : {"btnYes", "btnNo", "btnBack", "imgOutline"})
      EXPECT_FALSE(s.Shown(hidden)) << hidden;
    // 1.5 s lies past the second at which the ring starts to fill and well short of the ten-second
    // wait, so a timeout cannot add its own reaction to the list.
    s.Run(1.5f);
    EXPECT_GT(s.screen->imgLoadingInner->fillAmount, 0.0f) << "the ring fills from 1 s on";
    c.answer(s);
    // The order is part of the check: the message comes first, then the result for other
    // listeners, then the change of screen.
    EXPECT_EQ(s.heard, c.expected);
  }
}

TEST(DialogScreenSript, ALoadingDialogWithNoAnswerMovesOnAfterItsWait) {
  DialogScene leaderboard;
  leaderboard.OpenFor(Action::LEADERBOARD_LOADING);
  leaderboard.Run(9.9f);
  EXPECT_TRUE(leaderboard.heard.empty());
  // 9.9 s brought nothing and 10.1 s in total brings the move, which pins the wait to about ten
  // seconds. A leaderboard wait that runs out still goes to the same screen as an answered one,
  // without a message.
  leaderboard.Run(0.2f);
  EXPECT_EQ(leaderboard.heard, (std::vector<std::string>{"ShowNewScreen 7 -> 6"}));

  DialogScene upload;
  upload.OpenFor(Action::LEADERBOARD_LOADING);
  upload.ui->FireEvent(game::ScoreUploadClicked{});
  upload.Run(10.1f);
  // The timeout speaks and leaves, but sends no LeaderboardUploadResult, because the outcome of
  // the upload is still unknown and its answer may yet arrive.
  EXPECT_EQ(upload.heard, (std::vector<std::string>{"red: Upload failed", "ShowNewScreen 7 -> 3"}));

  DialogScene answered;  // an answer in time: the wait ends with the dialog
  answered.OpenFor(Action::LEADERBOARD_LOADING);
  answered.ui->FireEvent(game::UserAuthenticated{.isSuccess = false});
  answered.Close();
  Shared::currentScreenID = S::ACHIEVEMENTS;
  // Eleven seconds would outlast the wait if it were still running, and a second ShowNewScreen
  // would then show up in the list.
  answered.Run(11);
  EXPECT_EQ(answered.heard, (std::vector<std::string>{"ShowNewScreen 7 -> 3"}));
}

TEST(DialogScreenSript, ALateAnswerDoesNotPullThePlayerOffAnotherScreen) {
  DialogScene s;
  s.OpenFor(Action::LEADERBOARD_LOADING);
  // The dialog keeps listening after it is closed, which is why a late upload result is still
  // passed on below. What it must not do then is speak or change the screen.
  s.Close();
  Shared::currentScreenID = S::GAME;
  s.ui->FireEvent(game::LeaderboardDataLoded{});
  s.ui->FireEvent(game::UserAuthenticated{.isSuccess = false});
  s.ui->FireEvent(game::LeaderboardUploadSuccess{.isSuccess = true});
  // Recorded without a word.
  EXPECT_EQ(s.heard, (std::vector<std::string>{"LeaderboardUploadResult true"}));
  // On the leaderboard itself a late list is the leaderboard's own to show.
  s.heard.clear();
  Shared::currentScreenID = S::LEADERBOARD;
  s.ui->FireEvent(game::LeaderboardDataLoded{});
  EXPECT_TRUE(s.heard.empty());
}

// An upload that the dialog gave up on answers while the player waits in the dialog
// again, this time for the leaderboard: it neither speaks nor takes the player back to
// Achievements, and the leaderboard's own answers still count.
TEST(DialogScreenSript, AnUploadAnsweringAfterTheWayOutLeavesALaterLeaderboardDialogAlone) {
  DialogScene s;
  s.OpenFor(Action::LEADERBOARD_LOADING);
  s.ui->FireEvent(game::ScoreUploadClicked{});
  // Runs just past the ten-second wait, so the dialog gives up while the upload itself is still
  // unanswered.
  s.Run(10.1f);
  EXPECT_EQ(s.heard, (std::vector<std::string>{"red: Upload failed", "ShowNewScreen 7 -> 3"}));
  s.Close();
  Shared::currentScreenID = S::ACHIEVEMENTS;

  s.OpenFor(Action::LEADERBOARD_LOADING);  // the leaderboard button
  // Opening for the leaderboard has to forget the earlier upload wait. If it lingered, this answer
  // would add a message and a move to screen 3 to the one expected string.
  s.ui->FireEvent(game::LeaderboardUploadSuccess{.isSuccess = true});
  EXPECT_EQ(s.heard, (std::vector<std::string>{"LeaderboardUploadResult true"}));
  s.heard.clear();
  s.ui->FireEvent(game::UserAuthenticated{.isSuccess = true});
  s.ui->FireEvent(game::LeaderboardDataLoded{});
  EXPECT_EQ(s.heard, (std::vector<std::string>{"LoadTopScores", "ShowNewScreen 7 -> 6"}));

  // And the other way round: a list asked for by a dialog that gave up does not pull an
  // upload's dialog to the leaderboard; nor does a board with nobody on it.
  DialogScene upload;
  upload.OpenFor(Action::LEADERBOARD_LOADING);
  upload.ui->FireEvent(game::ScoreUploadClicked{});
  upload.ui->FireEvent(game::LeaderboardDataLoded{});
  // Together with the list before and the sign-in after, this covers the answers a leaderboard
  // wait listens for. While an upload is awaited none of them may act; even a successful sign-in
  // must not ask for LoadTopScores.
  upload.ui->FireEvent(game::TopScoresUnavailable{.loadFailed = true});
  upload.ui->FireEvent(game::UserAuthenticated{.isSuccess = true});
  EXPECT_TRUE(upload.heard.empty());
}

TEST(DialogScreenSript, ScreenshotSharesKeepsTheDialogAndDeleteGoesHome) {
  test_support::TempFolder folder;
  const std::filesystem::path file = folder.path / "screenshot_achievements_1.png";
  // The stream is a temporary, so the file is written and closed by the end of this statement and
  // exists before the dialog looks for it.
  std::ofstream(file) << "png";
  // Declared before the scene, so it is destroyed after it and stays valid for as long as the
  // scene can reach it.
  RecordingShare share;

  DialogScene s;
  s.scene.Provide<game::ShareSheet>(share);
  Shared::screenShotImageURL = file.string();
  // The second argument marks the capture as taken at game over. It changes the analytics text to
  // "Screenshot Gameover " (the trailing space belongs to it) and makes No lead home, where the
  // next test expects No to open screen 0.
  s.OpenFor(Action::SCREEN_SHOT_SHARE, true);
  EXPECT_EQ(s.Title(), "Screenshot captured");
  for (const char* shown : {"btnYes", "btnNo", "btnBack", "imgOutline"}) EXPECT_TRUE(s.Shown(shown)) << shown;
  EXPECT_FALSE(s.Shown("imgLoading"));
  ASSERT_TRUE(s.Press("BtnYesClicked"));
  EXPECT_EQ(share.shared,
            (std::vector<std::string>{
                file.string() +
                " | My achievement | Get Fernhollow : \nhttps://fernhollow.example/get?id=fernhollow"}));
  EXPECT_EQ(s.heard, (std::vector<std::string>{"green: Copied to your pictures"}));
  // A successful share empties the pending path. That is what protects the shared file when No is
  // pressed afterwards, since there is no longer a path to delete.
  EXPECT_TRUE(Shared::screenShotImageURL.empty());
  EXPECT_EQ(s.analytics.Lines(), (std::vector<std::string>{"screenshot | share_ss | Screenshot Gameover "}));

  // No after Yes: the shared file stays, the dialog still says so and goes home, the
  // way that ends the run behind the game over screen.
  s.heard.clear();
  ASSERT_TRUE(s.Press("BtnNoClicked"));
  EXPECT_EQ(s.heard, (std::vector<std::string>{"red: Screenshot Removed", "GoToHome 7"}));
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(DialogScreenSript,
     DeleteAndBackRemoveThePendingScreenshotAndAShareWithoutAWayOfSharingSaysSoAndKeepsIt) {
  test_support::TempFolder folder;
  const std::filesystem::path file = folder.path / "shot.png";
  for (const char* button : {"BtnNoClicked", "BtnBackClicked", "BtnYesClicked"}) {
    SCOPED_TRACE(button);
    // Written again on each pass, because No and Back delete it.
    std::ofstream(file) << "png";
    DialogScene s;  // no share sheet
    Shared::screenShotImageURL = file.string();
    s.OpenFor(Action::SCREEN_SHOT_SHARE);
    ASSERT_TRUE(s.Press(button));
    const std::string value = "Screenshot Achievement and New Score : False New Area : False";
    // Yes without a share sheet must change nothing: the file and the pending path both stay, so
    // the player can still choose to delete it. The press is logged as share_ss even though no
    // share took place.
    if (std::string(button) == "BtnYesClicked") {
      EXPECT_EQ(s.heard, std::vector<std::string>{"red: Sharing is not available here"});
      EXPECT_TRUE(std::filesystem::exists(file)) << "nothing shared, nothing deleted";
      EXPECT_EQ(Shared::screenShotImageURL, file.string()) << "still pending";
      EXPECT_EQ(s.analytics.Lines(), (std::vector<std::string>{"screenshot | share_ss | " + value}));
      continue;
    }
    EXPECT_TRUE(Shared::screenShotImageURL.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    // No and Back delete the file alike and show the same message; they differ in the analytics
    // action and in where they lead, Back going home and No opening screen 0.
    const bool back = std::string(button) == "BtnBackClicked";
    EXPECT_EQ(s.heard, (std::vector<std::string>{"red: Screenshot Removed",
                                                 back ? "GoToHome 7" : "ShowNewScreen 7 -> 0"}));
    EXPECT_EQ(s.analytics.Lines(),
              (std::vector<std::string>{std::string("screenshot | ") + (back ? "abort_ss" : "delete_ss") +
                                        " | " + value}));
  }
}

TEST(DialogScreenSript, ThePreviewFrameTakesTheCapturesProportionsWithinItsRoom) {
  struct Case {
    int width, height;  // the capture's
    float frameW, frameH;
  };
  // The layout's room is 860 x 740 with a 12-unit rim round the picture.
  const Case cases[] = {
      {540, 960, 426.75f, 740}, {1280, 720, 860, 494.25f}, {1000, 1000, 740, 740}, {0, 0, 860, 740}};
  // One scene serves all the cases, so each capture must resize the frame that the one before it
  // left behind.
  DialogScene s;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    auto capture = std::make_shared<engine::Bitmap>();
    capture->width = c.width;
    capture->height = c.height;
    capture->rgba.assign(static_cast<std::size_t>(c.width * c.height * 4), 0);
    s.Open();
    s.ui->FireEvent(game::PrepareDialogScreen{
        .dialogData = {.texture = capture, .typeOfAction = Action::SCREEN_SHOT_SHARE},
        .isFromGameOver = true});
    const auto* frame = s.screen->imgOutline->GetGameObject().GetComponent<engine::RectTransform>();
    EXPECT_NEAR(frame->sizeDelta.x, c.frameW, 0.01f);
    EXPECT_NEAR(frame->sizeDelta.y, c.frameH, 0.01f);
  }
}

// The capture goes to the picture through the runner's render texture and whatever
// graphics backend stands behind it; a backend that refuses it leaves the picture empty.
TEST(DialogScreenSript, TheCaptureShowsThroughTheRenderTexturesBackend) {
  // Accepts or refuses as told and notes the width of the picture it was offered, so a refusal can
  // be told apart from never having been asked.
  class Backing final : public engine::RenderTexture::Backing {
   public:
    explicit Backing(bool accepts) : accepts(accepts) {}
    bool Upload(const engine::RenderTexture&, const engine::Bitmap& picture) override {
      uploaded = picture.width;
      return accepts;
    }
    bool accepts;
    int uploaded = 0;
  };
  for (const bool accepts : {true, false}) {
    SCOPED_TRACE(accepts ? "accepted" : "refused");
    DialogScene s;
    auto made = std::make_unique<Backing>(accepts);
    // Taken before the pointer is moved into the render texture. The move hands over ownership but
    // leaves the object where it is, so the reference stays good while `preview` lives.
    const Backing& backing = *made;
    // Starts at 1 x 1, so a width of 4 at the end shows that the dialog resized it to the capture.
    // That is expected even when the backend refuses the picture.
    engine::RenderTexture preview(1, 1, std::move(made));
    s.screen->previewTexture = &preview;
    auto capture = std::make_shared<engine::Bitmap>();
    capture->width = 4;
    capture->height = 2;
    capture->rgba.assign(4 * 2 * 4, 9);
    s.Open();
    s.ui->FireEvent(game::PrepareDialogScreen{
        .dialogData = {.texture = capture, .typeOfAction = Action::SCREEN_SHOT_SHARE},
        .isFromGameOver = true});
    EXPECT_EQ(backing.uploaded, 4);
    EXPECT_EQ(s.screen->rImgScreenshot->texture, accepts ? &preview : nullptr);
    EXPECT_EQ(preview.Width(), 4);
    s.screen->rImgScreenshot->texture = nullptr;  // the texture goes before the screen does
  }
}

}  // namespace
