#pragma once
// The scene's clock. The frame loop advances it; components read it.
//
// Scaled time is game time: it stops while the time scale is 0 (the pause button),
// and with it fixed steps, scaled routines and tweens. Unscaled time always runs.

#include <cstdint>

namespace engine {

class Time {
 public:
  // Seconds since the last frame, scaled; inside FixedUpdate, the fixed step.
  [[nodiscard]] float DeltaTime() const noexcept { return inFixedStep ? fixedDeltaTime : deltaTime; }
  [[nodiscard]] float UnscaledDeltaTime() const noexcept { return unscaledDeltaTime; }
  [[nodiscard]] float TimeScale() const noexcept { return timeScale; }
  // Takes effect from the next frame on.
  void SetTimeScale(float scale) noexcept { timeScale = scale < 0 ? 0 : scale; }
  [[nodiscard]] float FixedDeltaTime() const noexcept { return fixedDeltaTime; }
  void SetFixedDeltaTime(float seconds) noexcept { fixedDeltaTime = seconds > 0 ? seconds : fixedDeltaTime; }
  // Longest frame the fixed steps catch up on; a longer stall is dropped, not replayed.
  [[nodiscard]] float MaximumDeltaTime() const noexcept { return maximumDeltaTime; }
  void SetMaximumDeltaTime(float seconds) noexcept { maximumDeltaTime = seconds; }
  // Scaled seconds since the scene started.
  [[nodiscard]] double Now() const noexcept { return now; }
  [[nodiscard]] double UnscaledNow() const noexcept { return unscaledNow; }
  // Frames run so far; the first frame is 1.
  [[nodiscard]] std::int64_t FrameCount() const noexcept { return frameCount; }

 private:
  friend class Scene;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 0.1f;
  double now = 0;
  double unscaledNow = 0;
  double fixedAccumulator = 0;
  std::int64_t frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace engine
