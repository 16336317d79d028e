#pragma once
// The service over the network: requests to a fernhollow-server's base URL, sent by a
// few worker threads with libcurl (up to Limits::parallelRequests side by side, so a
// slow answer does not hold up the requests behind it; each worker keeps its own
// connection), each answer handed to the main thread through the hand-over queue, in
// the order the answers come. Every way a request can go wrong ends in an answer with
// status 0 and a reason: no connection within the connect time, no whole answer within
// the request time or by the request's own deadline, an answer larger than the cap, a
// certificate that does not verify (TLS is always verified), a redirect (never
// followed). Nothing is retried here.
//
// Stopping (the destructor) aborts the requests in flight and drops those not yet sent;
// their callbacks never run.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/services/ServiceTransport.h"

namespace game {
class HandOverQueue;
}

namespace app {

class HttpTransport final : public ServiceTransport {
 public:
  struct Limits {
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds whole{10000};
    std::size_t answerBytes = 1024 * 1024;
    std::size_t queuedRequests = 256;  // more waiting than this fail at once
    int parallelRequests = 4;          // in flight at once, at least 1
  };

  // baseUrl: "http://host:port" or "https://host[:port]", optionally with a path prefix.
  HttpTransport(std::string baseUrl, game::HandOverQueue& queue, Limits limits);
  HttpTransport(std::string baseUrl, game::HandOverQueue& queue)
      : HttpTransport(std::move(baseUrl), queue, Limits{}) {}
  ~HttpTransport() override;
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  void Send(ServiceRequest request, Answered answered) override;
  bool WaitUntilAnswered(std::chrono::milliseconds limit) override;
  [[nodiscard]] std::string Describe() const override { return base; }
  [[nodiscard]] bool Unreachable() const override { return unreachable; }

  // Whether text is a URL this transport can use: http or https, a host, no user or
  // password in it (a secret in the address would end up in logs), no query or fragment.
  [[nodiscard]] static bool IsUsableBaseUrl(std::string_view text);

 private:
  struct Job {
    ServiceRequest request;
    Answered answered;
  };
  void Work();
  ServiceAnswer Perform(void* curl, const ServiceRequest& request);

  std::string base;
  game::HandOverQueue& queue;
  Limits limits;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable answeredAll;
  std::deque<Job> jobs;
  std::size_t unanswered = 0;  // queued or in flight
  bool stopping = false;
  std::atomic<bool> abort{false};
  std::atomic<bool> unreachable{false};
  std::vector<std::thread> workers;
};

}  // namespace app
