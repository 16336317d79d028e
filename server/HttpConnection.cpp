#include "server/HttpConnection.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <optional>
#include <string_view>
#include <type_traits>

#include "server/Api.h"
#include "server/HttpRules.h"

namespace server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;

bool ConnectionHub::Admit(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (maxTotal_ > 0 && total_ >= maxTotal_) return false;
  auto& fromAddress = perAddress_[address];
  if (maxPerAddress_ > 0 && fromAddress >= maxPerAddress_) return false;
  ++fromAddress;
  ++total_;
  return true;
}

void ConnectionHub::Register(const std::shared_ptr<LiveConnection>& connection) {
  std::lock_guard lock(mutex_);
  live_.emplace(connection.get(), connection);
}

void ConnectionHub::Leave(LiveConnection* connection, const std::string& address) {
  std::function<void()> onEmpty;
  {
    std::lock_guard lock(mutex_);
    live_.erase(connection);
    const auto it = perAddress_.find(address);
    if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
    --total_;
    if (total_ == 0) onEmpty = std::move(onEmpty_);
  }
  if (onEmpty) onEmpty();
}

void ConnectionHub::ShutdownAll(std::function<void()> onEmpty) {
  std::vector<std::shared_ptr<LiveConnection>> open;
  bool nothingOpen = false;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [key, weak] : live_)
      if (auto connection = weak.lock()) open.push_back(std::move(connection));
    if (total_ == 0) {
      nothingOpen = true;
    } else {
      onEmpty_ = std::move(onEmpty);
    }
  }
  for (const auto& connection : open) connection->Shutdown();
  if (nothingOpen && onEmpty) onEmpty();
}

namespace {

constexpr std::size_t kReadChunk = 2048;
// A buffer that grew for a large request is let go of once the request is done, so a
// connection that waits holds only the little a usual request needs.
constexpr std::size_t kKeptBuffer = 4096;
// How long a closing connection waits for the client to finish sending before the
// socket goes: closing with unread bytes would reset the connection and could take the
// answer with it.
constexpr auto kLinger = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 256 * 1024;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

std::string_view View(beast::string_view text) { return {text.data(), text.size()}; }

bool SameLetters(beast::string_view a, beast::string_view b) { return beast::iequals(a, b); }

bool CarriesNoBody(http::verb method) {
  return method == http::verb::get || method == http::verb::head || method == http::verb::delete_ ||
         method == http::verb::options || method == http::verb::trace;
}

template <class Stream>
class Connection final : public LiveConnection, public std::enable_shared_from_this<Connection<Stream>> {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  template <class... Args>
  Connection(HttpContext& context, std::string address, Args&&... stream)
      : context_(context),
        address_(std::move(address)),
        stream_(std::forward<Args>(stream)...),
        buffer_(context.options.maxHeaderBytes + kReadChunk) {}
  ~Connection() override { context_.hub.Leave(this, address_); }

  void Start() {
    context_.hub.Register(this->shared_from_this());
    net::dispatch(stream_.get_executor(), [self = this->shared_from_this()] {
      if constexpr (kTls) {
        self->Lowest().expires_after(self->context_.options.requestTimeout);
        self->stream_.async_handshake(net::ssl::stream_base::server, [self](beast::error_code ec) {
          if (!ec) self->NextRequest();
        });
      } else {
        self->NextRequest();
      }
    });
  }

  void Shutdown() override {
    net::post(stream_.get_executor(), [weak = this->weak_from_this()] {
      if (const auto self = weak.lock(); self && self->waiting_) self->Lowest().close();
    });
  }

 private:
  beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream_); }

  // Waits for the next request, or parses it at once when it came in behind the last one.
  void NextRequest() {
    if (context_.stopping) return Close();
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(context_.options.maxHeaderBytes));
    parser_->body_limit(kMaxBodyBytes);
    scanned_ = 0;
    headerDone_ = false;
    if (buffer_.size() == 0 && buffer_.capacity() > kKeptBuffer) buffer_.shrink_to_fit();
    if (buffer_.size() > 0) {
      StartDeadline();
      return Parse();
    }
    // The first request of a connection has the request timeout to begin; a later one
    // the keep-alive time.
    waiting_ = true;
    Lowest().expires_after(firstRequest_ ? context_.options.requestTimeout : context_.options.keepAlive);
    ReadMore();
  }

  void StartDeadline() {
    waiting_ = false;
    firstRequest_ = false;
    deadline_ = Clock::now() + context_.options.requestTimeout;
    Lowest().expires_at(deadline_);
  }

  void ReadMore() {
    const std::size_t room = buffer_.max_size() - buffer_.size();
    if (room == 0) return Refuse(431, "the request header is larger than the server takes");
    stream_.async_read_some(
        buffer_.prepare(std::min(room, kReadChunk)),
        [self = this->shared_from_this()](beast::error_code ec, std::size_t n) { self->OnRead(ec, n); });
  }

  void OnRead(beast::error_code ec, std::size_t n) {
    // A timeout has closed the socket already; an end or a reset leaves nothing to answer.
    if (ec) return;
    buffer_.commit(n);
    if (waiting_) StartDeadline();
    Parse();
  }

  void Parse() {
    if (!headerDone_) {
      // The parser is given the header only once it is all there, so that the checks see
      // it as it came: the parser itself would take it in pieces.
      const std::string_view received(static_cast<const char*>(buffer_.data().data()), buffer_.size());
      const std::size_t end = received.find("\r\n\r\n", scanned_);
      if (end == std::string_view::npos) {
        // A line ended by LF alone would never end the header: refused now, as the parser would.
        for (auto lf = received.find('\n', scanned_); lf != std::string_view::npos;
             lf = received.find('\n', lf + 1))
          if (lf == 0 || received[lf - 1] != '\r')
            return Refuse(400, "malformed request: lines end in CR LF");
        if (received.size() >= context_.options.maxHeaderBytes)
          return Refuse(431, "the request header is larger than the server takes");
        scanned_ = received.size() < 3 ? 0 : received.size() - 3;
        return ReadMore();
      }
      const std::string_view header = received.substr(0, end + 4);
      beast::error_code ec;
      const std::size_t used = parser_->put(net::buffer(header.data(), header.size()), ec);
      if (ec) return RefuseParse(ec);
      if (!parser_->is_header_done() || used != header.size()) return Refuse(400, "malformed request header");
      headerDone_ = true;
      if (const std::string fault = CheckHeader(header); !fault.empty()) return Refuse(400, fault);
      buffer_.consume(used);
      {
        const std::string_view target = View(parser_->get().target());
        parser_->body_limit(
            MaxBodyBytes(View(parser_->get().method_string()), target.substr(0, target.find('?'))));
      }
      if (!parser_->is_done()) {
        const auto length = parser_->content_length().value_or(kMaxBodyBytes);
        deadline_ +=
            std::chrono::seconds(1 + length / std::max<std::size_t>(1, context_.options.minBodyRate));
        Lowest().expires_at(deadline_);
        const auto expect = parser_->get()[http::field::expect];
        if (!expect.empty()) {
          if (!SameLetters(expect, "100-continue") || parser_->get().version() < 11)
            return Refuse(417, "only Expect: 100-continue is understood");
          return Continue();
        }
      }
    }
    while (!parser_->is_done()) {
      if (buffer_.size() == 0) return ReadMore();
      beast::error_code ec;
      const std::size_t used = parser_->put(buffer_.data(), ec);
      buffer_.consume(used);
      if (ec == http::error::need_more) return ReadMore();
      if (ec) return RefuseParse(ec);
    }
    Dispatch();
  }

  // Why the parsed header, as received, is refused; empty when it may pass.
  std::string CheckHeader(std::string_view raw) {
    std::string fault = RawHeaderFault(raw);
    if (!fault.empty()) return fault;
    const auto& request = parser_->get();
    if (request.target().empty() || request.target().front() != '/') return "the target must be a path";
    const auto hosts = request.count(http::field::host);
    if (hosts > 1 || (hosts == 0 && request.version() >= 11)) return "one Host field is required";
    const auto codings = request.count(http::field::transfer_encoding);
    if (codings > 0) {
      if (codings > 1 || request.version() < 11 ||
          !SameLetters(request[http::field::transfer_encoding], "chunked"))
        return "the only transfer coding taken is chunked";
    }
    const bool body = parser_->chunked() || parser_->content_length().value_or(0) > 0;
    if (body && CarriesNoBody(request.method()))
      return "a " + std::string(View(request.method_string())) + " request carries no body";
    return {};
  }

  void RefuseParse(beast::error_code ec) {
    if (ec == http::error::header_limit)
      return Refuse(431, "the request header is larger than the server takes");
    if (ec == http::error::body_limit) return Refuse(413, "the body is larger than the route takes");
    Refuse(400, "malformed request");
  }

  // The client waits to be told to send its body.
  void Continue() {
    Lowest().expires_at(deadline_);
    net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                     [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec) return;
                       self->Lowest().expires_at(self->deadline_);
                       self->Parse();
                     });
  }

  void Dispatch() {
    auto request = parser_->release();
    parser_.reset();
    head_ = request.method() == http::verb::head;
    version_ = request.version();
    keepAlive_ = request.keep_alive();
    ApiRequest api;
    if (!DecodeTarget(View(request.target()), api.path, api.query))
      return Refuse(400, "malformed request target");
    // HEAD is answered as GET is, without the body.
    api.method = head_ ? "GET" : std::string(View(request.method_string()));
    api.authorization = std::string(View(request[http::field::authorization]));
    api.ifNoneMatch = std::string(View(request[http::field::if_none_match]));
    api.body = std::move(request.body());
    api.remoteAddress = address_;
    api.arrived = Clock::now();
    // A board page from memory costs less than the two trips between threads the pool
    // would add: answered here.
    if (auto answer = context_.service.HandleFromMemory(api)) return Answer(std::move(*answer));
    // The loop may not run out of work while the request is away in the pool.
    context_.pool.Post([self = this->shared_from_this(), api = std::move(api),
                        work = net::make_work_guard(stream_.get_executor())]() mutable {
      ApiResponse answer;
      try {
        AdmissionGate::Pass pass(self->context_.gate);
        answer = self->context_.service.Handle(api);
      } catch (const std::exception& e) {
        spdlog::error("{}: the handler failed: {}", api.method, e.what());
        answer = ApiResponse{500, R"({"error":"internal error"})"};
      }
      net::post(self->stream_.get_executor(),
                [self, answer = std::move(answer)]() mutable { self->Answer(std::move(answer)); });
    });
  }

  void Answer(ApiResponse answer) {
    keepAlive_ = keepAlive_ && !context_.stopping;
    response_.emplace(static_cast<http::status>(answer.status), version_);
    auto& response = *response_;
    for (const auto& [name, value] : answer.headers) response.insert(name, value);
    response.set("X-Content-Type-Options", "nosniff");
    response.keep_alive(keepAlive_);
    if (answer.status != 204 && answer.status != 304 && answer.status >= 200) {
      response.set(http::field::content_type, answer.contentType);
      response.content_length(answer.body.size());
      if (!head_) response.body() = std::move(answer.body);
    }
    Write();
  }

  // Answers an error the HTTP layer found itself, and closes: whatever follows the
  // request on the connection is not read as another.
  void Refuse(int status, std::string_view message) {
    if (parser_ && parser_->is_header_done()) version_ = parser_->get().version();
    parser_.reset();
    waiting_ = false;
    keepAlive_ = false;
    head_ = false;
    Answer(Error(status, std::string(message)));
  }

  void Write() {
    Lowest().expires_after(context_.options.requestTimeout);
    http::async_write(stream_, *response_,
                      [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                        self->response_.reset();
                        if (ec) return;
                        if (!self->keepAlive_) return self->Close();
                        self->NextRequest();
                      });
  }

  // Says it is done sending and waits a little for the client to finish, so that the
  // answer just written is read before the connection goes.
  void Close() {
    waiting_ = false;
    Lowest().expires_after(kLinger);
    if constexpr (kTls) {
      stream_.async_shutdown(
          [self = this->shared_from_this()](beast::error_code) { self->Lowest().close(); });
    } else {
      beast::error_code ec;
      Lowest().socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
      buffer_.clear();
      Drain(0);
    }
  }

  void Drain(std::size_t drained) {
    if (drained > kLingerBytes) return Lowest().close();
    Lowest().async_read_some(buffer_.prepare(kReadChunk),
                             [self = this->shared_from_this(), drained](beast::error_code ec, std::size_t n) {
                               if (ec) return self->Lowest().close();
                               self->Drain(drained + n);
                             });
  }

  HttpContext& context_;
  std::string address_;
  Stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::string_body>> response_;
  Clock::time_point deadline_{};
  std::size_t scanned_ = 0;  // where the search for the header's end goes on
  unsigned version_ = 11;
  bool headerDone_ = false;
  bool waiting_ = false;  // for a request's first byte
  bool firstRequest_ = true;
  bool head_ = false;
  bool keepAlive_ = false;
};

}  // namespace

void ServeConnection(HttpContext& context, net::ip::tcp::socket socket, std::string address,
                     net::ssl::context* tls) {
  if (tls) {
    auto connection = std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(
        context, std::move(address), beast::tcp_stream(std::move(socket)), *tls);
    connection->Start();
  } else {
    auto connection =
        std::make_shared<Connection<beast::tcp_stream>>(context, std::move(address), std::move(socket));
    connection->Start();
  }
}

}  // namespace server
