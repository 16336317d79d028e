#pragma once
// Keeps a steady frame rate without vertical sync: each frame ends on a fixed grid of
// deadlines (1/60 s apart at 60), so frame times stay even instead of drifting with
// how long each frame took. A frame that overruns its deadline by more than a whole
// frame starts a new grid from now rather than rushing to catch up.

#include <chrono>

namespace app {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Sleeps until the next deadline for `framesPerSecond` (nothing for 0 or less).
  void WaitForNextFrame(int framesPerSecond);

  // The deadline after `previous` for a frame of `period`, given the time `now`: the
  // next one on the grid, or `now` + `period` when more than a period late.
  [[nodiscard]] static Clock::time_point NextDeadline(Clock::time_point previous, Clock::duration period,
                                                      Clock::time_point now) noexcept;

 private:
  Clock::time_point deadline{};
};

}  // namespace app
