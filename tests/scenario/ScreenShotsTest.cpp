// Screenshots as a player takes them: the game screen's and the game over screen's
// buttons, the bar that offers a screenshot from play on the home and game over
// screens, sharing into the pictures folder and deleting. Headless runs write a plain
// picture of the screen's size, so the files are real.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Scenario.h"

namespace {

using scenario::Game;
using scenario::Run;

std::vector<std::filesystem::path> Pngs(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".png") out.push_back(entry.path());
  return out;
}

// Start, two captures in play, then three hits end the run at 6.7 s.
constexpr const char* kTwoCapturesThenGameOver =
    "2.5 press BtnStartGameClicked\n"
    "5.0 press btnTakeScreenShotClicked\n"
    "6.0 press btnTakeScreenShotClicked\n"
    "6.5 fire game EnemyHit\n"
    "6.6 fire game EnemyHit\n"
    "6.7 fire game EnemyHit\n";

TEST(ScreenShots, TwoCapturesInPlayKeepOneFileThatTheBarSharesOnce) {
  Game game;
  const std::filesystem::path home = game.DataFolder() / "home";
  game.environment = {"HOME=" + home.string(), "XDG_CONFIG_HOME="};
  const scenario::Run run = game.Play(std::string(kTwoCapturesThenGameOver) +
                                      // The bar grows in over the game over screen from 1 s on.
                                      "10.5 read txtScreenShotAvailability\n"
                                      "10.6 press ShareSSClicked\n"
                                      "13.0 press btnHomeClicked\n"
                                      "17.0 press ShareSSClicked\n"
                                      "17.5 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(run.Events("ScreenShotCaptured").size(), 2u);
  const auto kept = Pngs(game.DataFolder() / "data");
  ASSERT_EQ(kept.size(), 1u) << "the first capture's file goes when the second is announced";
  EXPECT_EQ(kept[0].filename().string().rfind("screenshot_gameover_", 0), 0u) << kept[0];
  EXPECT_TRUE(run.HasLog("read txtScreenShotAvailability: Screenshot available"));

  const auto shared = Pngs(home / "Pictures");
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].filename(), kept[0].filename());
  EXPECT_EQ(run.Messages("ShowGameGreenMessage"),
            (std::vector<std::string>{"Screenshot saved in ~/Pictures"}));
  // Shared is no longer pending: home shows no bar, so its button cannot be pressed.
  EXPECT_TRUE(run.HasLog("press ShareSSClicked: no clickable button"));
  const auto messages = run.Messages("ShowGameMessage");
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Screenshot captured"), 2);
}

TEST(ScreenShots, DeletingFromTheBarOnHomeRemovesThePendingFile) {
  Game game;
  const scenario::Run run = game.Play(
      "2.5 press BtnStartGameClicked\n"
      "5.0 press btnTakeScreenShotClicked\n"
      "5.5 press btnHomeClicked\n"
      "9.0 press DeleteSSClicked\n"
      "9.5 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(run.Events("ScreenShotCaptured").size(), 1u);
  EXPECT_TRUE(Pngs(game.DataFolder() / "data").empty());
  const auto messages = run.Messages("ShowGameMessage");
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Screenshot Removed"), messages.end());
  bool reported = false;
  for (const auto& line : run.trace)
    if (line.value("key", "") == "delete_ss_notification")
      reported = line.value("value", "") == "delete_notification_from_home";
  EXPECT_TRUE(reported);
}

TEST(ScreenShots, GameOverCaptureOpensTheDialogWhoseShareCopiesThePicture) {
  Game game;
  const std::filesystem::path home = game.DataFolder() / "home";
  game.environment = {"HOME=" + home.string(), "XDG_CONFIG_HOME="};
  const scenario::Run run = game.Play(
      "2.5 press BtnStartGameClicked\n"
      "3.5 fire game EnemyHit\n"
      "3.6 fire game EnemyHit\n"
      "3.7 fire game EnemyHit\n"
      "8.0 press BtnShareClicked\n"
      "9.5 press BtnYesClicked\n"
      "10.0 quit\n",
      {"--size", "540x960"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const auto prepared = run.Events("PrepareDialogScreen");
  ASSERT_EQ(prepared.size(), 1u);
  EXPECT_EQ(prepared[0]["fields"]["dialogData"]["typeOfAction"], 2);
  EXPECT_TRUE(prepared[0]["fields"]["isFromGameOver"].get<bool>());
  EXPECT_FALSE(prepared[0]["fields"]["dialogData"]["texture"].empty()) << "the in-memory capture";
  ASSERT_EQ(Pngs(game.DataFolder() / "data").size(), 1u);
  EXPECT_EQ(Pngs(game.DataFolder() / "data")[0].filename().string().rfind("screenshot_gameover_", 0), 0u);
  ASSERT_EQ(Pngs(home / "Pictures").size(), 1u) << "the dialog's share goes through the desktop share sheet";
  EXPECT_EQ(Pngs(home / "Pictures")[0].filename(), Pngs(game.DataFolder() / "data")[0].filename());
}

}  // namespace
