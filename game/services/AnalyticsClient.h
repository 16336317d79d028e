#pragma once
// Where usage reports go. The embedded client (EmbeddedAnalyticsClient) keeps them in a
// capped file in the data folder; a networked client can take its place later. The
// observer lets the trace record each event.

#include <string_view>

namespace game {

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  // One event: its name, one parameter key and its text value.
  virtual void LogEvent(std::string_view name, std::string_view key, std::string_view value) = 0;
};

}  // namespace game
