#include "app/window/FramePacer.h"

#include <thread>

namespace app {

FramePacer::Clock::time_point FramePacer::NextDeadline(Clock::time_point previous, Clock::duration period,
                                                       Clock::time_point now) noexcept {
  const Clock::time_point next = previous + period;
  // A first frame, or one more than a period late (a hitch, a dragged window): start over.
  if (previous == Clock::time_point{} || now - next > period) return now + period;
  return next;
}

void FramePacer::WaitForNextFrame(int framesPerSecond) {
  if (framesPerSecond <= 0) {
    deadline = {};
    return;
  }
  const auto period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
  deadline = NextDeadline(deadline, period, Clock::now());
  std::this_thread::sleep_until(deadline);
}

}  // namespace app
