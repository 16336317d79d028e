#include "engine/runtime/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace engine {
namespace {

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// Closes the descriptor when the read is over, whichever way it ends.
struct ClosesOnExit {
  int fd;
  ~ClosesOnExit() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FileBytes ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes, Links links) {
  FileBytes result;
  const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
  // O_NONBLOCK so that a FIFO in the way cannot hang the game at open; it is refused below.
  const ClosesOnExit file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | noFollow)};
  if (file.fd < 0) {
    result.missing = errno == ENOENT;
    result.problem = errno == ELOOP ? "it is a symbolic link" : ErrnoText(errno);
    return result;
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    result.problem = ErrnoText(errno);
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.problem = "it is not a regular file";
    return result;
  }
  auto tooLarge = [&] {
    result.tooLarge = true;
    result.problem = "it holds more than the " + std::to_string(maxBytes) + " bytes such a file may hold";
    return result;
  };
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLarge();

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      result.problem = ErrnoText(errno);
      return result;
    }
    if (got == 0) break;
    // The size may have grown since fstat (a file being written, a file in /proc).
    if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) return tooLarge();
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  result.bytes = std::move(bytes);
  return result;
}

}  // namespace engine
