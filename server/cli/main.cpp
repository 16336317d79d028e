// fernhollow-server: the online service of the game (boards, players, remote
// configuration, analytics). See README.md and docs/server.md.

#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "server/HttpServer.h"
#include "server/RemoteConfig.h"
#include "server/Service.h"
#include "server/Store.h"

namespace {

std::string ReadFile(const std::string& path, const char* what) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + what + " " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The default database: a file beside the server's program.
std::string DefaultDb() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return "sqlite:" +
         ((ec ? std::filesystem::path(".") : exe.parent_path()) / "fernhollow-server.db").string();
}

std::map<std::string, std::string> ReadConfigFile(const std::string& path) {
  const auto body = nlohmann::json::parse(ReadFile(path, "--config-file"), nullptr, false);
  if (!body.is_object())
    throw std::runtime_error("--config-file " + path + " must hold one JSON object of key to text");
  std::map<std::string, std::string> config;
  for (const auto& [key, value] : body.items()) {
    if (!server::IsRemoteConfigKey(key))
      throw std::runtime_error("--config-file " + path + ": unknown key \"" + key + "\"");
    if (!value.is_string())
      throw std::runtime_error("--config-file " + path + ": the value of \"" + key + "\" must be a text");
    config[key] = value.get<std::string>();
  }
  return config;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"fernhollow-server: the game's online service"};
  std::string listen = "127.0.0.1:8080";
  std::string db = DefaultDb();
  std::string adminTokenFile, tlsCert, tlsKey, configFile;
  int threads = 64, handlers = 0, connections = 16, syncMs = 20;
  server::ServiceOptions options;
  cli.add_option("--listen", listen, "HOST:PORT to listen on")->capture_default_str();
  cli.add_option("--db", db, "sqlite:PATH or postgresql://...")->capture_default_str();
  cli.add_option("--admin-token-file", adminTokenFile, "file holding the operator's token (opens /v1/admin)");
  cli.add_option("--tls-cert", tlsCert, "PEM certificate: serve HTTPS");
  cli.add_option("--tls-key", tlsKey, "PEM private key of --tls-cert");
  cli.add_option("--config-file", configFile,
                 "JSON object: the remote configuration stored when there is none");
  cli.add_option("--threads", threads, "worker threads (each serves one connection at a time)")
      ->capture_default_str()
      ->check(CLI::Range(1, 4096));
  cli.add_option("--handlers", handlers,
                 "requests handled at once, the others waiting their turn (0: twice the cores)")
      ->capture_default_str()
      ->check(CLI::Range(0, 4096));
  cli.add_option("--connections", connections, "database connections")
      ->capture_default_str()
      ->check(CLI::Range(1, 1024));
  cli.add_option("--sync-interval-ms", syncMs,
                 "how stale the rank index may get before catching up with the database")
      ->capture_default_str()
      ->check(CLI::Range(0, 60000));
  cli.add_option("--rate-per-token", options.ratePerToken,
                 "requests per second per player token (0: no limit)")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 1e9));
  cli.add_option("--rate-per-address", options.ratePerAddress,
                 "requests per second per address (0: no limit)")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 1e9));
  cli.add_option("--registrations-per-address", options.registrationsPerAddress,
                 "new players per second per address, bursts of 20 (0: no limit)")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 1e9));
  cli.add_option(
         "--anonymous-events-per-address", options.anonymousEventsPerAddress,
         "batches of analytics events without a token per second per address, bursts of 20 (0: no limit)")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 1e9));
  CLI11_PARSE(cli, argc, argv);
  options.burstPerToken = options.ratePerToken * 2;
  options.burstPerAddress = options.ratePerAddress * 2;
  options.syncInterval = std::chrono::milliseconds(syncMs);

  // Signals go to one thread that waits for them; the workers never see them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  try {
    server::HttpOptions http;
    if (!server::ParseListen(listen, http.host, http.port)) {
      throw std::runtime_error("--listen must be HOST:PORT, e.g. 127.0.0.1:8080; got \"" + listen + "\"");
    }
    http.threads = threads;
    http.handlers = handlers;
    http.tlsCert = tlsCert;
    http.tlsKey = tlsKey;
    if (tlsCert.empty() != tlsKey.empty()) throw std::runtime_error("--tls-cert and --tls-key go together");
    if (!adminTokenFile.empty()) {
      std::string token = ReadFile(adminTokenFile, "--admin-token-file");
      while (!token.empty() && std::isspace(static_cast<unsigned char>(token.back()))) token.pop_back();
      if (token.size() < 16)
        throw std::runtime_error("--admin-token-file " + adminTokenFile +
                                 ": the token needs at least 16 characters");
      options.adminToken = token;
    }
    if (!configFile.empty()) options.initialConfig = ReadConfigFile(configFile);

    auto store = server::OpenStore(db, connections);
    server::Service service(*store, options);
    server::HttpServer httpServer(service, http);
    const int port = httpServer.Bind();
    // The database text may hold a password: only its kind is logged.
    spdlog::info("fernhollow-server listening on {}:{} ({}, store {}, schema version {})", http.host, port,
                 tlsCert.empty() ? "http" : "https", db.rfind("sqlite:", 0) == 0 ? db : "postgresql",
                 store->SchemaVersion());
    std::thread stopper([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      spdlog::info("signal {}: finishing the requests in progress", signal);
      httpServer.Stop();
    });
    httpServer.Serve();
    // Serve can also end without a signal (the listener failed): wake the waiting thread.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    spdlog::info("fernhollow-server stopped");
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
    return 1;
  }
  return 0;
}
