#pragma once
// Routes the default logger into a string for the life of the object, every line kept as
// "[level] message", so a test can pin "one warning naming the file".

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

class LogCapture {
 public:
  LogCapture() : previous(spdlog::default_logger()) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream);
    sink->set_pattern("[%l] %v");
    auto logger = std::make_shared<spdlog::logger>("capture", sink);
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture() { spdlog::set_default_logger(previous); }

  // Everything logged so far.
  [[nodiscard]] std::string Text() const { return stream.str(); }
  // Every line, "[level] message".
  [[nodiscard]] std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(stream.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The messages of the lines at this level ("error", "warning", ...), without the level.
  [[nodiscard]] std::vector<std::string> Lines(const std::string& level) const {
    const std::string prefix = "[" + level + "] ";
    std::vector<std::string> found;
    for (const std::string& line : Lines())
      if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
    return found;
  }
  // Lines at warning level or above.
  [[nodiscard]] std::vector<std::string> Problems() const {
    std::vector<std::string> found;
    for (const std::string& line : Lines())
      if (!line.starts_with("[info]") && !line.starts_with("[debug]") && !line.starts_with("[trace]"))
        found.push_back(line);
    return found;
  }
  // How often `needle` occurs in the text.
  [[nodiscard]] int Count(const std::string& needle) const {
    const std::string text = stream.str();
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  }
  void Clear() { stream.str(""); }

 private:
  std::ostringstream stream;
  std::shared_ptr<spdlog::logger> previous;
};

}  // namespace test_support
