#pragma once
// The service on HTTP/1.1 (or HTTPS with a certificate): cpp-httplib's listener with a
// pool of worker threads, one per connection, each request handed to Service::Handle
// through an admission gate that lets a few handlers run at once, first come first
// served. Bodies over 64 KiB are refused with 413 before they are read whole. Stop()
// lets requests in progress finish.

#include <memory>
#include <string>

#include "server/AdmissionGate.h"
#include "server/Service.h"

namespace httplib {
class Server;
}

namespace server {

struct HttpOptions {
  std::string host = "127.0.0.1";
  int port = 8080;   // 0: any free port (tests)
  int threads = 64;  // connections served at once, each on a thread of its own
  int handlers = 0;  // requests handled at once, the others waiting their turn; 0: 2 per core
  std::string tlsCert;
  std::string tlsKey;
};

class HttpServer {
 public:
  HttpServer(Service& service, HttpOptions options);
  ~HttpServer();

  // Binds the address; the port bound (useful with port 0). Throws when it cannot bind.
  int Bind();
  // Serves until Stop; returns once the workers are done.
  void Serve();
  void Stop();

 private:
  Service& service_;
  HttpOptions options_;
  std::unique_ptr<httplib::Server> http_;
  int listenSocket_ = -1;
  AdmissionGate gate_;
};

// Splits "HOST:PORT" ("[::1]:8080" for IPv6). False when it is not one.
bool ParseListen(const std::string& text, std::string& host, int& port);

}  // namespace server
