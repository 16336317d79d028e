/*
 * Keeps a map of services to bearer tokens in a small text file. Loading, storing and forgetting
 * all start by parsing the whole file into a map; the last two then change one entry and write the
 * whole map back through a temporary file. No tokens are cached between calls, so each call sees
 * what is on disk at that moment.
 */
#include "app/services/TokenFile.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/Files.h"

namespace app {

namespace {

constexpr std::size_t kMaxFileBytes = 64 * 1024;
constexpr std::size_t kLongestToken = 1024;

}  // namespace

bool TokenFile::IsUsableToken(std::string_view token) noexcept {
  if (token.empty() || token.size() > kLongestToken) return false;
  // Only '!' to '~' pass; bytes above 127 fail whether char is signed (negative, so below the
  // blank) or not.
  for (const char c : token)
    if (c <= ' ' || c > '~') return false;
  return true;
}

std::map<std::string, std::string> TokenFile::ReadAll() const {
  std::map<std::string, std::string> tokens;
  // O_NOFOLLOW makes open fail on a symbolic link, and O_NONBLOCK keeps it from waiting on a pipe
  // before fstat can refuse it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT)
      spdlog::warn("The token file '{}' cannot be read: {}", file.string(), std::strerror(errno));
    return tokens;
  }
  struct stat info {};
  std::string text;
  // Checked on the open descriptor, not the path, so the answers concern the very file read below.
  // Mode 0640 & 077 leaves 040 and is refused; 0600 leaves 0.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0 || static_cast<std::size_t>(info.st_size) > kMaxFileBytes) {
    spdlog::warn("The token file '{}' is not a private file of this user; it is ignored", file.string());
    ::close(fd);
    return tokens;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() + static_cast<std::size_t>(n) > kMaxFileBytes) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    // Both sides must be non-empty: "a<TAB>" has its tab at 1 and size 2, so 2 < 2 fails and the
    // line is skipped. A repeated service keeps its last line.
    if (tab != std::string::npos && tab > 0 && tab + 1 < line.size())
      tokens[line.substr(0, tab)] = line.substr(tab + 1);
    start = end + 1;
  }
  return tokens;
}

std::optional<std::string> TokenFile::Load(const std::string& service) const {
  auto tokens = ReadAll();
  const auto it = tokens.find(service);
  if (it == tokens.end()) return std::nullopt;
  if (!IsUsableToken(it->second)) {
    spdlog::warn("The token file '{}' holds an unusable token for a service; it is ignored", file.string());
    return std::nullopt;
  }
  return it->second;
}

bool TokenFile::Store(const std::string& service, const std::string& token) {
  // A service name with a line break or tab would corrupt the other lines.
  if (service.find_first_of("\t\r\n") != std::string::npos || !IsUsableToken(token)) return false;
  auto tokens = ReadAll();
  tokens[service] = token;
  return WriteAll(tokens);
}

bool TokenFile::Forget(const std::string& service) {
  auto tokens = ReadAll();
  // Nothing stored counts as success, without rewriting the file.
  if (tokens.erase(service) == 0) return true;
  return WriteAll(tokens);
}

bool TokenFile::WriteAll(const std::map<std::string, std::string>& tokens) {
  std::string text;
  for (const auto& [service, token] : tokens) text += service + "\t" + token + "\n";
  // The temporary file shares the target's folder because rename cannot cross file systems.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  // mkostemp creates the file with mode 0600: the token is never readable by others,
  // not even for a moment.
  std::string tempName = ".";
  tempName += file.filename().string();
  tempName += ".tmp-XXXXXX";
  std::string temp = (folder / tempName).string();
  // Fills in the X characters of temp in place, so rename and unlink below use the real name.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    spdlog::warn("The token file '{}' cannot be written: {}", file.string(), std::strerror(errno));
    return false;
  }
  // Synced before the rename, so that after a crash the final name does not stand for unwritten
  // data.
  const bool written = ::fchmod(fd, 0600) == 0 && engine::WriteAllTo(fd, text) == 0 && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  // rename replaces a link in the file's place, never what the link points to.
  if (!written || !closed || ::rename(temp.c_str(), file.c_str()) != 0) {
    spdlog::warn("The token file '{}' cannot be written: {}", file.string(), std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace app
