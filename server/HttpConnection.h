#pragma once
// One HTTP connection of HttpServer, on the event loop: reads a request (parsed by
// Boost.Beast, checked by HttpRules), hands it to the handler pool, writes the answer,
// and reads the next. Its state between requests is a socket and a small buffer, so ten
// thousand kept-alive connections cost little. ConnectionHub counts the connections
// open, per address and in all, and closes the idle ones when the server stops.
// Internal to server/HttpServer.cpp.

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/AdmissionGate.h"
#include "server/HandlerPool.h"
#include "server/HttpServer.h"
#include "server/Service.h"

namespace server {

// What a connection does when the server stops.
class LiveConnection {
 public:
  virtual ~LiveConnection() = default;
  // From any thread: closes the connection if it is waiting for a request; one in
  // progress is answered first, with "Connection: close".
  virtual void Shutdown() = 0;
};

class ConnectionHub {
 public:
  ConnectionHub(std::size_t maxTotal, std::size_t maxPerAddress)
      : maxTotal_(maxTotal), maxPerAddress_(maxPerAddress) {}

  // Counts one more connection from address; false (nothing counted) when a cap is reached.
  [[nodiscard]] bool Admit(const std::string& address);
  void Register(const std::shared_ptr<LiveConnection>& connection);
  // From the connection's destructor: uncounts it.
  void Leave(LiveConnection* connection, const std::string& address);
  // Shuts every connection down; onEmpty runs (on the thread of the last to leave, or
  // at once) when none is left.
  void ShutdownAll(std::function<void()> onEmpty);

 private:
  std::mutex mutex_;
  std::size_t maxTotal_;
  std::size_t maxPerAddress_;
  std::size_t total_ = 0;
  std::unordered_map<std::string, std::size_t> perAddress_;
  std::unordered_map<LiveConnection*, std::weak_ptr<LiveConnection>> live_;
  std::function<void()> onEmpty_;
};

// What every connection shares.
struct HttpContext {
  Service& service;
  AdmissionGate& gate;
  HandlerPool& pool;
  ConnectionHub& hub;
  const HttpOptions& options;
  std::atomic<bool> stopping{false};
};

// Serves an accepted socket (counted by hub.Admit for address) until it closes; with
// tls, through a TLS handshake first.
void ServeConnection(HttpContext& context, boost::asio::ip::tcp::socket socket, std::string address,
                     boost::asio::ssl::context* tls);

}  // namespace server
