#pragma once
// A window with a GL 3.3 context for the tests that draw, or a skip that says why not:
// they need a display (under CI: xvfb-run with Mesa's software rasteriser). Captures are
// saved as PNG files in the build folder, for a person to look at.
// FERNHOLLOW_TEST_GL=es runs them on an OpenGL ES 3.0 context instead (ctest runs each
// drawing test both ways; the ES ones end in ".es").

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/render/ImageFile.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render_gl/GlRenderer.h"
#include "engine/sdl/Window.h"

namespace engine::test {

class GlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland))
      GTEST_SKIP()
          << "No display (DISPLAY is not set): run under xvfb-run -a -s \"-screen 0 1280x1024x24\" to "
             "include the drawing tests";
    const GlApi api = TestedApi();
    try {
      window = std::make_unique<Window>(
          WindowOptions{.title = "render test", .width = 270, .height = 480, .vsync = false, .gl = api});
    } catch (const std::exception& e) {
      GTEST_SKIP() << "No " << GlApiName(api) << " OpenGL window: " << e.what();
    }
    ASSERT_EQ(window->Api(), api);
    if (!GlRenderer::HasUsableContext()) GTEST_SKIP() << "The context is not OpenGL 3.3 or ES 3.0 or newer";
    renderer = std::make_unique<GlRenderer>(meshes);
  }
  void TearDown() override {
    renderer.reset();
    window.reset();
  }

  // The API FERNHOLLOW_TEST_GL names ("es" or "desktop"; desktop when unset).
  static GlApi TestedApi() {
    const char* asked = std::getenv("FERNHOLLOW_TEST_GL");
    return asked && std::string_view(asked) == "es" ? GlApi::Es : GlApi::Desktop;
  }

  // Saves a capture as <build>/render-captures[-es]/<name>.png and returns the path.
  static std::filesystem::path Save(const Bitmap& image, const std::string& name) {
    const std::filesystem::path folder =
        std::filesystem::path(FH_BINARY_DIR) /
        (TestedApi() == GlApi::Es ? "render-captures-es" : "render-captures");
    std::filesystem::create_directories(folder);
    const auto path = folder / (name + ".png");
    EXPECT_TRUE(SavePng(image, path)) << path;
    return path;
  }

  MeshLibrary meshes;
  std::unique_ptr<Window> window;
  std::unique_ptr<GlRenderer> renderer;
};

}  // namespace engine::test
