#pragma once
// Bytes to the real server on a plain TCP socket, exactly as written, and its answers
// read back with Beast's response parser: how the tests see what one request on the
// wire got (a library client would frame it properly, or hide a second answer).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/beast/core/error.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace test_support {

// A connection to 127.0.0.1:port from the loopback address from (127.0.0.2 is another
// client as far as the server can tell). Closed with the object.
class RawConnection {
 public:
  explicit RawConnection(int port, const char* from = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }

  [[nodiscard]] bool Connected() const { return connected_; }
  // False once the server has closed its side (or reset the connection).
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // Says the client has nothing more to send: the server answers what it has, then closes.
  void EndSending() { ::shutdown(fd_, SHUT_WR); }

  // What arrives within wait; stops early at the server's end of the connection.
  std::string Receive(std::chrono::milliseconds wait, bool* closed = nullptr) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char chunk[16384];
      const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) {
        if (closed) *closed = true;
        break;
      }
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  }
  // What arrives until it holds marker (or the server closes, or wait is over).
  std::string ReceiveUntil(std::string_view marker, std::chrono::milliseconds wait, bool* closed = nullptr) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + wait;
    bool ended = false;
    while (got.find(marker) == std::string::npos && !ended && std::chrono::steady_clock::now() < until)
      got += Receive(std::chrono::milliseconds(50), &ended);
    if (closed) *closed = ended;
    return got;
  }
  // Everything until the server closes (a failure if it has not within a generous bound).
  std::string ReceiveAll() {
    bool closed = false;
    std::string got = Receive(std::chrono::seconds(30), &closed);
    EXPECT_TRUE(closed) << "the server kept the connection open; it sent:\n" << got;
    return got;
  }
  // True when the server has closed the connection: a read ends or is reset, waiting up to wait.
  bool ClosedByServer(std::chrono::milliseconds wait) {
    bool closed = false;
    Receive(wait, &closed);
    return closed;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

struct RawAnswer {
  int status = 0;
  boost::beast::http::response<boost::beast::http::string_body> message;
};

// The answers in bytes, in order. heads: the positions of answers to HEAD requests,
// which say a Content-Length and send no body. A failure when bytes are left over that
// are no answer.
inline std::vector<RawAnswer> ParseAnswers(std::string_view bytes, const std::set<std::size_t>& heads = {}) {
  namespace http = boost::beast::http;
  std::vector<RawAnswer> answers;
  while (!bytes.empty()) {
    http::response_parser<http::string_body> parser;
    parser.eager(true);
    if (heads.count(answers.size())) parser.skip(true);
    boost::beast::error_code ec;
    const auto used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), ec);
    if (ec || !parser.is_done()) {
      ADD_FAILURE() << "not an answer (" << ec.message() << "): " << bytes;
      break;
    }
    bytes.remove_prefix(used);
    answers.push_back({static_cast<int>(parser.get().result_int()), parser.release()});
  }
  return answers;
}

// Sends request bytes on a fresh connection, says it sends nothing more, and reads
// every answer until the server closes.
inline std::vector<RawAnswer> Exchange(int port, std::string_view bytes,
                                       const std::set<std::size_t>& heads = {}) {
  RawConnection connection(port);
  EXPECT_TRUE(connection.Connected());
  connection.Send(bytes);
  connection.EndSending();
  return ParseAnswers(connection.ReceiveAll(), heads);
}

inline std::vector<int> Statuses(const std::vector<RawAnswer>& answers) {
  std::vector<int> statuses;
  for (const auto& a : answers) statuses.push_back(a.status);
  return statuses;
}

}  // namespace test_support
