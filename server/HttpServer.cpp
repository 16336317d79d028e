#include "server/HttpServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <charconv>
#include <stdexcept>
#include <thread>

namespace server {

namespace {

// Twice the hardware threads: enough to keep every core busy while some handlers wait
// on the database, few enough that the scheduler need not take turns between them.
std::size_t HandlerSlots(int handlers) {
  if (handlers > 0) return static_cast<std::size_t>(handlers);
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 8 : 2 * static_cast<std::size_t>(cores);
}

}  // namespace

HttpServer::HttpServer(Service& service, HttpOptions options)
    : service_(service), options_(std::move(options)), gate_(HandlerSlots(options_.handlers)) {
  if (!options_.tlsCert.empty() || !options_.tlsKey.empty()) {
    auto tls = std::make_unique<httplib::SSLServer>(options_.tlsCert.c_str(), options_.tlsKey.c_str());
    if (!tls->is_valid()) {
      throw std::runtime_error("cannot use --tls-cert " + options_.tlsCert + " with --tls-key " +
                               options_.tlsKey + ": both must be readable PEM files that belong together");
    }
    http_ = std::move(tls);
  } else {
    http_ = std::make_unique<httplib::Server>();
  }
  const int threads = options_.threads < 1 ? 1 : options_.threads;
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  http_->set_payload_max_length(kMaxBodyBytes);
  http_->set_read_timeout(10, 0);
  http_->set_write_timeout(10, 0);
  http_->set_keep_alive_max_count(100000);
  http_->set_keep_alive_timeout(5);
  // Answers are small and written in pieces: without this, Nagle and delayed ACKs add 40 ms.
  http_->set_tcp_nodelay(true);
  http_->set_socket_options([this](int sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listenSocket_ = sock;
  });

  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    ApiRequest request;
    request.arrived = std::chrono::steady_clock::now();
    request.method = req.method;
    request.path = req.path;
    for (const auto& [key, value] : req.params) request.query.emplace(key, value);
    request.authorization = req.get_header_value("Authorization");
    request.ifNoneMatch = req.get_header_value("If-None-Match");
    request.body = req.body;
    request.remoteAddress = req.remote_addr;
    ApiResponse response;
    {
      AdmissionGate::Pass pass(gate_);
      response = service_.Handle(request);
    }
    res.status = response.status;
    for (const auto& [name, value] : response.headers) res.set_header(name, value);
    if (response.status != 304) res.set_content(response.body, response.contentType);
  };
  http_->Get(".*", handle);
  http_->Post(".*", handle);
  http_->Put(".*", handle);
  http_->Patch(".*", handle);
  http_->Delete(".*", handle);
  // Answers the library makes itself (413 for a large body, 400 for a malformed request)
  // get the interface's error body too.
  http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    const char* message = res.status == 413   ? "the body is larger than 64 KiB"
                          : res.status == 404 ? "no such resource"
                          : res.status == 405 ? "method not allowed here"
                                              : "malformed request";
    res.set_content(std::string("{\"error\":\"") + message + "\"}", "application/json");
  });
}

HttpServer::~HttpServer() = default;

int HttpServer::Bind() {
  int port = options_.port;
  if (port == 0) {
    port = http_->bind_to_any_port(options_.host);
    if (port < 0) throw std::runtime_error("cannot listen on " + options_.host);
  } else if (!http_->bind_to_port(options_.host, port)) {
    throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(port) +
                             " (in use, or not an address of this machine)");
  }
  // The library listens with a queue of 5 connections: a thousand clients connecting at
  // once would see their attempts dropped and retried seconds later. Listening again on
  // the bound socket lengthens the queue (to the system's limit).
  if (listenSocket_ >= 0) ::listen(listenSocket_, SOMAXCONN);
  return port;
}

void HttpServer::Serve() { http_->listen_after_bind(); }

void HttpServer::Stop() { http_->stop(); }

bool ParseListen(const std::string& text, std::string& host, int& port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string digits = text.substr(colon + 1);
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  return ec == std::errc() && end == digits.data() + digits.size() && port >= 0 && port <= 65535 &&
         !digits.empty();
}

}  // namespace server
