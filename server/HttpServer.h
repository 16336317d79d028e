#pragma once
// The service on HTTP/1.1 (or HTTPS with a certificate): cpp-httplib's listener with a
// pool of worker threads, each request handed to Service::Handle. Bodies over 64 KiB are
// refused with 413 before they are read whole. Stop() lets requests in progress finish.

#include <memory>
#include <string>

#include "server/Service.h"

namespace httplib {
class Server;
}

namespace server {

struct HttpOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port (tests)
  int threads = 64;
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
};

// Splits "HOST:PORT" ("[::1]:8080" for IPv6). False when it is not one.
bool ParseListen(const std::string& text, std::string& host, int& port);

}  // namespace server
