/*
 * Cuts a Unix time down to its UTC day and prints it as zero-padded text.
 */
#include "server/EventDays.h"

#include <chrono>
#include <cstdio>

namespace server {

std::string DayOf(std::int64_t secondsSince1970) {
  using namespace std::chrono;
  // Floor, unlike truncation, puts -1 on 1969-12-31.
  const year_month_day date{floor<days>(sys_seconds{seconds{secondsSince1970}})};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

}  // namespace server
