#pragma once
// The wall clock in the form the game's files and names use: date-time ticks, 100 ns
// units since midnight of 1 January of year 1, in the player's local time zone.

#include <cstdint>

namespace engine {

// Now, in local date-time ticks.
[[nodiscard]] std::int64_t LocalDateTimeTicks() noexcept;

// Ticks of a count of seconds since the Unix epoch, shifted by the local zone's offset
// (seconds east of UTC) at that moment.
[[nodiscard]] constexpr std::int64_t DateTimeTicksFromUnix(std::int64_t unixSeconds,
                                                           std::int64_t subSecondTicks,
                                                           std::int64_t utcOffsetSeconds) noexcept {
  // Days from 1 January 0001 to 1 January 1970 in the proleptic Gregorian calendar.
  constexpr std::int64_t kEpochDays = 719162;
  constexpr std::int64_t kTicksPerSecond = 10'000'000;
  return (kEpochDays * 86400 + unixSeconds + utcOffsetSeconds) * kTicksPerSecond + subSecondTicks;
}

}  // namespace engine
