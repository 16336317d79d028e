#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const AppName kApp{.id = "logtest", .title = "Log Test"};

// InitLog replaces the process's default logger; put the test runner's back afterwards.
class LogTest : public ::testing::Test {
 protected:
  void TearDown() override { spdlog::set_default_logger(previous); }
  std::string LogFile() const { return ReadFile(dir.path / LogFileName(kApp)).value_or("<no file>"); }

  std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
  test::TempFolder dir;
};

TEST_F(LogTest, FileKeepsItsLevelWhileQuietTerminalShowsOnlyWarnings) {
  ASSERT_TRUE(InitLog(kApp, {.folder = dir.path, .level = LogLevel::Info, .quiet = true}));
  ::testing::internal::CaptureStderr();
  spdlog::debug("debug line");
  spdlog::info("info line");
  spdlog::warn("warn line");
  const std::string terminal = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(terminal, HasSubstr("warn line"));
  EXPECT_THAT(terminal, Not(HasSubstr("info line")));
  const std::string file = LogFile();
  EXPECT_THAT(file, HasSubstr("[info] info line"));
  EXPECT_THAT(file, HasSubstr("[warning] warn line"));
  EXPECT_THAT(file, Not(HasSubstr("debug line")));
}

TEST_F(LogTest, EachStartReplacesTheFile) {
  ASSERT_TRUE(InitLog(kApp, {.folder = dir.path}));
  spdlog::info("first run");
  ASSERT_TRUE(InitLog(kApp, {.folder = dir.path, .level = LogLevel::Debug}));
  spdlog::debug("second run");
  EXPECT_THAT(LogFile(), Not(HasSubstr("first run")));
  EXPECT_THAT(LogFile(), HasSubstr("second run"));
}

TEST_F(LogTest, UnopenableFileFallsBackToTheTerminalWithAWarning) {
  std::filesystem::create_directory(dir.path / LogFileName(kApp));  // a folder where the file should go
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(InitLog(kApp, {.folder = dir.path}));
  spdlog::info("still logging");
  const std::string terminal = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(terminal, HasSubstr((dir.path / LogFileName(kApp)).string()));
  EXPECT_THAT(terminal, HasSubstr("still logging"));
}

TEST_F(LogTest, AddedSinkGetsDetailTheFileDoesNotKeep) {
  ASSERT_TRUE(InitLog(kApp, {.folder = dir.path, .level = LogLevel::Info, .quiet = true}));
  std::ostringstream trace;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(trace);
  sink->set_level(spdlog::level::trace);
  sink->set_pattern("%v");
  AddLogSink(sink);
  ::testing::internal::CaptureStderr();
  spdlog::trace("fine detail");
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), Not(HasSubstr("fine detail")));
  EXPECT_EQ(trace.str(), "fine detail\n");
  EXPECT_THAT(LogFile(), Not(HasSubstr("fine detail")));
}

// Lines a worker makes while it holds them reach no sink from its thread; the main
// thread logs them later in their order, and other threads log as usual meanwhile.
TEST_F(LogTest, HeldLinesOfAWorkerAreLoggedWhenReleasedInTheirOrder) {
  ASSERT_TRUE(InitLog(kApp, {.folder = dir.path, .level = LogLevel::Info, .quiet = true}));
  std::ostringstream seen;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(seen);
  sink->set_pattern("%l %v");
  sink->set_level(spdlog::level::info);
  AddLogSink(sink);
  HeldLogLines held;
  std::thread([&] {
    const HoldLogLines hold(held);
    spdlog::info("model {} meshed", 1);
    spdlog::debug("below the log's level");
    spdlog::warn("cache not written");
  }).join();
  spdlog::info("main thread");
  EXPECT_EQ(seen.str(), "info main thread\n");
  ASSERT_EQ(held.lines.size(), 2u);
  held.Release();
  EXPECT_EQ(seen.str(), "info main thread\ninfo model 1 meshed\nwarning cache not written\n");
  EXPECT_TRUE(held.lines.empty());
  spdlog::info("after the hold");  // the worker's hold ended with it
  EXPECT_THAT(LogFile(), HasSubstr("after the hold"));
}

// A link or a FIFO in the log file's place is left alone: the link's target is not
// overwritten, the FIFO does not hang the start, and the log goes to the terminal.
TEST_F(LogTest, ALinkOrAFifoInTheLogFilesPlaceIsRefused) {
  const std::filesystem::path log = dir.path / LogFileName(kApp);
  const std::filesystem::path target = dir.path / "precious.txt";
  std::ofstream(target) << "keep me";
  std::filesystem::create_symlink(target, log);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(InitLog(kApp, {.folder = dir.path}));
  spdlog::info("after the link");
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("symbolic link"));
  EXPECT_EQ(ReadFile(target), "keep me");

  std::filesystem::remove(log);
  ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(InitLog(kApp, {.folder = dir.path}));  // returns at once, with no reader on the FIFO
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("not a regular file"));
}

// Text from files reaches the log: a newline or a terminal escape in it must not forge a
// line or drive the terminal.
TEST_F(LogTest, ControlCharactersInMessagesAreEscaped) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a\nb", "a\\nb"},
      {"\r\t", "\\r\\t"},
      {"\x1b[2J", "\\x1b[2J"},
      {std::string_view("nul\0!", 5), "nul\\x00!"},
      {"\x7f", "\\x7f"},
      {"\xc2\x9b"
       "31m",
       "\\u009b31m"},
      {"caf\xc3\xa9 \\n", "caf\xc3\xa9 \\n"},  // UTF-8 and a typed backslash stay
  };
  for (const auto& [raw, escaped] : cases) EXPECT_EQ(EscapeControlCharacters(raw), escaped) << raw;

  ASSERT_TRUE(InitLog(kApp, {.folder = dir.path, .quiet = true}));
  spdlog::info("name: {}", "x\n2026-01-01 00:00:00.000 [error] forged");
  EXPECT_THAT(LogFile(), HasSubstr("[info] name: x\\n2026-01-01"));
  EXPECT_THAT(LogFile(), Not(HasSubstr("\n2026-01-01")));
}

// A log file that stops taking lines (here: past the process's file size limit, as on a
// full disk) is said once on stderr, not once per line and not never.
TEST_F(LogTest, AFileThatCannotTakeMoreLinesIsSaidOnceOnTheTerminal) {
  ASSERT_TRUE(InitLog(kApp, {.folder = dir.path, .quiet = true}));
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 200; ++i) spdlog::info("line {} of a long log", i);
  const std::string terminal = ::testing::internal::GetCapturedStderr();
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previousHandler);
  std::size_t said = 0;
  for (std::size_t at = terminal.find("cannot be written"); at != std::string::npos;
       at = terminal.find("cannot be written", at + 1))
    ++said;
  EXPECT_EQ(said, 1u) << terminal;
  EXPECT_THAT(terminal, HasSubstr("logtest: the log file '" + (dir.path / "logtest.log").string()));
}

TEST(LogLevels, ParseAcceptsTheSixNamesInAnyCase) {
  const std::pair<const char*, LogLevel> good[] = {{"trace", LogLevel::Trace}, {"DEBUG", LogLevel::Debug},
                                                   {"Info", LogLevel::Info},   {"warn", LogLevel::Warn},
                                                   {"error", LogLevel::Error}, {"off", LogLevel::Off}};
  for (const auto& [name, level] : good) {
    const ParsedLogLevel parsed = ParseLogLevel(name);
    EXPECT_TRUE(parsed.Ok()) << name;
    EXPECT_EQ(parsed.level, level) << name;
  }
  for (const char* bad : {"", "warning", "verbose", "info "}) {
    const ParsedLogLevel parsed = ParseLogLevel(bad);
    EXPECT_FALSE(parsed.Ok()) << bad;
    EXPECT_THAT(parsed.error, HasSubstr("trace, debug, info, warn, error or off"));
  }
}

}  // namespace
}  // namespace engine
