#pragma once
// Analytics with a networked service: every event still goes to the local file
// (EmbeddedAnalyticsClient, analytics.jsonl), and is also appended to an outbox file in
// the data folder, from which batches are sent to POST /v1/events, with the signed-in
// player's token or, while nobody is signed in, without one. An event leaves the outbox
// only once the service has accepted its batch, so events survive a crash or a time
// offline. Each event carries an id of its own, made when it is queued and kept in its
// outbox line: a batch sent again (it was on its way when the game ended) is counted
// once, as the service drops the ids it already holds.
//
// Bounded: the outbox keeps at most maxEvents (the oldest go first when it is full); an
// event the service refuses is dropped alone and the rest of its batch sent again; a
// line of the file that is not an event is dropped when the file is read; a failed send
// waits before the next try, longer after each failure in a row.

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "app/services/ServiceTransport.h"
#include "game/services/AnalyticsClient.h"

namespace app {

class OutboxAnalyticsClient final : public game::AnalyticsClient {
 public:
  static constexpr const char* kFileName = "analytics-outbox.jsonl";
  struct Limits {
    std::size_t maxEvents = 5000;
    std::size_t batchEvents = 100;  // the service takes up to 500 a batch
    std::chrono::milliseconds interval{30000};
    std::chrono::milliseconds longestWait{300000};
  };
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // local: where events also go (not owned; may be null). token: the signed-in player's
  // bearer token, empty while nobody is signed in (events then go without one).
  OutboxAnalyticsClient(game::AnalyticsClient* local, ServiceTransport& transport,
                        std::filesystem::path outboxFile, std::function<std::string()> token, Limits limits,
                        Clock clock = std::chrono::steady_clock::now);

  void LogEvent(std::string_view name, std::string_view key, std::string_view value) override;
  // Main thread, once per frame: sends a batch when one is due and none is on its way.
  void Pump();

  [[nodiscard]] std::size_t Pending() const noexcept { return lines.size(); }

 private:
  void Load();
  void Rewrite();
  // Said once a run: the outbox file could not be written.
  void WriteFailed();
  void Sent(const ServiceAnswer& answer);
  // Drops the outbox line at `index` (counted from the oldest).
  void Drop(std::size_t index);

  game::AnalyticsClient* local;
  ServiceTransport& transport;
  std::filesystem::path file;
  std::function<std::string()> token;
  Limits limits;
  Clock clock;
  std::deque<std::string> lines;  // the outbox, oldest first, each one JSON event
  std::size_t inFlight = 0;       // events of the batch on its way (the first ones of lines)
  std::chrono::steady_clock::time_point nextSend{};
  std::chrono::milliseconds wait;
  bool writeFailureLogged = false;
};

}  // namespace app
