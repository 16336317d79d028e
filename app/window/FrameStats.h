#pragma once
// Where a windowed frame's time goes: the main thread's CPU time in the game's own work
// (everything in the frame but drawing) and in handing the picture to GL, and the wall
// time of presenting it (where a software driver finishes drawing on its own threads)
// and of whole frames. Logged at the end with --frame-stats.

#include <chrono>
#include <cstdint>

namespace engine {
struct RenderStats;
}

namespace app {

struct FrameStats {
  using Duration = std::chrono::nanoseconds;
  Duration logic{};
  Duration render{};
  Duration present{};
  Duration wall{};
  std::int64_t frames = 0;

  // CPU time this thread has used: waits, and other threads' work, do not count.
  static Duration ThreadCpu() noexcept;

  void Log(const engine::RenderStats& last) const;
};

}  // namespace app
