/*
 * Runs the file helpers against real files in temporary folders and then looks at what is left on
 * disk: bytes, permissions, folder entries and logged errors. Writes are expected to be all or
 * nothing, so the failing cases compare the folder before and after. Reads and opens are expected
 * to refuse links, FIFOs and folders where asked, without waiting on them. The size-limit test
 * changes settings of the whole process and has to put them back before it checks anything.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "TestSupport.h"
#include "engine/platform/Files.h"

namespace engine {
namespace {

using test::Entries;
using test::LogCapture;
using test::TempFolder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Sets up files without the function under test. The stream is a temporary, so the file is flushed
// and closed by the end of the statement.
void Put(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(Files, WriteThenReadKeepsExactBytesAndLeavesNoTemporary) {
  TempFolder dir;
  const auto file = dir.path / "save.bin";
  // The length is spelled out because the text holds a zero byte; without it the string would end
  // after "a". CR LF and bytes above 0x7F would show any text conversion.
  const std::string bytes("a\0b\r\n\xff\x80 end", 11);
  ASSERT_TRUE(WriteFileAtomically(file, bytes));
  EXPECT_EQ(ReadFile(file), bytes);

  // A shorter replacement must not keep the old tail.
  ASSERT_TRUE(WriteFileAtomically(file, "xy"));
  EXPECT_EQ(ReadFile(file), "xy");
  ASSERT_TRUE(WriteFileAtomically(file, ""));
  EXPECT_EQ(ReadFile(file), "");
  // The exact list of names, so a temporary left by any of the three writes would show up.
  EXPECT_THAT(Entries(dir.path), ElementsAre("save.bin"));
}

TEST(Files, ReplacedFileKeepsItsPermissions) {
  TempFolder dir;
  const auto file = dir.path / "settings.toml";
  Put(file, "old");
  // A mode that differs from the common default of 0644, so a replacement created with default
  // permissions is noticed.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomically(file, "new"));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(Files, ReadFileTellsMissingAndFoldersFromEmptyFiles) {
  TempFolder dir;
  // Missing and empty have to stay apart: no value here, an empty string for the empty file below.
  EXPECT_EQ(ReadFile(dir.path / "missing"), std::nullopt);
  EXPECT_EQ(ReadFile(dir.path), std::nullopt);
  Put(dir.path / "empty", "");
  EXPECT_EQ(ReadFile(dir.path / "empty"), "");
}

// Reads are capped and refuse what is not a plain file: a huge (sparse) file, a FIFO
// with no writer, and, when asked, a symbolic link; each says why, none blocks.
TEST(Files, ReadWholeFileRefusesWhatIsNotAPlainFileOfAFewMegabytes) {
  TempFolder dir;
  Put(dir.path / "small", "12345");
  std::filesystem::create_symlink(dir.path / "small", dir.path / "link");
  ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0644), 0);
  Put(dir.path / "huge", "");
  // 64 GiB. The number is widened before the shift because the result does not fit in a 32-bit
  // int.
  std::filesystem::resize_file(dir.path / "huge", std::uintmax_t{64} << 30);
  struct Case {
    const char* name;
    std::size_t cap;
    Links links;
    bool reads, tooLarge, missing;
    const char* problem;
  };
  // The cap is inclusive: five bytes fit a cap of 5 and are refused at 4. A missing file is
  // reported by its own flag, so callers can tell it from one that was refused.
  const Case cases[] = {
      {"small", 5, Links::Refuse, true, false, false, ""},
      {"small", 4, Links::Refuse, false, true, false, "more than the 4 bytes"},
      {"huge", kMaxFileBytes, Links::Follow, false, true, false, "more than"},
      {"link", 100, Links::Follow, true, false, false, ""},
      {"link", 100, Links::Refuse, false, false, false, "symbolic link"},
      {"fifo", 100, Links::Follow, false, false, false, "not a regular file"},
      {"missing", 100, Links::Follow, false, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " cap " + std::to_string(c.cap));
    const FileBytes read = ReadWholeFile(dir.path / c.name, c.cap, c.links);
    EXPECT_EQ(read.bytes.has_value(), c.reads);
    EXPECT_EQ(read.tooLarge, c.tooLarge);
    EXPECT_EQ(read.missing, c.missing);
    // An empty text is part of any string, so the rows with "" leave the message unchecked.
    EXPECT_THAT(read.problem, HasSubstr(c.problem));
  }
  EXPECT_EQ(ReadFile(dir.path / "huge"), std::nullopt);
}

TEST(Files, OpeningADataFileForWritingLeavesLinksFifosAndFoldersAlone) {
  TempFolder dir;
  Put(dir.path / "target", "keep");
  std::filesystem::create_symlink(dir.path / "target", dir.path / "link");
  ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0644), 0);
  std::filesystem::create_directory(dir.path / "folder");
  for (const char* name : {"link", "fifo", "folder"}) {
    // Both modes matter: truncating through the link would empty the target, and appending would
    // add to it. Opening a FIFO for writing normally waits for a reader, so the open must not
    // block either.
    for (const WriteMode mode : {WriteMode::Truncate, WriteMode::Append}) {
      SCOPED_TRACE(name);
      const OpenedFile opened = OpenDataFileForWriting(dir.path / name, mode);
      EXPECT_EQ(opened.fd, -1);
      EXPECT_FALSE(opened.problem.empty());
    }
  }
  EXPECT_EQ(ReadFile(dir.path / "target"), "keep");

  Put(dir.path / "log", "old lines");
  // The order counts. Append runs first and leaves "old lines+", which Truncate then has to clear
  // before its own "+" is written.
  for (const auto& [mode, expected] :
       {std::pair{WriteMode::Append, "old lines+"}, std::pair{WriteMode::Truncate, "+"}}) {
    const OpenedFile opened = OpenDataFileForWriting(dir.path / "log", mode);
    ASSERT_GE(opened.fd, 0) << opened.problem;
    // Returns 0 on success.
    EXPECT_EQ(WriteAllTo(opened.fd, "+"), 0);
    ::close(opened.fd);
    EXPECT_EQ(ReadFile(dir.path / "log"), expected);
  }
}

// Every way a write can fail must leave what was there, leave no temporary, and say once
// which file it was. These cases fail even for root, who ignores permissions.
TEST(Files, FailedWriteKeepsOldStateAndLogsOneError) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas capture nothing and get the folder
    // as an argument.
    void (*arrange)(const std::filesystem::path& dir);
    const char* target;
  };
  const Case cases[] = {
      {"target is a folder",
       [](const std::filesystem::path& dir) {
         std::filesystem::create_directory(dir / "save");
         Put(dir / "save" / "inside", "keep");
       },
       "save"},
      {"folder is missing", [](const std::filesystem::path&) {}, "nowhere/save"},
      {"folder is a file", [](const std::filesystem::path& dir) { Put(dir / "plain", "keep"); },
       "plain/save"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    c.arrange(dir.path);
    // Taken after the arrangement and before the write, so it holds just what the failed write
    // must leave behind.
    const auto before = Entries(dir.path);
    LogCapture log;
    EXPECT_FALSE(WriteFileAtomically(dir.path / c.target, "new content"));
    EXPECT_EQ(Entries(dir.path), before);
    const auto errors = log.Lines("error");
    ASSERT_EQ(errors.size(), 1u) << log.Text();
    EXPECT_THAT(errors[0], HasSubstr((dir.path / c.target).string()));
  }
}

TEST(Files, WriteCutShortByFileSizeLimitKeepsOldContent) {
  TempFolder dir;
  const auto file = dir.path / "save.bin";
  Put(file, "old");

  // A file size limit makes the kernel refuse the write part-way, as a full disk would.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
  // code can handle.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Eight bytes leave room for the start of the 4096, so the failure comes after some data may
  // already be written. Only the soft limit is lowered, which lets an unprivileged process raise
  // it again.
  small.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written;
  {
    LogCapture log;
    // The result is kept and checked later. The limit covers each file this process writes, so it
    // is lifted before any check can print or return early.
    written = WriteFileAtomically(file, std::string(4096, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(log.Lines("error").size(), 1u) << log.Text();
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_THAT(Entries(dir.path), ElementsAre("save.bin"));
}

TEST(Files, EnsureDirectoryMakesParentsAndRefusesAFileInTheWay) {
  TempFolder dir;
  EXPECT_TRUE(EnsureDirectory(dir.path / "a" / "b" / "c"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / "a" / "b" / "c"));
  EXPECT_TRUE(EnsureDirectory(dir.path / "a"));  // already there
  Put(dir.path / "file", "x");
  EXPECT_FALSE(EnsureDirectory(dir.path / "file"));
  // Here the file stands where a parent folder would have to be, so the path cannot be made.
  EXPECT_FALSE(EnsureDirectory(dir.path / "file" / "below"));
  EXPECT_FALSE(EnsureDirectory(""));
}

}  // namespace
}  // namespace engine
