#pragma once
// The game's log: every engine and game message goes through spdlog's default logger,
// which InitLog points at the terminal (stderr) and at <app id>.log in the data folder.
// The app calls InitLog once at start, before other threads log; calling it again starts
// over (tests do), dropping any sink added before.

#include <spdlog/sinks/sink.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/AppName.h"

namespace engine {

enum class LogLevel { Trace, Debug, Info, Warn, Error, Off };

struct ParsedLogLevel {
  LogLevel level = LogLevel::Info;
  std::string error;  // empty when the name was understood
  [[nodiscard]] bool Ok() const noexcept { return error.empty(); }
};

// "trace", "debug", "info", "warn", "error" or "off", in any case; anything else gives an
// error message naming the accepted words, for the command line to print.
[[nodiscard]] ParsedLogLevel ParseLogLevel(std::string_view name);

// The log file's name in the data folder: the app's id and ".log".
[[nodiscard]] std::string LogFileName(const AppName& app);

struct LogOptions {
  // Where the log file goes, replaced at each start; empty for the terminal only.
  std::filesystem::path folder;
  // The least severe message kept, in the file and on the terminal.
  LogLevel level = LogLevel::Info;
  // The terminal shows only warnings and errors while the file still keeps `level`: for
  // tests and scripted headless runs, whose own output should stay readable.
  bool quiet = false;
};

// Makes spdlog's default logger write to stderr and to the log file. If the file cannot
// be opened (or a link, a FIFO or a folder is in its place, which is left alone) the log
// goes to stderr alone, after a warning saying why. A file that stops taking lines (a
// full disk) is said once on stderr. Every message has its control characters escaped
// (see EscapeControlCharacters), so text from a file cannot forge lines or drive the
// terminal. Messages of the log's own about the file start with the app's id. Returns
// whether the file is being written.
bool InitLog(const AppName& app, const LogOptions& options);

// The text with every control character written out: "\n", "\r", "\t", and "\xNN" for
// the other C0 bytes and DEL; the C1 controls (U+0080..U+009F) as "\u00NN". Everything
// else, backslashes and other UTF-8 included, is kept as it is.
[[nodiscard]] std::string EscapeControlCharacters(std::string_view text);

// A formatter for the given spdlog pattern in which "%*" is the message with its control
// characters escaped; for loggers of the tools, which have their own patterns.
[[nodiscard]] std::unique_ptr<spdlog::formatter> MakeEscapingFormatter(const std::string& pattern);

// Adds another destination for the log, keeping its own level and pattern (a trace sink
// may ask for more detail than the file keeps, in a format of its own). Main thread, after InitLog, before
// other threads log.
void AddLogSink(std::shared_ptr<spdlog::sinks::sink> sink);

// Log lines kept back from a worker thread, to be written later by the main thread in the
// order they were made: the log's sinks (the trace among them) are then only ever
// written from one thread, and a worker's lines land at one known place in the log.
struct HeldLogLines {
  std::vector<std::pair<LogLevel, std::string>> lines;
  // Logs every held line as it was made, then forgets them. Main thread.
  void Release();
};

// While one lives, the log lines of the thread that made it go into `into` instead of
// the log (spdlog's default logger as InitLog made it). One per thread at a time.
class HoldLogLines {
 public:
  explicit HoldLogLines(HeldLogLines& into) noexcept;
  ~HoldLogLines();
  HoldLogLines(const HoldLogLines&) = delete;
  HoldLogLines& operator=(const HoldLogLines&) = delete;

 private:
  HeldLogLines* previous;
};

}  // namespace engine
