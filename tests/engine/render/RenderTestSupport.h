#pragma once
// Helpers shared by the render tests: a capture of what the code logs, and the pixels of
// a captured image addressed the way the screen is (origin bottom-left).

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "../../support/LogCapture.h"
#include "engine/runtime/Bitmap.h"
#include "engine/runtime/Math.h"

namespace engine::test {

using test_support::LogCapture;

// The colour at screen pixel (x, y), y counted from the bottom as Camera measures it.
[[nodiscard]] inline Color PixelAt(const Bitmap& image, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(image.height - 1 - y) * image.width + x) * 4;
  return {image.rgba[i] / 255.0f, image.rgba[i + 1] / 255.0f, image.rgba[i + 2] / 255.0f,
          image.rgba[i + 3] / 255.0f};
}

}  // namespace engine::test
