/*
 * Reads the system clock once and splits it into whole seconds and leftover ticks, so the zone
 * offset and the result describe the same moment.
 */
#include "engine/platform/LocalTime.h"

#include <chrono>
#include <ctime>

namespace engine {

std::int64_t LocalDateTimeTicks() noexcept {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
  const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(now - seconds).count() / 100;
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm local{};
  // If the zone lookup fails, the result is in UTC.
  const long offset = localtime_r(&t, &local) ? local.tm_gmtoff : 0;
  return DateTimeTicksFromUnix(seconds.count(), rest, offset);
}

}  // namespace engine
