// The real program's HTTP layer seen from a raw socket: how strictly it frames requests,
// HEAD, pipelining, the deadlines that slow clients cannot stretch, the connection caps,
// and the operator's page's headers.

#include <openssl/evp.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "../support/TempFolder.h"
#include "RawHttp.h"
#include "ServerProcess.h"

using nlohmann::json;
using test_support::Exchange;
using test_support::ParseAnswers;
using test_support::RawConnection;
using test_support::ServerProcess;
using test_support::Statuses;
using test_support::TempFolder;

namespace {

// Keeps the database in the test's own folder, so no test sees another's players.
std::vector<std::string> Args(const TempFolder& folder, std::vector<std::string> more = {}) {
  return test_support::UnlimitedServerArgs("sqlite:" + (folder.path / "s.db").string(), std::move(more));
}

// Each field in headers must bring its own CRLF; the blank line that ends the header is added
// here. No Content-Length is worked out, so a caller can state a wrong one or several.
std::string Post(const std::string& headers, const std::string& body) {
  return "POST /v1/players HTTP/1.1\r\nHost: fernhollow\r\n" + headers + "\r\n" + body;
}

// The tests write this length out as 22 and also split the text into chunks by hand, so a change
// here means changing those too.
const std::string kName = R"({"display_name":"Fox"})";  // 22 bytes

}  // namespace

// Each is one request on the wire and must get one answer: a second answer would mean a
// part of it was read as a request of its own, the way a request is smuggled past a
// load balancer that framed it otherwise.
TEST(HttpLayer, AnswersEveryAmbiguousFramingOnceWith400AndCloses) {
  TempFolder folder;
  ServerProcess server(folder.path, Args(folder));
  // A complete request used as a body. A server that skipped the body's length would answer it as
  // well, and two statuses would come back instead of one.
  const std::string inner = "GET /v1/config HTTP/1.1\r\nHost: fernhollow\r\n\r\n";
  // Some numbers are chosen with care. 18446744073709551617 would wrap to 1 in a 64-bit counter.
  // Chunk sizes are hexadecimal: 11170 is 70000 bytes, and the accepted chunked body has 5 and
  // then 11, which is 17, making the 22 bytes of kName. 100-continue expects two statuses because
  // the interim 100 comes before the final 201.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<int> statuses;
  } cases[] = {
      {"a GET with a body that is a request",
       "GET /healthz HTTP/1.1\r\nHost: fernhollow\r\nContent-Length: " + std::to_string(inner.size()) +
           "\r\n\r\n" + inner,
       {400}},
      {"a DELETE with a chunked body",
       "DELETE /v1/admin/players/x/scores HTTP/1.1\r\nHost: fernhollow\r\nTransfer-Encoding: "
       "chunked\r\n\r\n0\r\n\r\n",
       {400}},
      {"Content-Length beside chunked",
       Post("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n"),
       {400}},
      {"chunked beside Content-Length",
       Post("Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", "0\r\n\r\n"),
       {400}},
      {"two Content-Lengths", Post("Content-Length: 22\r\nContent-Length: 2\r\n", kName), {400}},
      {"the same Content-Length twice", Post("Content-Length: 22\r\nContent-Length: 22\r\n", kName), {400}},
      {"a list of Content-Lengths", Post("Content-Length: 22, 22\r\n", kName), {400}},
      {"a signed Content-Length", Post("Content-Length: +22\r\n", kName), {400}},
      {"a padded Content-Length", Post("Content-Length:  22 \r\n", kName), {400}},
      {"a Content-Length with letters", Post("Content-Length: 22abc\r\n", kName), {400}},
      {"a negative Content-Length", Post("Content-Length: -1\r\n", kName), {400}},
      {"a Content-Length of 2^64+1", Post("Content-Length: 18446744073709551617\r\n", kName), {400}},
      {"a coding other than chunked", Post("Transfer-Encoding: gzip\r\n", kName), {400}},
      {"chunked twice",
       Post("Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n"),
       {400}},
      {"a folded field", Post("Content-Length: 22\r\nX-Note: a\r\n b\r\n", kName), {400}},
      {"no Host", "GET /healthz HTTP/1.1\r\n\r\n", {400}},
      {"two Hosts", "GET /healthz HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", {400}},
      {"bare line feeds", "GET /healthz HTTP/1.1\nHost: fernhollow\n\n", {400}},
      {"a target that is not a path",
       "GET http://fernhollow/healthz HTTP/1.1\r\nHost: fernhollow\r\n\r\n",
       {400}},
      {"a broken escape in the target",
       "GET /v1/boards/best%zzscore/top HTTP/1.1\r\nHost: fernhollow\r\n\r\n",
       {400}},
      {"a header over 8 KiB",
       "GET /healthz HTTP/1.1\r\nHost: fernhollow\r\nX-Pad: " + std::string(9000, 'a') + "\r\n\r\n",
       {431}},
      {"a body over 64 KiB", Post("Content-Length: 70000\r\n", std::string(70000, ' ')), {413}},
      {"a chunked body over 64 KiB",
       Post("Transfer-Encoding: chunked\r\n", "11170\r\n" + std::string(70000, ' ')),
       {413}},
      {"an expectation other than 100-continue",
       Post("Expect: miracles\r\nContent-Length: 22\r\n", kName),
       {417}},
      // The same layer frames the honest forms as they are.
      {"a chunked body",
       Post("Transfer-Encoding: chunked\r\n", "5\r\n{\"dis\r\n11\r\nplay_name\":\"Fox\"}\r\n0\r\n\r\n"),
       {201}},
      {"100-continue", Post("Expect: 100-continue\r\nContent-Length: 22\r\n", kName), {100, 201}},
      {"HTTP/1.0 without Host", "GET /healthz HTTP/1.0\r\n\r\n", {200}},
  };
  for (const auto& c : cases) {
    const auto answers = Exchange(server.Port(), c.bytes);
    // Compares the whole list, not just the first status, so an extra answer fails the case.
    EXPECT_EQ(Statuses(answers), c.statuses) << c.what;
    // After a framing error nobody can tell where the next request starts, so the answer must also
    // announce that the connection closes.
    if (!answers.empty() && answers.back().status >= 400) {
      EXPECT_TRUE(json::parse(answers.back().message.body(), nullptr, false).contains("error")) << c.what;
      EXPECT_FALSE(answers.back().message.keep_alive()) << c.what;
    }
  }
  // The server is none the worse for them.
  EXPECT_EQ(server.Client().Get("/healthz")->status, 200);
}

// Sends seven requests in one go and expects seven answers in the same order. The refused HEAD in
// the middle must not end the connection, since two more requests follow it.
TEST(HttpLayer, AnswersPipelinedRequestsInOrderAndHeadAsGetWithoutTheBody) {
  TempFolder folder;
  ServerProcess server(folder.path, Args(folder));
  // Ends after the Host field without the blank line, so that the POST can add its Content-Length;
  // the others close the header with one more CRLF.
  const std::string host = " HTTP/1.1\r\nHost: fernhollow\r\n";
  const std::string bytes = "GET /healthz" + host + "\r\n" +   //
                            "HEAD /healthz" + host + "\r\n" +  //
                            "POST /v1/players" + host + "Content-Length: 22\r\n\r\n" + kName +
                            "HEAD /v1/boards/best_score/top?limit=5" + host + "\r\n" +  //
                            "HEAD /v1/players" + host + "\r\n" +                        // a POST route
                            "GET /v1/config" + host + "\r\n" +                          //
                            "GET /no-such-thing" + host + "\r\n";
  // 1, 3 and 4 are the zero-based positions of the HEAD requests. Their answers may state a
  // Content-Length with no body after it, so a reader has to know which they are or it would take
  // the next answer for the body.
  const auto answers = Exchange(server.Port(), bytes, {1, 3, 4});
  // HEAD follows the GET routes: the board gives 200, while /v1/players, asked here as a POST
  // route, gives 405. An unknown path gives 404.
  ASSERT_EQ(Statuses(answers), (std::vector<int>{200, 200, 201, 200, 405, 200, 404}));
  // HEAD says what GET would send and sends none of it (the answers after it would not
  // parse otherwise).
  EXPECT_EQ(answers[1].message[boost::beast::http::field::content_length],
            std::to_string(answers[0].message.body().size()));
  EXPECT_TRUE(answers[1].message.body().empty());
  EXPECT_EQ(json::parse(answers[2].message.body())["display_name"], "Fox");
  EXPECT_TRUE(json::parse(answers[5].message.body()).contains("config_version"));
  for (const auto& a : answers) EXPECT_EQ(a.message["X-Content-Type-Options"], "nosniff");
}

TEST(HttpLayer, ClosesAKeptAliveConnectionOnceItIdles) {
  TempFolder folder;
  ServerProcess server(folder.path, Args(folder, {"--keep-alive-s", "1"}));
  RawConnection connection(server.Port());
  ASSERT_TRUE(connection.Send("GET /healthz HTTP/1.1\r\nHost: fernhollow\r\n\r\n"));
  bool closed = false;
  // The answer, kept alive: the connection stays open for a next request.
  const auto answers = ParseAnswers(connection.ReceiveUntil("\"ok\"}", std::chrono::seconds(10), &closed));
  ASSERT_EQ(Statuses(answers), std::vector<int>{200});
  EXPECT_TRUE(answers[0].message.keep_alive());
  // Checked straight after the answer, so that the close seen below comes from idling and not from
  // the answer itself.
  EXPECT_FALSE(closed);
  // The idle limit is 1 second; 30 only bounds the wait on a slow machine.
  EXPECT_TRUE(connection.ClosedByServer(std::chrono::seconds(30)));
}

// A client that sends one byte a second renews no timeout: the request's header has a
// deadline from its first byte. Hundreds of them hold no thread and keep no one else
// waiting; the server closes each at its deadline.
TEST(HttpLayer, ServesOthersWhileHundredsOfClientsTrickleAByteASecondAndClosesThemAtTheirDeadline) {
  TempFolder folder;
  ServerProcess server(folder.path, Args(folder, {"--request-timeout-s", "4"}));
  constexpr int kSlow = 300;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < kSlow; ++i) {
    slow.push_back(std::make_unique<RawConnection>(server.Port()));
    ASSERT_TRUE(slow.back()->Connected());
  }
  std::atomic<bool> done{false};
  // The thread must be joined before the test returns, because destroying a running std::thread
  // ends the program. That is why only EXPECT checks, which do not return, stand between here and
  // the join.
  std::thread trickle([&] {
    // This never reaches the blank line that ends a header, so none of these requests is ever
    // complete. At 113 bytes, one each second, it would last nearly two minutes, far beyond the
    // 4-second deadline.
    const std::string header = "GET /healthz HTTP/1.1\r\nHost: fernhollow\r\nX-Slow: " + std::string(64, 'a');
    for (std::size_t byte = 0; byte < header.size() && !done; ++byte) {
      for (auto& c : slow) c->Send(header.substr(byte, 1));  // refused once the server closed it
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  });
  // Meanwhile a player's requests are answered, one connection and then fresh ones.
  auto client = server.Client();
  client.set_read_timeout(10);
  int answered = 0, asked = 0;
  // Seven seconds covers both the time when all the slow connections are open and the time after
  // their 4-second deadline.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(7);
  while (std::chrono::steady_clock::now() < until) {
    ++asked;
    auto fresh = server.Client();
    // Odd rounds reuse the one client and even rounds connect anew, so both an open connection and
    // a new one are shown to be served.
    const auto res = (asked % 2 ? client : fresh).Get("/healthz");
    if (res && res->status == 200) ++answered;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(answered, asked);
  int closed = 0;
  // The trickle is still running while this counts, so a close cannot be put down to clients that
  // fell silent. done is set only afterwards.
  for (auto& c : slow) closed += c->ClosedByServer(std::chrono::seconds(20)) ? 1 : 0;
  done = true;
  trickle.join();
  EXPECT_EQ(closed, kSlow);
}

// Fills the server up to a cap with connections that stay open, checks that one more is turned
// away, then frees a place and checks that it can be used again.
TEST(HttpLayer, RefusesConnectionsOverTheCapsWith503) {
  TempFolder folder;
  const struct {
    const char* what;
    std::vector<std::string> options;
    std::vector<const char*> held;  // the addresses connected first
  } cases[] = {
      {"per address", {"--max-connections-per-address", "2"}, {"127.0.0.1", "127.0.0.1", "127.0.0.2"}},
      {"in all", {"--max-connections", "2"}, {"127.0.0.2", "127.0.0.3"}},
  };
  for (const auto& c : cases) {
    ServerProcess server(folder.path, Args(folder, c.options));
    std::vector<std::unique_ptr<RawConnection>> held;
    for (const char* from : c.held) {
      held.push_back(std::make_unique<RawConnection>(server.Port(), from));
      // Each is served: the cap counts it.
      ASSERT_TRUE(held.back()->Send("GET /healthz HTTP/1.1\r\nHost: fernhollow\r\n\r\n")) << c.what;
      EXPECT_NE(held.back()->ReceiveUntil("\"ok\"}", std::chrono::seconds(10)).find("200 OK"),
                std::string::npos)
          << c.what;
    }
    const auto refused = Exchange(server.Port(), "GET /healthz HTTP/1.1\r\nHost: fernhollow\r\n\r\n");
    // The refusal is a proper HTTP answer, not a bare close, so a client can read when to try
    // again.
    ASSERT_EQ(Statuses(refused), std::vector<int>{503}) << c.what;
    EXPECT_EQ(refused[0].message["Retry-After"], "1");
    // One leaves: its place is free again (the server hears of it a moment later).
    held.front().reset();
    std::vector<int> statuses;
    // HTTP/1.0 closes after its answer by default, so a probe does not go on holding the place it
    // tests. 100 tries with 100 ms between them allow about 10 seconds.
    for (int i = 0; i < 100; ++i) {
      statuses = Statuses(Exchange(server.Port(), "GET /healthz HTTP/1.0\r\n\r\n"));
      if (statuses == std::vector<int>{200}) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(statuses, std::vector<int>{200}) << c.what;
  }
}

namespace {

// Gives the form a Content-Security-Policy hash takes. The 32-byte digest becomes 44 characters of
// base64, and EVP_EncodeBlock also writes a closing NUL, so 64 bytes are ample; the resize to the
// returned length cuts the rest off.
std::string Sha256Base64(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  std::string encoded(64, '\0');
  encoded.resize(static_cast<std::size_t>(
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest, static_cast<int>(length))));
  return encoded;
}

// Returns what lies between the first open and the first close after it, or nothing if either is
// absent. For "<style>a</style>" the start is 0 and the end is 8, so the text is the 8 - 0 - 7 = 1
// character from position 7.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  const auto start = text.find(open);
  if (start == std::string::npos) return {};
  const auto end = text.find(close, start + open.size());
  return end == std::string::npos ? std::string()
                                  : text.substr(start + open.size(), end - start - open.size());
}

}  // namespace

// Recomputes the hashes from the page as served and looks for them in the policy, so an edit to
// the script or style that does not reach the policy fails here and not as a dead page in a
// browser.
TEST(HttpLayer, ServesTheOperatorsPageWithAPolicyThatAllowsOnlyItsOwnScriptAndStyle) {
  TempFolder folder;
  ServerProcess server(folder.path, Args(folder));
  const auto page = server.Client().Get("/admin");
  ASSERT_TRUE(page);
  const std::string policy = page->get_header_value("Content-Security-Policy");
  for (const char* part : {"default-src 'none'", "connect-src 'self'", "frame-ancestors 'none'",
                           "base-uri 'none'", "form-action 'none'"})
    EXPECT_NE(policy.find(part), std::string::npos) << part << " in " << policy;
  // Allowing inline code in general would defeat naming the one script and style by hash.
  EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);
  // The page's one script and one style are the ones the policy names.
  const std::string script = Between(page->body, "<script>", "</script>");
  const std::string style = Between(page->body, "<style>", "</style>");
  // Between finds only tags without attributes. Stopping on an empty text keeps the hash of
  // nothing from being compared below.
  ASSERT_FALSE(script.empty());
  ASSERT_FALSE(style.empty());
  // The hash covers every byte between the tags, white space included, as a browser computes it.
  // The search text also requires it to be the first source after script-src.
  EXPECT_NE(policy.find("script-src 'sha256-" + Sha256Base64(script) + "'"), std::string::npos) << policy;
  EXPECT_NE(policy.find("style-src 'sha256-" + Sha256Base64(style) + "'"), std::string::npos) << policy;
  EXPECT_EQ(page->get_header_value("X-Frame-Options"), "DENY");
  EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(page->get_header_value("Referrer-Policy"), "no-referrer");
  // get_header_value shows a single value, so a header sent twice would go unnoticed without this
  // count.
  EXPECT_EQ(page->headers.count("X-Content-Type-Options"), 1u);
}
