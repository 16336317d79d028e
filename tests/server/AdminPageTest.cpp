// The operator's page in a real browser: headless chromium driven over WebDriver by
// chromedriver, both on 127.0.0.1. Leaves a screenshot in the build folder
// (server-admin.png) for a person to look at.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>

#include <nlohmann/json.hpp>

#include "../support/TempFolder.h"
#include "ServerProcess.h"

using nlohmann::json;
using test_support::RegisterPlayer;
using test_support::ServerProcess;
using test_support::TempFolder;

namespace {

// Absolute paths, because posix_spawn runs exactly this file and does not search PATH. The test
// also looks for both files before it starts anything.
constexpr const char* kChromium = "/usr/bin/chromium";
constexpr const char* kDriver = "/usr/bin/chromedriver";
constexpr const char* kAdmin = "operator-secret-0123456789";

// The port in address is zero, so bind lets the kernel choose an unused loopback port and
// getsockname reads back which one it chose. The socket is closed before returning so that
// chromedriver can bind that number itself.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(s);
  return ntohs(address.sin_port);
}

// A WebDriver session on a chromedriver this object starts and ends.
class Browser {
 public:
  // Starts chromedriver, waits until it answers, then asks it for a headless chromium with its own
  // profile folder. A constructor cannot use the ASSERT macros, so a refused session is recorded
  // as a failure and callers must check Ready() before using the object.
  explicit Browser(const std::filesystem::path& profile) : port_(FreePort()), driver_("127.0.0.1", port_) {
    std::string portArg = "--port=" + std::to_string(port_);
    std::string allowed = "--allowed-ips=127.0.0.1";
    // The argument list must end in a null pointer, and its entries must be writable char
    // pointers, hence the named strings and the cast.
    char* argv[] = {const_cast<char*>(kDriver), portArg.data(), allowed.data(), nullptr};
    posix_spawn(&pid_, kDriver, nullptr, nullptr, argv, environ);
    // Starting a session launches the whole browser, which can outlast the client's default read
    // timeout.
    driver_.set_read_timeout(60);
    // A result is false until something answers on the port, so each failed try sleeps 50 ms, up
    // to 200 times or about 10 seconds. Any HTTP answer ends the loop, whatever its status.
    for (int i = 0; i < 200 && !driver_.Get("/status"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    json args = {"--headless",
                 "--disable-gpu",
                 "--disable-quic",
                 "--no-first-run",
                 "--disable-background-networking",
                 "--disable-component-update",
                 "--disable-sync",
                 "--window-size=1200,1500",
                 "--user-data-dir=" + profile.string()};
    if (::geteuid() == 0) args.push_back("--no-sandbox");  // chromium's sandbox refuses root
    // In a braced list, nlohmann reads string-first pairs as the members of an object, so even an
    // object with one member needs the doubled braces.
    const json capabilities = {
        {"capabilities",
         {{"alwaysMatch", {{"goog:chromeOptions", {{"binary", kChromium}, {"args", args}}}}}}}};
    const json session = Send("POST", "/session", capabilities);
    // An error answer has no sessionId at this path and gives the empty string, which is what
    // Ready() and the destructor test for.
    session_ = session.value("/value/sessionId"_json_pointer, std::string());
    if (session_.empty()) ADD_FAILURE() << "no browser session: " << session.dump();
  }
  ~Browser() {
    // The session goes first, while chromedriver can still close its chromium. Only then is the
    // driver told to end, and waitpid reaps it so that no zombie process is left.
    if (!session_.empty()) driver_.Delete("/session/" + session_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Any method other than GET is sent as a POST, with an empty JSON object when the caller gives
  // no body. No answer becomes a null value, and a body that is not JSON becomes a discarded value
  // instead of an exception.
  json Send(const std::string& method, const std::string& path, const json& body = json::object()) {
    const auto res =
        method == "GET" ? driver_.Get(path) : driver_.Post(path, body.dump(), "application/json");
    return res ? json::parse(res->body, nullptr, false) : json();
  }
  json Session(const std::string& method, const std::string& path, const json& body = json::object()) {
    return Send(method, "/session/" + session_ + path, body);
  }
  void Open(const std::string& url) { Session("POST", "/url", {{"url", url}}); }
  // WebDriver wraps an element's id in an object with one member under a fixed key, so taking the
  // first member's value avoids spelling that key out.
  std::string Element(const std::string& css) {
    const json found = Session("POST", "/element", {{"using", "css selector"}, {"value", css}});
    const auto& value = found["value"];
    return value.is_object() && !value.empty() ? value.begin()->get<std::string>() : std::string();
  }
  // Clears the field first, because sending keys would otherwise add to what is there: the second
  // token typed must replace the first.
  void Type(const std::string& css, const std::string& text) {
    const auto id = Element(css);
    Session("POST", "/element/" + id + "/clear");
    Session("POST", "/element/" + id + "/value", {{"text", text}});
  }
  void Click(const std::string& css) { Session("POST", "/element/" + Element(css) + "/click"); }
  // WebDriver runs the text as the body of a function, so a script must say return to hand a value
  // back.
  json Script(const std::string& script) {
    return Session("POST", "/execute/sync", {{"script", script}, {"args", json::array()}})["value"];
  }
  // Waits (bounded generously: a loaded machine runs chromium slowly) until the script returns true.
  bool WaitFor(const std::string& script) {
    // 600 tries with 50 ms between them make 30 seconds of sleep, plus the time the scripts take.
    for (int i = 0; i < 600; ++i) {
      // Only the JSON value true ends the wait. A script that throws, say because an element is
      // not there yet, yields an error object and is simply tried again.
      if (Script(script) == true) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Screenshot(const std::filesystem::path& file) {
    const std::string encoded = Session("GET", "/screenshot")["value"].get<std::string>();
    std::string png(encoded.size(), '\0');
    // EVP_DecodeBlock turns every 4 characters into 3 bytes and counts the padding as zero bytes.
    // "QUI=" decodes to 3 bytes, and taking off one for the "=" leaves the 2 real ones, "AB". Left
    // in, they would trail the PNG.
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(png.data()),
                                       reinterpret_cast<const unsigned char*>(encoded.data()),
                                       static_cast<int>(encoded.size()));
    std::size_t padding = 0;
    while (padding < encoded.size() && encoded[encoded.size() - 1 - padding] == '=') ++padding;
    png.resize(static_cast<std::size_t>(length) - padding);
    std::ofstream(file, std::ios::binary) << png;
  }
  [[nodiscard]] bool Ready() const { return !session_.empty(); }

 private:
  // Must stay declared before driver_, since members are initialized in this order and the client
  // is built from the port.
  int port_;
  httplib::Client driver_;
  pid_t pid_ = -1;
  std::string session_;
};

// The answer is not checked here; a best_score upload that failed would show in the board the test
// reads later.
void Upload(httplib::Client& client, const std::string& token, const std::string& board, int value) {
  client.Post("/v1/boards/" + board + "/scores", {{"Authorization", "Bearer " + token}},
              json{{"value", value}}.dump(), "application/json");
}

}  // namespace

TEST(AdminPage, OperatorEditsTheConfigurationReadsTheBoardsAndRemovesACheater) {
  if (!std::filesystem::exists(kChromium) || !std::filesystem::exists(kDriver)) {
    GTEST_SKIP() << "chromium and chromium-driver are not installed (scripts/deps)";
  }
  TempFolder folder;
  // Written before the server starts, because its command line names this file.
  std::ofstream(folder.path / "admin-token") << kAdmin << "\n";
  ServerProcess server(folder.path, {"--db", "sqlite:" + (folder.path / "s.db").string(),
                                     "--admin-token-file", (folder.path / "admin-token").string()});
  auto client = server.Client();
  const std::string fox = RegisterPlayer(client, "Fox"), owl = RegisterPlayer(client, "Owl"),
                    cheat = RegisterPlayer(client, "Cheat");
  Upload(client, fox, "best_score", 1520);
  Upload(client, owl, "best_score", 900);
  // The largest 32-bit signed value puts Cheat above Fox's 1520 and Owl's 900, so removing it must
  // change who leads.
  Upload(client, cheat, "best_score", 2147483647);
  Upload(client, fox, "max_area", 7);
  client.Post(
      "/v1/events", {{"Authorization", "Bearer " + fox}},
      json{{"events",
            {{{"t", std::time(nullptr)}, {"name", "about"}, {"key", "about_clicked"}, {"value", "x"}}}}}
          .dump(),
      "application/json");

  // Declared after the folder and the server, so it is destroyed before either of them, while its
  // profile folder is still in use.
  Browser browser(folder.path / "profile");
  ASSERT_TRUE(browser.Ready());
  const std::string page = server.Url() + "/admin";
  browser.Open(page);
  // A wrong token is refused on the page.
  browser.Type("#token", "not-the-token");
  browser.Click("#connect");
  ASSERT_TRUE(browser.WaitFor("return document.getElementById('status').textContent.startsWith('403')"));

  browser.Type("#token", kAdmin);
  browser.Click("#connect");
  ASSERT_TRUE(browser.WaitFor("return document.getElementById('status').textContent === 'Connected.'"));
  // querySelectorAll keeps document order, so this compares the ranking as well as the names.
  EXPECT_EQ(browser.Script("return [...document.querySelectorAll('#board-best_score "
                           "td:nth-child(2)')].map(td => td.textContent)"),
            (json{"Cheat", "Fox", "Owl"}));
  EXPECT_EQ(browser.Script("return document.querySelector('#events').textContent.includes('about')"), true);

  // Edit one configuration key and save: the game's GET /v1/config serves it.
  browser.Type("input[name=any_announcement]", "1,Spring festival,https://fernhollow.example/spring");
  browser.Click("#saveConfig");
  ASSERT_TRUE(
      browser.WaitFor("return document.getElementById('status').textContent === 'Configuration saved.'"));
  EXPECT_EQ(json::parse(client.Get("/v1/config")->body)["any_announcement"],
            "1,Spring festival,https://fernhollow.example/spring");

  // Find the cheater and remove its entries.
  browser.Type("#query", "Cheat");
  browser.Click("#find");
  // Exactly one button means the search found one player, so the click below cannot hit another.
  ASSERT_TRUE(browser.WaitFor("return document.querySelectorAll('#players button.remove').length === 1"));
  // A real confirm dialog would hold up the WebDriver commands that follow, so it is replaced by a
  // function that agrees. This has to happen before the click.
  browser.Script("window.confirm = () => true; return true");
  browser.Click("#players button.remove");
  ASSERT_TRUE(browser.WaitFor(
      "return document.getElementById('status').textContent.startsWith('Removed 1 entries')"));
  EXPECT_EQ(json::parse(client.Get("/v1/boards/best_score/top")->body)["entries"][0]["display_name"], "Fox");
  ASSERT_TRUE(browser.WaitFor(
      "return document.querySelector('#board-best_score td:nth-child(2)').textContent === 'Fox'"));
  browser.Type("#query", "Fox");
  browser.Click("#find");
  // With Cheat gone, Fox's 1520 is first. Waiting for this text also ensures the screenshot shows
  // the finished search.
  ASSERT_TRUE(browser.WaitFor("return document.querySelector('#players').textContent.includes('#1 (1520)')"));
  browser.Screenshot(std::filesystem::path(FH_BINARY_DIR) / "server-admin.png");
}
