/*
 * Converts between wall-clock time, 100 ns ticks counted from year 1, and text. A clock built with
 * a start tick adds the seconds its callback reports; a default one asks the system on every call.
 * Parse reads back what Format writes for years up to 9999, less the fraction of a second that
 * Format drops.
 */
#include "engine/platform/LocalClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/runtime/ParseNumber.h"

namespace engine {
namespace {

namespace chrono = std::chrono;

// 1 January 1970 is day 719162 counted from 1 January of year 1.
constexpr std::int64_t kUnixEpochDay = 719162;

std::int64_t DaysFromYearOne(const chrono::year_month_day& date) {
  return chrono::sys_days(date).time_since_epoch().count() + kUnixEpochDay;
}

}  // namespace

LocalClock::LocalClock(std::int64_t startTicks, std::function<double()> secondsSinceStart)
    : start(startTicks), elapsed(std::move(secondsSinceStart)) {}

std::int64_t LocalClock::NowTicks() const {
  if (!start) return SystemNowTicks();
  const double seconds = elapsed ? elapsed() : 0.0;
  // Rounded, not truncated, since a binary fraction can land just under a whole tick; 0.5 s adds
  // 5,000,000.
  return *start + static_cast<std::int64_t>(std::llround(seconds * kTicksPerSecond));
}

std::int64_t LocalClock::SystemNowTicks() {
  const auto now = std::chrono::system_clock::now();
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch());
  // Serves only to look up the zone offset in force now; the time itself comes from the
  // microseconds, ten ticks each. One hour east of UTC adds 36,000,000,000 ticks.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  return kUnixEpochTicks + sinceEpoch.count() * 10 +
         static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

std::string LocalClock::Format(std::int64_t ticks) {
  // A negative count would make the remainder below negative, so it shows as 0001-01-01 00:00:00.
  if (ticks < 0) ticks = 0;
  const std::int64_t totalSeconds = ticks / kTicksPerSecond;
  const std::int64_t days = totalSeconds / 86400;
  const std::int64_t secondOfDay = totalSeconds % 86400;
  const chrono::year_month_day date{chrono::sys_days(chrono::days(days - kUnixEpochDay))};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                static_cast<int>(secondOfDay % 60));
  return text;
}

std::optional<std::int64_t> LocalClock::Parse(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
      text[13] != ':' || text[16] != ':')
    return std::nullopt;
  const auto field = [&](std::size_t at, std::size_t length) -> std::optional<int> {
    // Digits are checked first, so a sign or space never reaches ParseNumber.
    for (std::size_t i = at; i < at + length; ++i)
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
    int value = 0;
    if (!ParseNumber(text.substr(at, length), value)) return std::nullopt;
    return value;
  };
  const auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
  const auto hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  const chrono::year_month_day date{chrono::year(*year), chrono::month(static_cast<unsigned>(*month)),
                                    chrono::day(static_cast<unsigned>(*day))};
  // Year 0 passes the digit check but lies before tick 0; ok() refuses days such as 30 February. A
  // leap second (:60) is refused too.
  if (*year < 1 || !date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  const std::int64_t days = DaysFromYearOne(date);
  // 1970-01-01T00:00:01 gives (719162 * 86400 + 1) * 10,000,000 = 621,355,968,010,000,000.
  return (days * 86400 + *hour * 3600 + *minute * 60 + *second) * kTicksPerSecond;
}

}  // namespace engine
