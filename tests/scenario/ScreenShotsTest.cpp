// Screenshots as a player takes them: the game screen's and the game over screen's
// buttons, the bar that offers a screenshot from play on the home and game over
// screens, sharing into the pictures folder and deleting. Headless runs write a plain
// picture of the screen's size, so the files are real.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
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

int Count(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

// A small memory file system mounted over `folder` and filled to its last block, so
// that every write there fails as on a full disk; unmounted when done. Mounting needs
// the right to (root, or a user namespace): without it `problem` says why.
class FullFolder {
 public:
  explicit FullFolder(std::filesystem::path where) : folder(std::move(where)) {
    std::filesystem::create_directories(folder);
    if (::mount("fernhollow-full", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0) {
      problem = std::string("cannot mount a small file system: ") + std::strerror(errno);
      return;
    }
    mounted = true;
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string block(4096, 'x');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) != 0 || space.f_bavail != 0)
      problem = "the file system did not fill up";
  }
  ~FullFolder() {
    if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
  }
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;

  std::string problem;

 private:
  std::filesystem::path folder;
  bool mounted = false;
};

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

// On a full disk a capture cannot be written: the player is told once for each, no file
// is left (not even an empty one), nothing is offered on the bar, and no dialog opens
// to share a picture that is not there.
TEST(ScreenShots, ACaptureOnAFullDiskIsSaidOnceLeavesNoFileAndOffersNothing) {
  Game game;
  const std::filesystem::path home = game.DataFolder() / "home";
  game.environment = {"HOME=" + home.string(), "XDG_CONFIG_HOME="};
  const FullFolder full(game.DataFolder() / "data");
  if (!full.problem.empty()) GTEST_SKIP() << full.problem;
  const scenario::Run run = game.Play(
      "2.5 press BtnStartGameClicked\n"
      "5.0 press btnTakeScreenShotClicked\n"
      "6.5 fire game EnemyHit\n6.6 fire game EnemyHit\n6.7 fire game EnemyHit\n"
      // The bar would grow in over the game over screen from 1 s on.
      "10.5 press ShareSSClicked\n"
      "11.0 press BtnShareClicked\n"
      "13.0 state\n"
      "13.5 quit\n",
      {"--check-invariants"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(Pngs(game.DataFolder() / "data").empty()) << "no picture, empty or whole";
  const auto messages = run.Messages();
  EXPECT_EQ(Count(messages, "The screenshot could not be saved"), 2);
  EXPECT_EQ(Count(messages, "Screenshot captured"), 0);
  EXPECT_TRUE(run.Messages("ShowGameGreenMessage").empty());
  int logged = 0;
  for (const auto& line : run.trace)
    logged += line.value("level", "") == "error" &&
              line.value("log", "").find("screenshot_gameover_") != std::string::npos;
  EXPECT_EQ(logged, 2) << "one log line for each capture";
  EXPECT_EQ(run.Events("ScreenShotCaptured").size(), 0u);
  EXPECT_TRUE(run.HasLog("press ShareSSClicked: no clickable button")) << "nothing on the bar";
  EXPECT_TRUE(run.Events("PrepareDialogScreen").empty()) << "no dialog for a picture that is not there";
  EXPECT_TRUE(Pngs(home / "Pictures").empty());
}

// A share that fails (here the pictures folder cannot be made: a file has its name) is
// said in red with what failed, and the picture stays on offer for another try.
TEST(ScreenShots, AFailedShareFromTheBarSaysWhatFailedAndKeepsThePicture) {
  Game game;
  const std::filesystem::path home = game.DataFolder() / "home";
  std::filesystem::create_directories(home);
  std::ofstream(home / "Pictures") << "not a folder";
  game.environment = {"HOME=" + home.string(), "XDG_CONFIG_HOME="};
  const scenario::Run run = game.Play(std::string(kTwoCapturesThenGameOver) +
                                      "10.5 press ShareSSClicked\n"
                                      "12.5 read txtScreenShotAvailability\n"
                                      "12.6 press ShareSSClicked\n"
                                      "13.0 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string said = "The screenshot could not be copied to ~/Pictures: the folder cannot be made";
  EXPECT_EQ(Count(run.Messages(), said), 2) << "both presses, each in red";
  EXPECT_TRUE(run.Messages("ShowGameGreenMessage").empty());
  EXPECT_TRUE(run.HasLog("read txtScreenShotAvailability: Screenshot available")) << "still on offer";
  EXPECT_EQ(Pngs(game.DataFolder() / "data").size(), 1u);
}

// A screenshot still pending when the game quits is offered again on the next launch,
// and the next capture replaces it: one file across launches, as within one.
TEST(ScreenShots, APendingScreenshotOutlivesAQuitAndTheNextCaptureReplacesIt) {
  Game game;
  const scenario::Run first = game.Play(
      "2.5 press BtnStartGameClicked\n"
      "5.0 press btnTakeScreenShotClicked\n"
      "5.5 quit\n");
  ASSERT_EQ(first.exitCode, 0) << first.stderrText;
  const auto left = Pngs(game.DataFolder() / "data");
  ASSERT_EQ(left.size(), 1u);

  const scenario::Run second = game.Play(
      "1.9 read txtScreenShotAvailability\n"
      "2.5 press BtnStartGameClicked\n"
      "5.0 press btnTakeScreenShotClicked\n"
      "6.0 quit\n",
      {"--check-invariants"});
  ASSERT_EQ(second.exitCode, 0) << second.stderrText;
  EXPECT_TRUE(second.HasLog("read txtScreenShotAvailability: Screenshot available"));
  const auto kept = Pngs(game.DataFolder() / "data");
  ASSERT_EQ(kept.size(), 1u) << "the last launch's file went when the new one was announced";
  EXPECT_NE(kept[0].filename(), left[0].filename());
  EXPECT_TRUE(second.HasLog("old ScreenShot removed"));
  for (const std::string& line : second.LogLines())
    EXPECT_EQ(line.find("Invariant broken"), std::string::npos) << line;

  // Shared, it is not offered again: a third launch shows no bar.
  const std::filesystem::path home = game.DataFolder() / "home";
  game.environment = {"HOME=" + home.string(), "XDG_CONFIG_HOME="};
  const scenario::Run third = game.Play("2.5 press ShareSSClicked\n3.0 quit\n");
  ASSERT_EQ(third.exitCode, 0) << third.stderrText;
  EXPECT_EQ(third.Messages("ShowGameGreenMessage"),
            std::vector<std::string>{"Screenshot saved in ~/Pictures"});
  const scenario::Run fourth = game.Play("2.5 press ShareSSClicked\n3.0 quit\n");
  ASSERT_EQ(fourth.exitCode, 0) << fourth.stderrText;
  EXPECT_TRUE(fourth.HasLog("press ShareSSClicked: no clickable button"));
  EXPECT_EQ(Pngs(game.DataFolder() / "data").size(), 1u) << "the shared file stays until the next capture";
}

}  // namespace
