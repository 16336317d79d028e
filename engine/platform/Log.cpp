/*
 * Builds spdlog's default logger from a stderr sink and, when a folder is given, a file sink, with
 * message text escaped as it is formatted. A line that passes the logger's level is either copied
 * into the calling thread's held list or handed to the sinks, which filter it by their own levels.
 * HoldLogLines switches that list through a thread-local pointer, and Release sends the lines
 * through the default logger again. InitLog replaces the logger and its sinks, so AddLogSink has
 * to follow it.
 */
#include "engine/platform/Log.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/platform/Files.h"

namespace engine {
namespace {

// %^ %$ colour the level on a terminal only; the file gets plain text. %* is the
// message with its control characters escaped.
constexpr const char* kPattern = "%Y-%m-%d %H:%M:%S.%e %^[%l]%$ %*";

// Null lets this thread's lines through to the sinks. The list pointed to must outlive the hold.
thread_local HeldLogLines* heldLines = nullptr;

// Critical shares Error, as LogLevel has nothing above it, so a held critical line comes out of
// Release as an error.
LogLevel FromSpdlog(spdlog::level::level_enum level) noexcept {
  switch (level) {
    case spdlog::level::trace:
      return LogLevel::Trace;
    case spdlog::level::debug:
      return LogLevel::Debug;
    case spdlog::level::info:
      return LogLevel::Info;
    case spdlog::level::warn:
      return LogLevel::Warn;
    case spdlog::level::err:
    case spdlog::level::critical:
      return LogLevel::Error;
    default:
      return LogLevel::Off;
  }
}

// The default logger: a line made on a thread that holds its lines back is kept there
// and reaches no sink.
class GameLogger final : public spdlog::logger {
 public:
  using spdlog::logger::logger;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (heldLines) {
      // The payload is a view that need not outlive the logging call, so its text is copied, still
      // unescaped.
      heldLines->lines.emplace_back(FromSpdlog(msg.level),
                                    std::string(msg.payload.data(), msg.payload.size()));
      return;
    }
    spdlog::logger::sink_it_(msg);
  }
};

class EscapedMessage final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
    const std::string text =
        EscapeControlCharacters(std::string_view(msg.payload.data(), msg.payload.size()));
    dest.append(text.data(), text.data() + text.size());
  }
  [[nodiscard]] std::unique_ptr<custom_flag_formatter> clone() const override {
    // spdlog clones the formatter to give sinks their own; with no state to carry over, a new
    // object is a full copy.
    return std::make_unique<EscapedMessage>();
  }
};

// The log file, opened by the game itself so that a link or a FIFO in its place is
// refused rather than followed or waited on. A write that fails (a full disk) is said
// once on stderr; the lines go on reaching the terminal.
class LogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  LogFileSink(int fd, std::filesystem::path path, std::string appId)
      : fd(fd), path(std::move(path)), appId(std::move(appId)) {}
  LogFileSink(const LogFileSink&) = delete;
  LogFileSink& operator=(const LogFileSink&) = delete;
  ~LogFileSink() override { ::close(fd); }

 protected:
  // base_sink holds its mutex during this call, which guards failureSaid. The failure goes to
  // stderr directly, since logging it through spdlog would come back to this sink and wait on the
  // same mutex.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    const int err = WriteAllTo(fd, std::string_view(line.data(), line.size()));
    if (err == 0 || failureSaid) return;
    failureSaid = true;
    const std::string text = EscapeControlCharacters(path.string());
    std::fprintf(stderr, "%s: the log file '%s' cannot be written (%s); log lines go to the terminal only\n",
                 appId.c_str(), text.c_str(),
                 std::error_code(err, std::generic_category()).message().c_str());
  }
  void flush_() override {}

 private:
  int fd;
  std::filesystem::path path;
  std::string appId;
  bool failureSaid = false;
};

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

std::string EscapeControlCharacters(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative, pass the test for below 0x20 and
    // index kHex out of range.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      const auto next = static_cast<unsigned char>(text[++i]);
      out += "\\u00";
      out += kHex[next >> 4];
      out += kHex[next & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::unique_ptr<spdlog::formatter> MakeEscapingFormatter(const std::string& pattern) {
  auto formatter = std::make_unique<spdlog::pattern_formatter>();
  // The flag has to be added first: set_pattern compiles the pattern at once, using the custom
  // flags known by then.
  formatter->add_flag<EscapedMessage>('*').set_pattern(pattern);
  return formatter;
}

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

std::string LogFileName(const AppName& app) { return app.id + ".log"; }

bool InitLog(const AppName& app, const LogOptions& options) {
  const auto level = ToSpdlog(options.level);
  auto terminal = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  // With quiet, debug or info rises to warn, while error and off are already higher and stay.
  terminal->set_level(options.quiet ? std::max(level, spdlog::level::warn) : level);
  std::vector<spdlog::sink_ptr> sinks{terminal};

  std::string fileProblem;
  const std::filesystem::path file = options.folder.empty() ? "" : options.folder / LogFileName(app);
  if (!file.empty()) {
    const OpenedFile opened = OpenDataFileForWriting(file, WriteMode::Truncate);
    if (opened.fd >= 0) {
      auto fileSink = std::make_shared<LogFileSink>(opened.fd, file, app.id);
      fileSink->set_level(level);
      sinks.push_back(std::move(fileSink));
    } else {
      fileProblem = opened.problem;
    }
  }

  auto logger = std::make_shared<GameLogger>("", sinks.begin(), sinks.end());
  // This replaces the formatter of every sink present now; one added later through AddLogSink
  // keeps its own.
  logger->set_formatter(MakeEscapingFormatter(kPattern));
  // The logger passes on what its most talkative sink wants; each sink filters the rest.
  logger->set_level(level);
  // Every line goes to the disk at once: the log matters most right before a crash, and
  // a game logs a handful of lines a minute, not per frame.
  logger->flush_on(spdlog::level::trace);
  spdlog::set_default_logger(std::move(logger));

  // Logged after the new logger is installed so that it reaches the new terminal sink, if the
  // level lets warnings through.
  if (!fileProblem.empty()) {
    spdlog::warn("Cannot open the log file '{}' ({}); logging to the terminal only", file.string(),
                 fileProblem);
    return false;
  }
  return !file.empty();
}

void AddLogSink(std::shared_ptr<spdlog::sinks::sink> sink) {
  const auto logger = spdlog::default_logger();
  // The logger's level is checked before any sink sees a line, so adding a trace sink to an info
  // logger lowers it to trace; the other sinks still apply their own levels.
  logger->set_level(std::min(logger->level(), sink->level()));
  logger->sinks().push_back(std::move(sink));
}

void HeldLogLines::Release() {
  // Passing the text as an argument keeps braces in it from being read as format fields. Lines
  // carry the time of release. With a hold active on this thread they would be held again, not
  // written.
  for (const auto& [level, text] : lines) spdlog::log(ToSpdlog(level), "{}", text);
  lines.clear();
}

// Keeping the previous pointer lets the destructor restore it, so the hold must end on the thread
// that began it.
HoldLogLines::HoldLogLines(HeldLogLines& into) noexcept : previous(heldLines) { heldLines = &into; }

HoldLogLines::~HoldLogLines() { heldLines = previous; }

}  // namespace engine
