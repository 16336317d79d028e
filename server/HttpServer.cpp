#include "server/HttpServer.h"

#include <openssl/ssl.h>
#include <spdlog/spdlog.h>
#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/HandlerPool.h"
#include "server/HttpConnection.h"

namespace server {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// Twice the hardware threads: enough to keep every core busy while some handlers wait
// on the database, few enough that the scheduler need not take turns between them.
std::size_t HandlerSlots(int handlers) {
  if (handlers > 0) return static_cast<std::size_t>(handlers);
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 8 : 2 * static_cast<std::size_t>(cores);
}

// Reading and writing is little work beside the handlers': a quarter of the cores, at
// least one and at most four.
int IoThreads(int asked) {
  if (asked > 0) return asked;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores / 4, 1, 4);
}

// File descriptors kept back from the connections: the database's, the log's, a few
// refused connections at a time.
constexpr rlim_t kOtherFiles = 256;

// Each connection is a file descriptor: a cap above the process's limit would only turn
// into failed accepts.
std::size_t CapByOpenFiles(std::size_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  const rlim_t room = limit.rlim_cur > kOtherFiles ? limit.rlim_cur - kOtherFiles : 1;
  if (wanted != 0 && wanted <= room) return wanted;
  spdlog::warn(
      "the open-file limit ({}) allows {} connections at once, not {}: raise it (ulimit -n) for more",
      static_cast<unsigned long long>(limit.rlim_cur), static_cast<unsigned long long>(room),
      wanted == 0 ? std::string("any number") : std::to_string(wanted));
  return room;
}

// The address as the rate limits and the caps count it: an IPv4 client of a dual-stack
// listener is its IPv4 address.
std::string AddressText(const net::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6()).to_string();
  return address.to_string();
}

// Connections taken from the listen queue in one go.
constexpr int kAcceptBurst = 256;

constexpr std::string_view kTooManyConnections =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nRetry-After: 1\r\n"
    "Connection: close\r\nContent-Length: 40\r\n\r\n{\"error\":\"too many connections at once\"}";
static_assert(kTooManyConnections.size() - kTooManyConnections.find("\r\n\r\n") - 4 == 40);

}  // namespace

struct HttpServer::Loop {
  Loop(Service& service, AdmissionGate& gate, const HttpOptions& options)
      : hub(CapByOpenFiles(options.maxConnections), options.maxConnectionsPerAddress),
        pool(static_cast<std::size_t>(std::max(1, options.threads))),
        context{service, gate, pool, hub, options} {}
  ~Loop() { pool.Stop(); }

  void Accept() {
    acceptor.async_accept(net::make_strand(io), [this](boost::system::error_code ec, tcp::socket socket) {
      if (context.stopping || ec == net::error::operation_aborted) return;
      if (ec) return AcceptFailed(ec);
      Accepted(std::move(socket));
      // Clients connecting together wait in the listen queue: take them all now, not one
      // a turn of the loop behind every other connection's work (a thousand at once
      // would wait seconds, and their SYNs be sent again).
      for (int i = 0; i < kAcceptBurst; ++i) {
        tcp::socket next(net::make_strand(io));
        acceptor.accept(next, ec);  // the listener does not block: it ends at an empty queue
        if (ec == net::error::would_block || ec == net::error::try_again) break;
        if (ec) return AcceptFailed(ec);
        Accepted(std::move(next));
      }
      Accept();
    });
  }

  void AcceptFailed(boost::system::error_code ec) {
    // Out of file descriptors (or memory): accepting again at once would spin.
    if (ec == boost::system::errc::too_many_files_open ||
        ec == boost::system::errc::too_many_files_open_in_system || ec == net::error::no_buffer_space ||
        ec == net::error::no_memory) {
      if (Clock::now() > lastWarning + std::chrono::seconds(10)) {
        lastWarning = Clock::now();
        spdlog::warn("cannot accept connections: {}", ec.message());
      }
      retry.expires_after(std::chrono::milliseconds(50));
      retry.async_wait([this](boost::system::error_code waited) {
        if (!waited) Accept();
      });
      return;
    }
    Accept();  // that one client is gone; the others are not
  }

  void Accepted(tcp::socket socket) {
    boost::system::error_code ec;
    const auto peer = socket.remote_endpoint(ec);
    if (ec) return;  // gone already
    std::string address = AddressText(peer.address());
    if (!hub.Admit(address)) {
      // Told so, briefly, without reading anything: a new socket's send buffer is empty.
      socket.non_blocking(true, ec);
      socket.write_some(net::buffer(kTooManyConnections.data(), kTooManyConnections.size()), ec);
      socket.shutdown(tcp::socket::shutdown_both, ec);
      return;
    }
    // Answers are small and written whole: no waiting for the client's acknowledgement.
    socket.set_option(tcp::no_delay(true), ec);
    ServeConnection(context, std::move(socket), std::move(address), tls ? &*tls : nullptr);
  }

  void BeginStop() {
    if (context.stopping.exchange(true)) return;
    boost::system::error_code ec;
    acceptor.close(ec);
    retry.cancel();
    // A handler stuck on the database must not hold the program forever.
    stopDeadline.expires_after(std::chrono::seconds(30));
    stopDeadline.async_wait([this](boost::system::error_code waited) {
      if (waited) return;
      spdlog::warn("requests still unanswered 30 s after the stop: leaving them");
      io.stop();
    });
    hub.ShutdownAll([this] { net::post(io, [this] { stopDeadline.cancel(); }); });
  }

  using Clock = std::chrono::steady_clock;
  std::optional<net::ssl::context> tls;
  ConnectionHub hub;
  HandlerPool pool;
  HttpContext context;
  // Last: destroyed first, with the handlers still queued in it, while what they refer to is there.
  net::io_context io;
  tcp::acceptor acceptor{io};
  net::steady_timer retry{io};
  net::steady_timer stopDeadline{io};
  Clock::time_point lastWarning{};
};

HttpServer::HttpServer(Service& service, HttpOptions options)
    : service_(service), options_(std::move(options)), gate_(HandlerSlots(options_.handlers)) {
  loop_ = std::make_unique<Loop>(service_, gate_, options_);
  if (!options_.tlsCert.empty() || !options_.tlsKey.empty()) {
    auto& tls = loop_->tls.emplace(net::ssl::context::tls_server);
    tls.set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                    net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                    net::ssl::context::no_tlsv1_1 | net::ssl::context::single_dh_use);
    boost::system::error_code certError, keyError;
    tls.use_certificate_chain_file(options_.tlsCert, certError);
    tls.use_private_key_file(options_.tlsKey, net::ssl::context::pem, keyError);
    if (certError || keyError || SSL_CTX_check_private_key(tls.native_handle()) != 1) {
      throw std::runtime_error("cannot use --tls-cert " + options_.tlsCert + " with --tls-key " +
                               options_.tlsKey + ": both must be readable PEM files that belong together");
    }
    // A connection waiting for its next request keeps no TLS buffers.
    SSL_CTX_set_mode(tls.native_handle(), SSL_MODE_RELEASE_BUFFERS);
  }
}

HttpServer::~HttpServer() = default;

int HttpServer::Bind() {
  auto& acceptor = loop_->acceptor;
  const std::string where = options_.host + (options_.port == 0 ? "" : ":" + std::to_string(options_.port));
  boost::system::error_code ec;
  tcp::resolver resolver(loop_->io);
  const auto found = resolver.resolve(options_.host, std::to_string(options_.port),
                                      tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec || found.empty()) throw std::runtime_error("cannot listen on " + where + ": no such address");
  const tcp::endpoint endpoint = found.begin()->endpoint();
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  // A thousand clients connecting at once must not see their attempts dropped.
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (!ec) acceptor.non_blocking(true, ec);
  if (ec) {
    throw std::runtime_error("cannot listen on " + where + " (in use, or not an address of this machine)");
  }
  return acceptor.local_endpoint().port();
}

void HttpServer::Serve() {
  loop_->Accept();
  const int ioThreads = IoThreads(options_.ioThreads);
  std::vector<std::thread> others;
  for (int i = 1; i < ioThreads; ++i) others.emplace_back([this] { loop_->io.run(); });
  loop_->io.run();
  for (auto& thread : others) thread.join();
  loop_->pool.Stop();
}

void HttpServer::Stop() {
  net::post(loop_->io, [loop = loop_.get()] { loop->BeginStop(); });
}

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
