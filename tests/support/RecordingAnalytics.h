#pragma once
// An analytics client for tests: every event logged, in order, as (name, key, value).

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "game/services/AnalyticsClient.h"

namespace test_support {

class RecordingAnalytics final : public game::AnalyticsClient {
 public:
  using Event = std::tuple<std::string, std::string, std::string>;

  void LogEvent(std::string_view name, std::string_view key, std::string_view value) override {
    events.emplace_back(name, key, value);
  }

  // Each event as one line, "name | key | value".
  [[nodiscard]] std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& [name, key, value] : events) lines.push_back(name + " | " + key + " | " + value);
    return lines;
  }

  std::vector<Event> events;
};

}  // namespace test_support
