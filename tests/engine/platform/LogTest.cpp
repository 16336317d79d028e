#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "TestSupport.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// InitLog replaces the process's default logger; put the test runner's back afterwards.
class LogTest : public ::testing::Test {
 protected:
  void TearDown() override { spdlog::set_default_logger(previous); }
  std::string LogFile() const { return ReadFile(dir.path / kLogFileName).value_or("<no file>"); }

  std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
  test::TempFolder dir;
};

TEST_F(LogTest, FileKeepsItsLevelWhileQuietTerminalShowsOnlyWarnings) {
  ASSERT_TRUE(InitLog({.folder = dir.path, .level = LogLevel::Info, .quiet = true}));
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
  ASSERT_TRUE(InitLog({.folder = dir.path}));
  spdlog::info("first run");
  ASSERT_TRUE(InitLog({.folder = dir.path, .level = LogLevel::Debug}));
  spdlog::debug("second run");
  EXPECT_THAT(LogFile(), Not(HasSubstr("first run")));
  EXPECT_THAT(LogFile(), HasSubstr("second run"));
}

TEST_F(LogTest, UnopenableFileFallsBackToTheTerminalWithAWarning) {
  std::filesystem::create_directory(dir.path / kLogFileName);  // a folder where the file should go
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(InitLog({.folder = dir.path}));
  spdlog::info("still logging");
  const std::string terminal = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(terminal, HasSubstr((dir.path / kLogFileName).string()));
  EXPECT_THAT(terminal, HasSubstr("still logging"));
}

TEST_F(LogTest, AddedSinkGetsDetailTheFileDoesNotKeep) {
  ASSERT_TRUE(InitLog({.folder = dir.path, .level = LogLevel::Info, .quiet = true}));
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
