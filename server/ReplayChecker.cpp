/*
 * Plays an uploaded replay in a separate process under resource limits and turns its one line of
 * JSON into a verdict. Verify waits for one of a fixed number of slots, then Play writes the
 * replay to a scratch folder, forks the player, reads its output through a pipe and reaps it. How
 * the process ended is judged first, and only a normal exit passes its output on to ReadAnswer.
 * The base64 functions at the end stand apart and share no state with the checker.
 */
#include "server/ReplayChecker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer by a macro and Clang through __has_feature; both end in this one
// name, which picks the kind of memory limit in Play.
#define FH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FH_ADDRESS_SANITIZER 1
#endif
#endif

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// The most of the player's output read: its answer is one short line.
constexpr std::size_t kMaxOutput = 64 * 1024;

// A folder of its own for one replay, removed with this.
class Scratch {
 public:
  // mkdtemp writes the folder's real name over the X's in pattern. On failure path stays empty,
  // which Play must check before using it.
  Scratch() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "fernhollow-replay-XXXXXX").string();
    if (!ec && ::mkdtemp(pattern.data())) path = pattern;
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  ~Scratch() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  // A copy would remove the folder while the other object still uses it.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::filesystem::path path;
};

// Owns one descriptor. Close resets it to -1, so the destructor does not close the same number
// again after another thread may have been given it.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  [[nodiscard]] int Get() const { return fd_; }

 private:
  int fd_;
};

// Serves the outcomes other than kPlayed, so the summary keeps its defaults.
ReplayVerdict Verdict(ReplayVerdict::Outcome outcome, std::string error) {
  ReplayVerdict v;
  v.outcome = outcome;
  v.error = std::move(error);
  return v;
}

// Sets the soft and the hard limit alike, so the player cannot raise its own limit without
// privilege.
void Limit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  ::setrlimit(resource, &limit);
}

}  // namespace

ReplayChecker::ReplayChecker(ReplayCheckerOptions options) : options_(std::move(options)) {
  // With no slot at all the wait in Verify could never succeed, and each call would end as kBusy.
  if (options_.atOnce < 1) options_.atOnce = 1;
}

ReplayVerdict ReplayChecker::Verify(std::string_view replay) {
  {
    // The lock covers only the counter and is released while the replay plays, so up to atOnce
    // calls run side by side. A call that gives up waiting has not counted itself and leaves
    // running_ alone.
    std::unique_lock lock(mutex_);
    if (!freed_.wait_for(lock, options_.waitForSlot, [&] { return running_ < options_.atOnce; }))
      return Verdict(ReplayVerdict::Outcome::kBusy, "every replay player is busy");
    ++running_;
  }
  ReplayVerdict verdict = Play(replay);
  {
    std::lock_guard lock(mutex_);
    --running_;
  }
  // One slot came free, so one waiter is enough to wake; the lock is already released, so it can
  // go straight on.
  freed_.notify_one();
  return verdict;
}

// Scratch is declared first and thus destroyed last, after the player has been waited for.
// Failures on the service's side give kUnavailable, so they are not held against the replay.
ReplayVerdict ReplayChecker::Play(std::string_view replay) {
  Scratch scratch;
  if (scratch.path.empty()) return Verdict(ReplayVerdict::Outcome::kUnavailable, "no scratch folder");
  const std::string file = (scratch.path / "run.replay").string();
  {
    std::ofstream out(file, std::ios::binary);
    out.write(replay.data(), static_cast<std::streamsize>(replay.size()));
    // Flushing here shows a file that did not open or a full disk, before a shortened replay could
    // be judged damaged. The block's end closes the file ahead of the fork.
    if (!out.flush()) return Verdict(ReplayVerdict::Outcome::kUnavailable, "the replay cannot be written");
  }

  // Everything the child needs is made before the fork: after it, in a threaded process,
  // the child calls only system calls until exec.
  const std::string program = options_.program.string();
  const std::string content = options_.content.string();
  std::vector<std::string> args = {program, "--verify-replay", file};
  if (!content.empty()) args.insert(args.end(), {"--content", content});
  // argv points into the strings of args, so args must be complete by now and stay unchanged until
  // exec.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // This list replaces the service's environment, so apart from the sanitizer options below
  // nothing set for the service reaches the player. Its home and temporary files fall in the
  // scratch folder and go with it.
  std::vector<std::string> env = {"TMPDIR=" + scratch.path.string(), "HOME=" + scratch.path.string(),
                                  "LANG=C"};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
#ifdef FH_ADDRESS_SANITIZER
  // A sanitized player reserves terabytes of address space for its shadow, so its memory
  // is bounded by the sanitizer's own limit on what it holds instead.
  const bool limitAddressSpace = false;
  if (options_.memoryBytes > 0) {
    // The shift turns bytes into mebibytes: 536870912 gives 512. Options already present are kept,
    // with the limit joined on after a colon.
    const std::string limit = "hard_rss_limit_mb=" + std::to_string(options_.memoryBytes >> 20);
    auto asan = std::find_if(env.begin(), env.end(),
                             [](const std::string& e) { return e.starts_with("ASAN_OPTIONS="); });
    if (asan == env.end())
      env.push_back("ASAN_OPTIONS=" + limit);
    else
      *asan += ":" + limit;
  }
#else
  const bool limitAddressSpace = options_.memoryBytes > 0;
#endif
  // Taken only after the last change to env, since appending to a string may move its text.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string folder = scratch.path.string();

  int pipeFds[2];
  // Close-on-exec keeps these descriptors out of programs that other threads start meanwhile; a
  // stray write end would hold back the end of output. The copies dup2 makes in the child do not
  // carry the flag and stay open.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return Verdict(ReplayVerdict::Outcome::kUnavailable, "no pipe");
  Fd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) return Verdict(ReplayVerdict::Outcome::kUnavailable, "no /dev/null");
  Fd nullFd(devNull);

  const pid_t pid = ::fork();
  if (pid < 0) return Verdict(ReplayVerdict::Outcome::kUnavailable, "cannot start the replay player");
  // The child leads a process group of its own, so that one kill of -pid also reaches processes it
  // starts.
  if (pid == 0) {
    ::setpgid(0, 0);
    // Blocked signals and an ignored SIGPIPE would both outlast exec, so the player is given the
    // defaults whatever the service has set.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(nullFd.Get(), 0);
    ::dup2(writeEnd.Get(), 1);
    ::dup2(nullFd.Get(), 2);
    ::close_range(3, ~0u, 0);
    // Status 127 stands for a player that never started, here as after a failed execve, and is
    // read back as kUnavailable.
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    Limit(RLIMIT_CORE, 0);
    // Running past the processor time or the file size raises a signal that by default ends the
    // player, which the parent reports as kOverLimits.
    Limit(RLIMIT_CPU, static_cast<rlim_t>(options_.cpuSeconds));
    if (options_.fileBytes > 0) Limit(RLIMIT_FSIZE, static_cast<rlim_t>(options_.fileBytes));
    if (limitAddressSpace) Limit(RLIMIT_AS, static_cast<rlim_t>(options_.memoryBytes));
    Limit(RLIMIT_NOFILE, 256);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // While the parent held its own write end, read would never report the end of the output.
  writeEnd.Close();

  // Reads the answer until the player closes its output or the deadline passes.
  const auto deadline = Clock::now() + options_.wallTimeout;
  std::string output;
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{readEnd.Get(), POLLIN, 0};
    // Waiting at most a second keeps the value within int however long the timeout is; the loop
    // then works out the time left anew.
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    std::array<char, 4096> chunk;
    const ssize_t n = ::read(readEnd.Get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Past the cap the bytes are still read but dropped, so a talkative player does not block on a
    // full pipe.
    if (output.size() < kMaxOutput) output.append(chunk.data(), static_cast<std::size_t>(n));
  }
  int status = 0;
  // The process is killed by its own number as well, in case it has not yet made its group.
  if (timedOut) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
  }
  for (;;) {
    // After a kill the wait may block, as the end is certain. Otherwise it only looks, every 5 ms,
    // so the deadline still holds for a player that closed its output early.
    const pid_t done = ::waitpid(pid, &status, timedOut ? 0 : WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (done != 0) continue;
    if (Clock::now() >= deadline) {
      // It closed its output but runs on.
      timedOut = true;
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ::kill(-pid, SIGKILL);  // anything the player left behind in its group
  // Asked before the signal check, which would otherwise report the checker's own SIGKILL as the
  // cause.
  if (timedOut) return Verdict(ReplayVerdict::Outcome::kOverLimits, "the replay player ran past its time");
  if (WIFSIGNALED(status))
    return Verdict(ReplayVerdict::Outcome::kOverLimits,
                   "the replay player was stopped by signal " + std::to_string(WTERMSIG(status)));
  if (!WIFEXITED(status))
    return Verdict(ReplayVerdict::Outcome::kOverLimits, "the replay player did not exit");
  if (WEXITSTATUS(status) == 127)
    return Verdict(ReplayVerdict::Outcome::kUnavailable, "cannot run " + program);
  return ReadAnswer(output, WEXITSTATUS(status));
}

// Only the first line counts; without a line break the whole output is taken. An answer is
// accepted only when its ok value and the exit status agree.
ReplayVerdict ReplayChecker::ReadAnswer(std::string_view output, int exitCode) {
  const auto end = output.find('\n');
  // With exceptions switched off, text that is not JSON gives a discarded value, which fails the
  // is_object test. The contains test must come before line["ok"], as reading a missing key of a
  // const object is undefined.
  const auto line = nlohmann::json::parse(output.substr(0, end), nullptr, false);
  if (!line.is_object() || !line.contains("ok") || !line["ok"].is_boolean())
    return Verdict(ReplayVerdict::Outcome::kOverLimits, "the replay player gave no answer");
  if (!line["ok"].get<bool>()) {
    const std::string reason = line.value("reason", std::string());
    const std::string error = line.value("error", std::string());
    // A refusal with status 1 and reason "other build" gives kOtherBuild, and with another reason
    // kDamaged; the same refusal with status 0 counts as no proper answer.
    if (exitCode == 0) return Verdict(ReplayVerdict::Outcome::kOverLimits, "a refusal with exit status 0");
    if (reason == "other build" || reason == "other content")
      return Verdict(ReplayVerdict::Outcome::kOtherBuild, error);
    return Verdict(ReplayVerdict::Outcome::kDamaged, error);
  }
  if (exitCode != 0)
    return Verdict(ReplayVerdict::Outcome::kOverLimits, "a verdict with a failing exit status");
  // Takes whole numbers from 0 up: 7 passes, while 7.0, -1 and "7" count as absent.
  const auto whole = [&](const char* name) -> std::optional<std::int64_t> {
    const auto it = line.find(name);
    if (it == line.end() || !it->is_number_integer()) return std::nullopt;
    const auto v = it->get<std::int64_t>();
    if (v < 0) return std::nullopt;
    return v;
  };
  // These three are required. Width and frames fall back to 0, and the remaining fields keep their
  // defaults when absent or of the wrong type.
  const auto score = whole("score"), area = whole("area"), hits = whole("hits");
  if (!score || !area || !hits)
    return Verdict(ReplayVerdict::Outcome::kOverLimits, "a verdict without its values");
  ReplayVerdict v;
  v.outcome = ReplayVerdict::Outcome::kPlayed;
  ReplaySummary& s = v.summary;
  s.score = *score;
  s.area = *area;
  s.hits = *hits;
  s.width = whole("width").value_or(0);
  s.frames = whole("frames").value_or(0);
  if (line.contains("seconds") && line["seconds"].is_number()) s.seconds = line["seconds"].get<double>();
  if (line.contains("world") && line["world"].is_string()) s.world = line["world"].get<std::string>();
  if (line.contains("bot") && line["bot"].is_boolean()) s.bot = line["bot"].get<bool>();
  if (line.contains("build") && line["build"].is_string()) s.build = line["build"].get<std::string>();
  if (line.contains("content") && line["content"].is_string()) s.content = line["content"].get<std::string>();
  return v;
}

namespace {
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

// Strict: the length must be a multiple of four, and line breaks or spaces are refused. Empty text
// decodes to an empty string.
std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int s[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + static_cast<std::size_t>(k)];
      // Padding counts only in the last two places of the last group. Elsewhere '=' goes to
      // Sextet, which has no value for it, and the text is refused.
      if (c == '=' && last && k >= 2) {
        s[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return std::nullopt;  // a character after padding
      s[k] = Sextet(c);
      if (s[k] < 0) return std::nullopt;
    }
    // Four values of 6 bits make 24 bits, or three bytes. "TWE=" gives 19, 22, 4 and 0, so n is
    // 0x4D6100; one pad drops the last byte and leaves "Ma".
    const std::uint32_t n = (std::uint32_t(s[0]) << 18) | (std::uint32_t(s[1]) << 12) |
                            (std::uint32_t(s[2]) << 6) | std::uint32_t(s[3]);
    out += static_cast<char>(n >> 16);
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xff);
    if (pad < 1) out += static_cast<char>(n & 0xff);
  }
  return out;
}

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    // Going through unsigned char matters for bytes from 0x80 up: a negative char would be widened
    // with set high bits and spoil the bytes beside it.
    std::uint32_t v = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
    if (n > 1) v |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (n > 2) v |= std::uint32_t(static_cast<unsigned char>(bytes[i + 2]));
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    // For "Ma" n is 2, so the third character still carries bits of the second byte and only the
    // fourth is padding: "TWE=".
    out += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    out += n > 2 ? kAlphabet[v & 63] : '=';
  }
  return out;
}

}  // namespace server
