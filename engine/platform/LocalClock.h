#pragma once
// The wall clock as the game's records keep it: local time in date-time ticks, 100 ns
// units since midnight at the start of 1 January of year 1 (proleptic Gregorian). The
// remote configuration stamps its fetches with it and measures its pauses against it.
//
// Two kinds: the system's clock (the machine's local time, its time-zone offset applied),
// and a fixed clock that starts at a given moment and moves only with the seconds it is
// told have passed (headless runs and tests, so that a seed and a script replay the same
// times). Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class LocalClock {
 public:
  static constexpr std::int64_t kTicksPerSecond = 10'000'000;
  static constexpr std::int64_t kTicksPerHour = 3600 * kTicksPerSecond;
  // Midnight at the start of 1 January 1970, in ticks.
  static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

  // The system's local time.
  LocalClock() = default;
  // Starts at startTicks and adds whatever secondsSinceStart reports (null: stands still).
  LocalClock(std::int64_t startTicks, std::function<double()> secondsSinceStart);

  [[nodiscard]] std::int64_t NowTicks() const;
  [[nodiscard]] bool IsFixed() const noexcept { return start.has_value(); }

  // The machine's local time now, in ticks.
  [[nodiscard]] static std::int64_t SystemNowTicks();
  // "YYYY-MM-DD HH:MM:SS" of a tick count (the date-time text of log lines).
  [[nodiscard]] static std::string Format(std::int64_t ticks);
  // Ticks of "YYYY-MM-DDTHH:MM:SS" (a space may stand for the T), years 1..9999; nothing
  // for any other text or a day the calendar lacks.
  [[nodiscard]] static std::optional<std::int64_t> Parse(std::string_view text);

 private:
  std::optional<std::int64_t> start;
  std::function<double()> elapsed;
};

}  // namespace engine
