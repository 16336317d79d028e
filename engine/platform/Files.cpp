#include "engine/platform/Files.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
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
  // Hands the descriptor over: it is no longer closed here.
  void Release() noexcept { fd = -1; }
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

std::optional<std::string> ReadFile(const std::filesystem::path& path) { return ReadWholeFile(path).bytes; }

OpenedFile OpenDataFileForWriting(const std::filesystem::path& path, WriteMode mode) {
  const int append = mode == WriteMode::Append ? O_APPEND : 0;
  // Not O_TRUNC: the file is emptied only once it is known to be a regular file.
  FileDescriptor file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | append, 0644));
  if (file.Get() < 0) {
    if (errno == ELOOP) return {.fd = -1, .problem = "it is a symbolic link"};
    if (errno == ENXIO) return {.fd = -1, .problem = "it is not a regular file"};  // a FIFO with no reader
    return {.fd = -1, .problem = ErrnoText(errno)};
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return {.fd = -1, .problem = ErrnoText(errno)};
  if (!S_ISREG(info.st_mode)) return {.fd = -1, .problem = "it is not a regular file"};
  if (mode == WriteMode::Truncate && ::ftruncate(file.Get(), 0) != 0)
    return {.fd = -1, .problem = ErrnoText(errno)};
  // Writes to a regular file never wait anyway, but the descriptor should say what it is.
  const int flags = ::fcntl(file.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);
  const int fd = file.Get();
  file.Release();
  return {.fd = fd, .problem = {}};
}

int WriteAllTo(int fd, std::string_view bytes) { return WriteAll(fd, bytes); }

int RemoveStaleTemporaries(const std::filesystem::path& folder) {
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // ".<file>.tmp-XXXXXX", as WriteFileAtomically names them.
    const std::size_t mark = name.rfind(".tmp-");
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || name.size() - mark != 11) continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
    std::error_code removeError;
    if (std::filesystem::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

namespace {
std::atomic<bool> writesDurable{true};
}  // namespace

void SetWritesDurable(bool durable) noexcept { writesDurable.store(durable, std::memory_order_relaxed); }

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
  const mode_t mode = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0644;
  if (::fchmod(file.Get(), mode) != 0) return failAndRemoveTemp("cannot set permissions", errno);
  if (const int err = WriteAll(file.Get(), bytes); err != 0) return failAndRemoveTemp("write failed", err);
  const bool durable = writesDurable.load(std::memory_order_relaxed);
  if (durable && ::fsync(file.Get()) != 0) return failAndRemoveTemp("flush to disk failed", errno);
  if (file.Close() != 0) return failAndRemoveTemp("close failed", errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return failAndRemoveTemp("cannot replace the file", errno);

  if (!durable) return true;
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
