// Every world looks the same drawn on OpenGL ES 3.0 as on desktop GL 3.3: the same
// seeded frame (fixed frame time, the bot playing) is taken in a window on each and the
// two pictures are compared pixel by pixel.
//
// The tolerance: both run the same shaders at full precision (ES gets highp), and the
// world's pictures come out identical, but Mesa compiles a desktop and an ES shader
// through different front ends, so the last bits of a float can differ. That shows in
// the UI's anti-aliased edges (text, round corners), which come from screen-space
// derivatives of a distance: a colour there lands a step or few of 255 away. Measured:
// at most 1 step in under 30 pixels of each world's frame, 3 steps in the UI tests' small
// text. So each channel may differ by 4 at most and only 0.5% of the pixels may differ at
// all: a wrong blend, a lost fog or really lower precision changes far more pixels by
// far more.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Scenario.h"

namespace {

struct Rgb {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
};

Rgb Load(const std::filesystem::path& file) {
  Rgb image;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &image.width, &image.height, &channels, 3);
  if (!data) return {};
  image.pixels.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 3);
  stbi_image_free(data);
  return image;
}

constexpr int kChannelTolerance = 4;
constexpr double kDifferingShare = 0.005;  // of all pixels

class GlApis : public ::testing::TestWithParam<const char*> {};

TEST_P(GlApis, TheWorldLooksTheSameOnOpenGlEsAsOnDesktopGl) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run the tests under xvfb-run (scripts/test does)";
  const std::string world = GetParam();
  scenario::Game game;
  // The other window tests check windowed runs for leaks; here only the pictures count,
  // and the check at exit now and then trips over the software rasteriser's threads.
  game.environment = {"ASAN_OPTIONS=detect_leaks=0"};
  Rgb pictures[2];
  const char* apis[2] = {"desktop", "es"};
  // Kept in the build folder, for a person to look at.
  const auto folder = std::filesystem::path(FH_BINARY_DIR) / "gl-captures";
  std::filesystem::create_directories(folder);
  for (int i = 0; i < 2; ++i) {
    const auto shot = folder / (world + "-" + apis[i] + ".png");
    std::filesystem::remove(shot);
    const auto run =
        game.PlayWindowed("4.0 shot " + shot.string() + "\n",
                          {"--gl", apis[i], "--autoplay", "--seed", "2", "--frame-dt", "0.0166666667",
                           "--seconds", "4.1", "--world", world, "--width", "8", "--size", "270x480"});
    if (run.exitCode == 3 && run.stderrText.find("cannot open a window") != std::string::npos)
      GTEST_SKIP() << "no " << apis[i] << " OpenGL on this display: " << run.stderrText;
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    pictures[i] = Load(shot);
    ASSERT_GT(pictures[i].width, 0) << "no screenshot at " << shot;
  }
  const Rgb& desktop = pictures[0];
  const Rgb& es = pictures[1];
  ASSERT_EQ(desktop.width, es.width);
  ASSERT_EQ(desktop.height, es.height);
  int worst = 0;
  std::size_t differing = 0;
  const std::size_t count = desktop.pixels.size() / 3;
  for (std::size_t i = 0; i < count; ++i) {
    int most = 0;
    for (int c = 0; c < 3; ++c)
      most = std::max(most, std::abs(desktop.pixels[i * 3 + c] - es.pixels[i * 3 + c]));
    worst = std::max(worst, most);
    differing += most > 0;
  }
  EXPECT_LE(worst, kChannelTolerance) << "the largest difference of a channel, in steps of 255";
  EXPECT_LE(static_cast<double>(differing), kDifferingShare * static_cast<double>(count))
      << differing << " of " << count << " pixels differ";
  // A picture of one colour would match whatever either API did.
  std::vector<unsigned> colours;
  for (std::size_t i = 0; i < count; i += 7)
    colours.push_back(desktop.pixels[i * 3] >> 4 << 8 | desktop.pixels[i * 3 + 1] >> 4 << 4 |
                      desktop.pixels[i * 3 + 2] >> 4);
  std::sort(colours.begin(), colours.end());
  EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 20) << "a blank or flat picture";
}

INSTANTIATE_TEST_SUITE_P(EveryWorld, GlApis,
                         ::testing::Values("x1", "x2", "x3", "x5", "x6", "x7", "x8", "x9", "x10", "x11",
                                           "x12", "x13", "x14"),
                         [](const auto& info) { return std::string(info.param); });

// A driver without desktop GL 3.3 (here Mesa told to offer only 3.1): the game falls
// back to OpenGL ES, says so, and draws; asked for desktop GL by name it does not.
TEST(GlFallback, WithoutDesktopGlTheGameDrawsOnOpenGlEsUnlessDesktopIsAsked) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run the tests under xvfb-run (scripts/test does)";
  scenario::Game game;
  game.environment = {"MESA_GL_VERSION_OVERRIDE=3.1", "ASAN_OPTIONS=detect_leaks=0"};
  const auto shot = game.DataFolder() / "fallback.png";
  const auto run =
      game.PlayWindowed("1.0 shot " + shot.string() + "\n", {"--seconds", "1.2", "--size", "270x480"});
  if (run.exitCode == 3 && run.stderrText.find("cannot open a window") != std::string::npos)
    GTEST_SKIP() << "no OpenGL ES on this display: " << run.stderrText;
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(run.HasLog("No OpenGL 3.3 core context")) << run.stderrText;
  EXPECT_TRUE(run.HasLog("OpenGL ES 3.0 context (--gl es)")) << run.stderrText;
  const Rgb picture = Load(shot);
  ASSERT_GT(picture.width, 0) << "no screenshot at " << shot;

  const auto desktopOnly = game.PlayWindowed("", {"--gl", "desktop", "--seconds", "1", "--size", "270x480"});
  EXPECT_EQ(desktopOnly.exitCode, 3) << desktopOnly.stderrText;
  EXPECT_NE(desktopOnly.stderrText.find("cannot open a window: no OpenGL 3.3 core context"),
            std::string::npos)
      << desktopOnly.stderrText;
}

}  // namespace
