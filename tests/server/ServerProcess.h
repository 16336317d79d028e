#pragma once
// The real fernhollow-server program started by a test on 127.0.0.1 with a port the
// system picks, and an HTTP client for it. Stopped with SIGTERM at the end (or killed,
// when a test says so).

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

class ServerProcess {
 public:
  // expectStart false: the test expects the program to refuse its options and end.
  ServerProcess(const std::filesystem::path& folder, std::vector<std::string> args, bool expectStart = true) {
    static std::atomic<int> count{0};
    log_ = folder / ("server-" + std::to_string(++count) + ".log");
    // Uploads are taken as claimed unless a test names the program that plays their replays.
    if (std::find(args.begin(), args.end(), "--verifier") == args.end())
      args.insert(args.begin(), {"--verifier", "off"});
    args.insert(args.begin(), {FH_SERVER, "--listen", "127.0.0.1:0"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, FH_SERVER, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The program says where it listens once it does (a bound wait: a broken build fails, not hangs).
    const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
    for (int i = 0; i < 600 && pid_ > 0 && port_ == 0; ++i) {
      std::smatch m;
      const std::string text = Log();
      if (std::regex_search(text, m, listening))
        port_ = std::stoi(m[1]);
      else if (Exited())
        break;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (port_ == 0 && expectStart) ADD_FAILURE() << "fernhollow-server did not start:\n" << Log();
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { Stop(SIGTERM); }

  [[nodiscard]] int Port() const { return port_; }
  // The address a game's --services option takes.
  [[nodiscard]] std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  [[nodiscard]] httplib::Client Client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(5);
    client.set_read_timeout(20);
    return client;
  }
  // Sends signal and waits for the program to end; its exit status.
  int Stop(int signal) {
    if (pid_ <= 0) return exitStatus_;
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    exitStatus_ = status;
    return status;
  }
  [[nodiscard]] std::string Log() const {
    std::ifstream in(log_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  bool Exited() {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      exitStatus_ = status;
      return true;
    }
    return false;
  }

  std::filesystem::path log_;
  pid_t pid_ = -1;
  int port_ = 0;
  int exitStatus_ = 0;
};

// A server's arguments on the store db with its rate limits off (tests send bursts from
// one address), then more.
inline std::vector<std::string> UnlimitedServerArgs(const std::string& db,
                                                    std::vector<std::string> more = {}) {
  std::vector<std::string> args = {
      "--db", db, "--rate-per-token", "0", "--rate-per-address", "0", "--registrations-per-address", "0"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Registers a new player through the server's interface; the player's bearer token,
// empty (and a test failure) when the server refused.
inline std::string RegisterPlayer(httplib::Client& client, const std::string& name) {
  const auto res =
      client.Post("/v1/players", nlohmann::json{{"display_name", name}}.dump(), "application/json");
  EXPECT_TRUE(res && res->status == 201) << (res ? res->body : "no answer");
  return res && res->status == 201 ? nlohmann::json::parse(res->body).value("token", "") : "";
}

// A certificate for 127.0.0.1 signed by itself, with its key, which the openssl program
// writes into folder; nothing where that program is missing or fails.
struct TlsFiles {
  std::string cert;
  std::string key;
};
inline std::optional<TlsFiles> MakeSelfSignedCertificate(const std::filesystem::path& folder) {
  TlsFiles files{(folder / "cert.pem").string(), (folder / "key.pem").string()};
  const std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
      "subjectAltName=IP:127.0.0.1 -keyout " +
      files.key + " -out " + files.cert + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) return std::nullopt;
  return files;
}

}  // namespace test_support
