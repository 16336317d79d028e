#pragma once
// How the service clients reach a fernhollow-server: one request in the interface's own
// terms (method, path, query, JSON body, bearer token) and one answer. Two transports
// carry it: EmbeddedTransport hands it to the service code running in this process,
// HttpTransport sends it over HTTP. Either way the answer is handed to the main thread
// through the hand-over queue, never inside Send, so the clients have one code path.

#include <chrono>
#include <functional>
#include <string>

namespace app {

struct ServiceRequest {
  std::string method;  // "GET", "POST", "PATCH"
  std::string path;    // "/v1/players/me"
  std::string query;   // "limit=10", already encoded; empty for none
  std::string body;    // JSON, empty for none
  std::string token;   // the player's bearer token, empty for none
  std::string ifNoneMatch;
  // Unanswered by then, the request is given up (status 0); max(): the transport's limits.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

struct ServiceAnswer {
  int status = 0;  // 0: no answer at all (no connection, time-out, too large); see failure
  std::string body;
  std::string etag;
  int retryAfterSeconds = 0;  // from Retry-After, 0 when absent
  std::string failure;        // why there is no answer, for the log; never holds the token
};

class ServiceTransport {
 public:
  using Answered = std::function<void(ServiceAnswer)>;
  virtual ~ServiceTransport() = default;
  // answered runs on the main thread when the hand-over queue drains.
  virtual void Send(ServiceRequest request, Answered answered) = 0;
  // Blocks until every request sent so far has its answer in the queue, or limit has
  // passed; false then. For scripted runs, which run faster than real time.
  virtual bool WaitUntilAnswered(std::chrono::milliseconds limit) = 0;
  // A short name for the log: "embedded" or the server's address.
  [[nodiscard]] virtual std::string Describe() const = 0;
  // The request finished last found nobody there: no connection, or no answer in time.
  [[nodiscard]] virtual bool Unreachable() const { return false; }
};

}  // namespace app
