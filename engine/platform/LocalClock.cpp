#include "engine/platform/LocalClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/runtime/ParseNumber.h"

namespace engine {
namespace {

// Days from 1 January of year 1 to the given date (proleptic Gregorian), after the
// well-known days-from-civil reckoning shifted to that epoch.
std::int64_t DaysFromYearOne(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t daysFrom1970 = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
  return daysFrom1970 + 719162;  // 1 January 1970 is day 719162 counted from year 1
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

LocalClock::LocalClock(std::int64_t startTicks, std::function<double()> secondsSinceStart)
    : start(startTicks), elapsed(std::move(secondsSinceStart)) {}

std::int64_t LocalClock::NowTicks() const {
  if (!start) return SystemNowTicks();
  const double seconds = elapsed ? elapsed() : 0.0;
  return *start + static_cast<std::int64_t>(std::llround(seconds * kTicksPerSecond));
}

std::int64_t LocalClock::SystemNowTicks() {
  const auto now = std::chrono::system_clock::now();
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch());
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  return kUnixEpochTicks + sinceEpoch.count() * 10 +
         static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

std::string LocalClock::Format(std::int64_t ticks) {
  if (ticks < 0) ticks = 0;
  const std::int64_t totalSeconds = ticks / kTicksPerSecond;
  std::int64_t days = totalSeconds / 86400;
  const std::int64_t secondOfDay = totalSeconds % 86400;
  int year = 1;
  // Whole 400-year cycles first (146097 days each), then year by year.
  year += static_cast<int>(days / 146097) * 400;
  days %= 146097;
  while (days >= (IsLeap(year) ? 366 : 365)) days -= IsLeap(year++) ? 366 : 365;
  int month = 1;
  while (days >= DaysInMonth(year, month)) days -= DaysInMonth(year, month++);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, static_cast<int>(days) + 1,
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
    for (std::size_t i = at; i < at + length; ++i)
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
    int value = 0;
    if (!ParseNumber(text.substr(at, length), value)) return std::nullopt;
    return value;
  };
  const auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
  const auto hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) || *hour > 23 ||
      *minute > 59 || *second > 59)
    return std::nullopt;
  const std::int64_t days =
      DaysFromYearOne(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
  return (days * 86400 + *hour * 3600 + *minute * 60 + *second) * kTicksPerSecond;
}

}  // namespace engine
