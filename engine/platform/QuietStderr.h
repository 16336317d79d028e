#pragma once
// Sends what libraries write to stderr to /dev/null while it lives. For start-up calls
// into drivers that, on a machine without the device, print pages of their own
// diagnostics before returning an error the game reports once in its own words. Only
// on the main thread before the game's other threads start: anything written to
// stderr meanwhile is lost.

#include <fcntl.h>
#include <unistd.h>

namespace engine {

class QuietStderr {
 public:
  QuietStderr() : saved(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved < 0) return;
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved;
};

}  // namespace engine
