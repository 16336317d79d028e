// The game in a real window (under Xvfb in CI): the bot plays, the script takes
// screenshots, and the pictures show a world, not an empty screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG  // the screenshots are PNG; the JPEG decoder's SIMD code does not build against the
                       // precompiled header
#include <stb/stb_image.h>

#include "Scenario.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::set<unsigned> colours;           // distinct colours, coarsely binned
  std::set<unsigned> rightHalfColours;  // the same, of the right half only
};

Picture Load(const std::filesystem::path& file) {
  Picture p;
  int channels = 0;
  unsigned char* pixels = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
  if (!pixels) return p;
  for (int i = 0; i < p.width * p.height; ++i) {
    const unsigned char* c = pixels + i * 3;
    const unsigned binned = (c[0] >> 4) << 8 | (c[1] >> 4) << 4 | (c[2] >> 4);
    p.colours.insert(binned);
    if (i % p.width >= p.width / 2) p.rightHalfColours.insert(binned);
  }
  stbi_image_free(pixels);
  return p;
}

TEST(Window, TheBotPlaysInAWindowAndScreenshotsShowTheWorld) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run the tests under xvfb-run (scripts/test does)";
  scenario::Game game;
  const auto shot = game.DataFolder() / "shot.png";
  const auto run = game.PlayWindowed(
      "3.5 shot " + shot.string() + "\n",
      {"--autoplay", "--seconds", "4", "--world", "x8", "--width", "10", "--size", "270x480"});
  if (run.exitCode == 3 && run.stderrText.find("cannot open a window") != std::string::npos)
    GTEST_SKIP() << "no OpenGL 3.3 on this display: " << run.stderrText;
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_FALSE(run.Events("SpawnPlayer").empty()) << "the bot started a run";
  const Picture picture = Load(shot);
  ASSERT_GT(picture.width, 0) << "no screenshot at " << shot;
  EXPECT_GT(picture.colours.size(), 20u) << "a blank or flat picture";
}

TEST(Window, AClickOnStartStartsARunFromTheHomeScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run the tests under xvfb-run (scripts/test does)";
  scenario::Game game;
  const auto home = game.DataFolder() / "home.png";
  const auto play = game.DataFolder() / "game.png";
  // Start sits at the middle of the canvas, 60 units below it: (135, 225) in a 270 x 480
  // window, counted from the bottom-left. The menu ignores taps for its first 2 s.
  const auto run = game.PlayWindowed(
      "2.4 shot " + home.string() + "\n2.6 tap 135 225\n3.8 shot " + play.string() + "\n4.0 state\n",
      {"--seconds", "4.2", "--size", "270x480"});
  if (run.exitCode == 3 && run.stderrText.find("cannot open a window") != std::string::npos)
    GTEST_SKIP() << "no OpenGL 3.3 on this display: " << run.stderrText;
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(run.Events("StartGameOrLoadGame").size(), 1u) << "the click started a run";
  for (const auto& picture : {Load(home), Load(play)}) {
    ASSERT_GT(picture.width, 0);
    EXPECT_GT(picture.colours.size(), 20u) << "a blank or flat picture";
  }
}

// Pixels of the focus ring's gold in the picture.
int GoldPixels(const std::filesystem::path& file) {
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 3);
  if (!pixels) return -1;
  int gold = 0;
  for (int i = 0; i < width * height; ++i) {
    const unsigned char* c = pixels + i * 3;
    gold += c[0] > 235 && c[1] > 190 && c[1] < 235 && c[2] > 40 && c[2] < 110;
  }
  stbi_image_free(pixels);
  return gold;
}

TEST(Window, TabPutsAGoldRingRoundTheFocusedButton) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run the tests under xvfb-run (scripts/test does)";
  scenario::Game game;
  const auto before = game.DataFolder() / "before.png";
  const auto focused = game.DataFolder() / "focused.png";
  const auto run =
      game.PlayWindowed("2.4 shot " + before.string() + "\n2.5 key TAB\n2.8 shot " + focused.string() + "\n",
                        {"--seconds", "3", "--size", "270x480", "--world", "x1", "--width", "6"});
  if (run.exitCode == 3 && run.stderrText.find("cannot open a window") != std::string::npos)
    GTEST_SKIP() << "no OpenGL 3.3 on this display: " << run.stderrText;
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const int without = GoldPixels(before), with = GoldPixels(focused);
  ASSERT_GE(without, 0);
  // The ring round Start (280 x 80 units, a 135 x 40 pixel button here) is over 300 pixels long.
  EXPECT_GT(with - without, 200) << "gold pixels without the focus " << without << ", with it " << with;
}

// The window stays hidden until its first frame is drawn, so that frame is the first
// picture a player sees: it must hold the home screen's world and its menu, not the
// bare sky colour of a scene whose world is not built yet.
TEST(Window, TheFirstFrameShownHoldsTheHomeWorld) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run the tests under xvfb-run (scripts/test does)";
  scenario::Game game;
  const auto first = game.DataFolder() / "first.png";
  const auto run = game.PlayWindowed("0 shot " + first.string() + "\n0 quit\n", {"--size", "270x480"});
  if (run.exitCode == 3 && run.stderrText.find("cannot open a window") != std::string::npos)
    GTEST_SKIP() << "no OpenGL 3.3 on this display: " << run.stderrText;
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const auto builds = run.Events("ReadyToReGenerateWorld");
  ASSERT_FALSE(builds.empty()) << "no world was built";
  EXPECT_EQ(builds.front()["frame"], 1) << "the world came after the first frame";
  const Picture picture = Load(first);
  ASSERT_GT(picture.width, 0) << "no screenshot at " << first;
  EXPECT_GT(picture.colours.size(), 20u) << "a blank or flat first frame";
}

TEST(Window, WithoutADisplayTheGameSaysSoAndExits) {
  scenario::Game game;
  // Empty names come first in the environment, so they hide the test's own display.
  game.environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
  const auto run = game.PlayWindowed("", {"--seconds", "30"});
  EXPECT_EQ(run.exitCode, 3) << run.stderrText;
  EXPECT_NE(run.stderrText.find("cannot open a window: there is no display"), std::string::npos)
      << run.stderrText;
}

TEST(Window, FullscreenFillsTheScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run the tests under xvfb-run (scripts/test does)";
  scenario::Game game;
  const auto shot = game.DataFolder() / "full.png";
  // Xvfb has no window manager to act on a fullscreen request: a window made at the
  // asked size would stay in a corner with the rest of the screen blank.
  const auto run = game.PlayWindowed("1.5 shot " + shot.string() + "\n",
                                     {"--seconds", "1.7", "--fullscreen", "--size", "270x480"});
  if (run.exitCode == 3 && run.stderrText.find("cannot open a window") != std::string::npos)
    GTEST_SKIP() << "no OpenGL 3.3 on this display: " << run.stderrText;
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const Picture picture = Load(shot);
  ASSERT_GT(picture.width, 270) << "the screen is larger than the asked window";
  EXPECT_GT(picture.rightHalfColours.size(), 20u) << "the right half of the screen is blank";
}

TEST(Window, WithoutASoundDeviceTheGameSaysSoOnceAndPlaysOn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run the tests under xvfb-run (scripts/test does)";
  scenario::Game game;
  // A sound card by a name no machine has: the driver fails as on a machine with none.
  game.environment = {"SDL_AUDIODRIVER=alsa", "AUDIODEV=fernhollow-no-such-card"};
  const auto run = game.PlayWindowed("", {"--seconds", "1", "--size", "270x480"});
  if (run.exitCode == 3 && run.stderrText.find("cannot open a window") != std::string::npos)
    GTEST_SKIP() << "no OpenGL 3.3 on this display: " << run.stderrText;
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string said = "No sound device could be opened; the game plays on without sound";
  const std::size_t first = run.stderrText.find(said);
  ASSERT_NE(first, std::string::npos) << run.stderrText;
  EXPECT_EQ(run.stderrText.find(said, first + 1), std::string::npos) << "said more than once";
  EXPECT_EQ(run.stderrText.find("ALSA lib"), std::string::npos)
      << "the driver's own messages: " << run.stderrText;
  EXPECT_FALSE(run.Events("AllMainObjectsAreReady").empty()) << "the game played on";
}

}  // namespace

namespace {

TEST(Window, TheCameraButtonsCaptureIsTheFrameTheWindowShows) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run the tests under xvfb-run (scripts/test does)";
  scenario::Game game;
  const auto window = game.DataFolder() / "window.png";
  // The press and the script's shot land in the same frame: both read what it drew.
  const auto run = game.PlayWindowed(
      "2.6 press BtnStartGameClicked\n5.0 press btnTakeScreenShotClicked\n5.0 shot " + window.string() + "\n",
      {"--seconds", "5.3", "--size", "270x480"});
  if (run.exitCode == 3 && run.stderrText.find("cannot open a window") != std::string::npos)
    GTEST_SKIP() << "no OpenGL 3.3 on this display: " << run.stderrText;
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  std::filesystem::path own;
  for (const auto& entry : std::filesystem::directory_iterator(game.DataFolder() / "data"))
    if (entry.path().filename().string().rfind("screenshot_gameover_", 0) == 0) own = entry.path();
  ASSERT_FALSE(own.empty()) << "no capture in the data folder";
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0, channels = 0;
  unsigned char* a = stbi_load(own.c_str(), &w1, &h1, &channels, 3);
  unsigned char* b = stbi_load(window.c_str(), &w2, &h2, &channels, 3);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(w1, w2);
  EXPECT_EQ(h1, h2);
  long differing = 0;
  for (int i = 0; w1 == w2 && h1 == h2 && i < w1 * h1 * 3; ++i) differing += a[i] != b[i];
  EXPECT_EQ(differing, 0) << "the capture is the window's own frame";
  EXPECT_GT(Load(own).colours.size(), 20u) << "a blank or flat picture";
  stbi_image_free(a);
  stbi_image_free(b);
}

}  // namespace

namespace {

// The banner's band of a 540 x 960 window (the banners hang 400 reference units below
// the top of a 1920-high canvas, 70 high): how many of its pixels are near white (the
// text), and which colour its left end has (red or green, where no text reaches).
struct BannerBand {
  int white = 0;
  bool red = false;
  bool green = false;
};

BannerBand LookAtBanner(const std::filesystem::path& file) {
  BannerBand band;
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 3);
  if (!pixels || width != 540 || height != 960) {
    if (pixels) stbi_image_free(pixels);
    return band;
  }
  long reddish = 0, greenish = 0;
  for (int y = 188; y < 212; ++y) {
    for (int x = 24; x < 516; ++x) {
      const unsigned char* c = pixels + (y * width + x) * 3;
      if (c[0] > 225 && c[1] > 225 && c[2] > 225) ++band.white;
      if (x < 60) {
        reddish += c[0] > c[1] + 60;
        greenish += c[1] > c[0] + 40;
      }
    }
  }
  stbi_image_free(pixels);
  const long margin = (212 - 188) * (60 - 24);
  band.red = reddish > margin * 3 / 4;
  band.green = greenish > margin * 3 / 4;
  return band;
}

// Three messages at once: the green one and then the two red ones, each on its own
// banner's colour with its text on it through the whole of its wait.
TEST(Window, QueuedBannersEachShowTheirTextThroughTheirWait) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run the tests under xvfb-run (scripts/test does)";
  scenario::Game game;
  struct Look {
    double at;
    bool green;  // else red
  };
  // Green: 0.5 s to 6.8 s, its text up from 1.3 s to 6.0 s; the red ones follow for
  // 3.3 s each, their text up from 0.8 s to 2.5 s into each.
  const Look looks[] = {{1.6, true}, {3.5, true}, {5.7, true}, {7.9, false}, {9.0, false}, {11.2, false}};
  std::string script =
      "0.5 fire ui ShowGameGreenMessage messageToDisplay=\"Signed in as Ada\"\n"
      "0.5 fire ui ShowGameMessage messageToDisplay=\"Upload failed\"\n"
      "0.5 fire ui ShowGameMessage messageToDisplay=\"Sign in failed\"\n";
  for (const Look& look : looks)
    script += std::to_string(look.at) + " shot " +
              (game.DataFolder() / (std::to_string(look.at) + ".png")).string() + "\n";
  const auto run = game.PlayWindowed(script, {"--seconds", "11.5", "--size", "540x960"});
  if (run.exitCode == 3 && run.stderrText.find("cannot open a window") != std::string::npos)
    GTEST_SKIP() << "no OpenGL 3.3 on this display: " << run.stderrText;
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  for (const Look& look : looks) {
    SCOPED_TRACE(look.at);
    const BannerBand band = LookAtBanner(game.DataFolder() / (std::to_string(look.at) + ".png"));
    EXPECT_EQ(band.green, look.green);
    EXPECT_EQ(band.red, !look.green);
    EXPECT_GT(band.white, 300) << "the banner's text";
  }
}

}  // namespace
