#pragma once
// An offscreen OpenGL 3.3 core context for the UI drawing tests (OpenGL ES 3.0 with
// FERNHOLLOW_TEST_GL=es; ctest runs them both ways), or a skip that says why not. The UI library has no
// window code, so the context comes from EGL without any surface (Mesa's software rasteriser serves it with
// or without a display); the picture is drawn into a framebuffer of the test's size and read back top row
// first.

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/render/ImageFile.h"
#include "engine/runtime/Bitmap.h"

namespace engine::test {

class UiGlTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 270;
  static constexpr int kHeight = 480;

  void SetUp() override {
    display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
      display = EGL_NO_DISPLAY;
      GTEST_SKIP() << "No EGL display without a surface (needs Mesa's EGL, package libegl-mesa0)";
    }
    const char* asked = std::getenv("FERNHOLLOW_TEST_GL");
    const bool es = asked && std::string_view(asked) == "es";
    eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
    const EGLint desktopAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    const EGLint esAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context =
        eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, es ? esAttributes : desktopAttributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
      GTEST_SKIP() << (es ? "No OpenGL ES 3.0 context from EGL" : "No OpenGL 3.3 core context from EGL");
    ASSERT_EQ(epoxy_is_desktop_gl(), !es);
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  }

  void TearDown() override {
    if (context != EGL_NO_CONTEXT) {
      glDeleteFramebuffers(1, &framebuffer);
      glDeleteRenderbuffers(1, &colorBuffer);
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display, context);
    }
    if (display != EGL_NO_DISPLAY) eglTerminate(display);
  }

  static void Clear(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  // The framebuffer, top row first.
  [[nodiscard]] static Bitmap ReadBack() {
    Bitmap image{kWidth, kHeight, std::vector<std::uint8_t>(static_cast<std::size_t>(kWidth) * kHeight * 4)};
    std::vector<std::uint8_t> rows(image.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    for (int y = 0; y < kHeight; ++y) {
      std::copy_n(&rows[static_cast<std::size_t>(kHeight - 1 - y) * kWidth * 4], kWidth * 4,
                  &image.rgba[static_cast<std::size_t>(y) * kWidth * 4]);
    }
    return image;
  }

  // A pixel by window coordinates (origin bottom-left, as the canvas has it).
  [[nodiscard]] static const std::uint8_t* Pixel(const Bitmap& image, int x, int y) {
    return &image.rgba[(static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4];
  }

  static std::filesystem::path Save(const Bitmap& image, const std::string& name) {
    const char* asked = std::getenv("FERNHOLLOW_TEST_GL");
    const bool es = asked && std::string_view(asked) == "es";
    const auto folder = std::filesystem::path(FH_BINARY_DIR) / (es ? "ui-captures-es" : "ui-captures");
    std::filesystem::create_directories(folder);
    const auto path = folder / (name + ".png");
    EXPECT_TRUE(SavePng(image, path)) << path;
    return path;
  }

  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  GLuint framebuffer = 0, colorBuffer = 0;
};

}  // namespace engine::test
