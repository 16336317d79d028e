#pragma once
// The service on HTTP/1.1 (or HTTPS with a certificate): Boost.Beast on an Asio event
// loop run by a few I/O threads, no thread per connection. Each request, once read
// whole, goes to the handler pool, through the admission gate (a few handlers run at
// once, first come first served) to Service::Handle; its answer is written back on the
// connection, in the order the requests came (keep-alive and pipelining).
//
// Strict on framing: a request the parser or the checks of HttpRules find ambiguous is
// answered 400 and its connection closed, so nothing after it on that connection is
// read as another request. A header over the limit is 431, a body over 64 KiB 413. A
// request must arrive whole by a deadline (its header within the request timeout of
// its first byte, its body at the minimum rate), however slowly its bytes trickle in;
// a kept-alive connection idle for longer than the keep-alive time is closed, and the
// connections open at once are capped, per address and in all. Stop() lets requests in
// progress finish.

#include <chrono>
#include <memory>
#include <string>

#include "server/AdmissionGate.h"
#include "server/Service.h"

namespace server {

struct HttpOptions {
  std::string host = "127.0.0.1";
  int port = 8080;    // 0: any free port (tests)
  int ioThreads = 0;  // threads reading and writing the connections; 0: a quarter of the cores, 1 to 4
  int threads = 64;   // threads running handlers (a handler may wait on the database)
  int handlers = 0;   // requests handled at once, the others waiting their turn; 0: 2 per core
  std::size_t maxHeaderBytes = 8192;            // the request line and fields; over it: 431
  std::chrono::seconds requestTimeout{10};      // a request's header, from its first byte; a write
  std::size_t minBodyRate = 4096;               // bytes a second a body must keep up, beyond that
  std::chrono::seconds keepAlive{5};            // an idle connection is closed after this
  std::size_t maxConnections = 16384;           // open at once in all (0: no cap)
  std::size_t maxConnectionsPerAddress = 1000;  // open at once from one address (0: no cap)
  std::string tlsCert;
  std::string tlsKey;
};

class HttpServer {
 public:
  // Throws when the TLS files cannot be used.
  HttpServer(Service& service, HttpOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the address; the port bound (useful with port 0). Throws when it cannot bind.
  int Bind();
  // Serves until Stop; returns once the requests in progress are answered.
  void Serve();
  // From any thread: no new connections or requests; idle connections are closed.
  void Stop();

 private:
  struct Loop;  // Asio's event loop, the listener, the TLS context, the connections
  Service& service_;
  HttpOptions options_;
  AdmissionGate gate_;
  std::unique_ptr<Loop> loop_;
};

// Splits "HOST:PORT" ("[::1]:8080" for IPv6). False when it is not one.
bool ParseListen(const std::string& text, std::string& host, int& port);

}  // namespace server
