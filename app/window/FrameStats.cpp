/*
 * Reads the calling thread's CPU clock and turns times summed over many frames into averages for
 * one log line.
 */
#include "app/window/FrameStats.h"

#include <spdlog/spdlog.h>

#include <ctime>

#include "engine/render/Renderer.h"

namespace app {

FrameStats::Duration FrameStats::ThreadCpu() noexcept {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

void FrameStats::Log(const engine::RenderStats& last) const {
  // Without frames the averages below would divide by zero.
  if (frames == 0) return;
  const auto ms = [this](Duration d) {
    return std::chrono::duration<double, std::milli>(d).count() / frames;
  };
  // The rate comes from the average wall time: 20 ms a frame gives 50.0, and no wall time gives 0.
  spdlog::info(
      "Frame time over {} frames: game logic {:.3f} ms CPU, rendering {:.3f} ms CPU, present "
      "{:.3f} ms; {:.1f} frames per second; last frame {} cameras, {} draw calls, {} instances",
      frames, ms(logic), ms(render), ms(present), wall.count() > 0 ? 1000.0 / ms(wall) : 0.0, last.cameras,
      last.drawCalls, last.instances);
}

}  // namespace app
