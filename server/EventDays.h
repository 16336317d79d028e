#pragma once
// Calendar days of analytics events, in UTC, as the operator's page groups them.

#include <cstdint>
#include <string>

namespace server {

// "YYYY-MM-DD" of a time in seconds since 1970.
std::string DayOf(std::int64_t secondsSince1970);

}  // namespace server
