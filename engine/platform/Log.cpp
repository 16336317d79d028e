#include "engine/platform/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <vector>

namespace engine {
namespace {

// %^ %$ colour the level on a terminal only; the file gets plain text.
constexpr const char* kPattern = "%Y-%m-%d %H:%M:%S.%e %^[%l]%$ %v";

struct LevelName {
  std::string_view name;
  LogLevel level;
  spdlog::level::level_enum spd;
};
constexpr std::array<LevelName, 6> kLevels{{
    {"trace", LogLevel::Trace, spdlog::level::trace},
    {"debug", LogLevel::Debug, spdlog::level::debug},
    {"info", LogLevel::Info, spdlog::level::info},
    {"warn", LogLevel::Warn, spdlog::level::warn},
    {"error", LogLevel::Error, spdlog::level::err},
    {"off", LogLevel::Off, spdlog::level::off},
}};

spdlog::level::level_enum ToSpdlog(LogLevel level) {
  for (const LevelName& entry : kLevels)
    if (entry.level == level) return entry.spd;
  return spdlog::level::info;
}

}  // namespace

ParsedLogLevel ParseLogLevel(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  for (const LevelName& entry : kLevels)
    if (lower == entry.name) return {.level = entry.level, .error = {}};
  return {
      .level = LogLevel::Info,
      .error = "unknown log level '" + std::string(name) + "': use trace, debug, info, warn, error or off"};
}

bool InitLog(const LogOptions& options) {
  const auto level = ToSpdlog(options.level);
  auto terminal = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  terminal->set_level(options.quiet ? std::max(level, spdlog::level::warn) : level);
  std::vector<spdlog::sink_ptr> sinks{terminal};

  std::string fileProblem;
  const std::filesystem::path file = options.folder.empty() ? "" : options.folder / kLogFileName;
  if (!file.empty()) {
    try {
      auto fileSink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), /*truncate=*/true);
      fileSink->set_level(level);
      sinks.push_back(std::move(fileSink));
    } catch (const spdlog::spdlog_ex& error) {
      fileProblem = error.what();
    }
  }

  auto logger = std::make_shared<spdlog::logger>("", sinks.begin(), sinks.end());
  logger->set_pattern(kPattern);
  // The logger passes on what its most talkative sink wants; each sink filters the rest.
  logger->set_level(level);
  // Every line goes to the disk at once: the log matters most right before a crash, and
  // a game logs a handful of lines a minute, not per frame.
  logger->flush_on(spdlog::level::trace);
  spdlog::set_default_logger(std::move(logger));

  if (!fileProblem.empty()) {
    spdlog::warn("Cannot open the log file '{}' ({}); logging to the terminal only", file.string(),
                 fileProblem);
    return false;
  }
  return !file.empty();
}

void AddLogSink(std::shared_ptr<spdlog::sinks::sink> sink) {
  const auto logger = spdlog::default_logger();
  logger->set_level(std::min(logger->level(), sink->level()));
  logger->sinks().push_back(std::move(sink));
}

}  // namespace engine
