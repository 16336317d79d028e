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

#include "engine/runtime/Bitmap.h"
#include "engine/runtime/Math.h"

namespace engine::test {

// Routes the default logger into a string for the life of the object.
class LogCapture {
 public:
  LogCapture() : previous(spdlog::default_logger()) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream);
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
  }
  ~LogCapture() { spdlog::set_default_logger(previous); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] std::string Text() const { return stream.str(); }
  [[nodiscard]] int Count(const std::string& needle) const {
    const std::string text = stream.str();
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  }

 private:
  std::ostringstream stream;
  std::shared_ptr<spdlog::logger> previous;
};

// The colour at screen pixel (x, y), y counted from the bottom as Camera measures it.
[[nodiscard]] inline Color PixelAt(const Bitmap& image, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(image.height - 1 - y) * image.width + x) * 4;
  return {image.rgba[i] / 255.0f, image.rgba[i + 1] / 255.0f, image.rgba[i + 2] / 255.0f,
          image.rgba[i + 3] / 255.0f};
}

}  // namespace engine::test
