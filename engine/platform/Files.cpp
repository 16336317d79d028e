#include "engine/platform/Files.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

// FIXME: POSIX only (open/fsync/rename); a Windows build needs FlushFileBuffers and
// MoveFileEx(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) here.

namespace engine {
namespace {

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// Closes the descriptor it holds when it goes out of scope, so every early return is clean.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  [[nodiscard]] int Get() const noexcept { return fd; }
  // Closes now and reports the result: a delayed write error can surface only here.
  int Close() noexcept {
    const int result = ::close(fd);
    fd = -1;
    return result;
  }

 private:
  int fd = -1;
};

// Writes everything, riding out short writes and interrupted calls. Returns 0 or an errno.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  // O_NONBLOCK so that a FIFO in the way cannot hang the game at open; it is refused below.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  auto fail = [&path](std::string_view step, int err) {
    spdlog::error("Could not write '{}': {}: {}; the previous file is unchanged", path.string(), step,
                  ErrnoText(err));
    return false;
  };
  if (!path.has_filename()) return fail("the path names no file", EINVAL);

  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  // The temporary lives in the same folder because rename is atomic only within one file
  // system; the leading dot keeps it out of casual listings should a crash strand it.
  std::string temp = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  FileDescriptor file(::mkostemp(temp.data(), O_CLOEXEC));
  if (file.Get() < 0) return fail("cannot create a temporary file in its folder", errno);

  auto failAndRemoveTemp = [&](std::string_view step, int err) {
    ::unlink(temp.c_str());
    return fail(step, err);
  };
  // mkostemp makes the file private (0600); a replaced file keeps its own permissions.
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  if (::fchmod(file.Get(), mode) != 0) return failAndRemoveTemp("cannot set permissions", errno);
  if (const int err = WriteAll(file.Get(), bytes); err != 0) return failAndRemoveTemp("write failed", err);
  if (::fsync(file.Get()) != 0) return failAndRemoveTemp("flush to disk failed", errno);
  if (file.Close() != 0) return failAndRemoveTemp("close failed", errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return failAndRemoveTemp("cannot replace the file", errno);

  // The rename is durable only once the folder entry is on the disk. The new content is
  // already in place whatever happens here, so a failure is only a warning.
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0 || ::fsync(dir.Get()) != 0) {
    spdlog::warn("Wrote '{}' but could not flush its folder: {}; a power cut now could lose it",
                 path.string(), ErrnoText(errno));
  }
  return true;
}

bool EnsureDirectory(const std::filesystem::path& path) {
  if (path.empty()) return false;
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
  // Judged by the outcome, not by the call: another process may have made it meanwhile.
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace engine
