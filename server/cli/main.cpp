// fernhollow-server: the online service of the game (boards, players, remote
// configuration, analytics). See README.md and docs/server.md.

#include <spdlog/spdlog.h>
#include <sys/resource.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdlib>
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

// Reads the whole file in binary mode, so its bytes come back unchanged. The caller passes its
// option's name as what, so the error tells the operator which option to correct.
std::string ReadFile(const std::string& path, const char* what) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + what + " " + path);
  std::ostringstream text;
  // An empty file inserts nothing and sets only the stream's fail bit, so the result is an empty
  // string, not an error; callers judge the content themselves.
  text << in.rdbuf();
  return text.str();
}

// The folder of the server's program ("." when it cannot be told).
std::filesystem::path ProgramFolder() {
  // With an error code, read_symlink reports failure through ec instead of throwing. The link
  // gives the program's real path, whatever the working directory or the name it was started by.
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(".") : exe.parent_path();
}

// The default database: a file in the state folder the service manager gives the server
// (StateDirectory= sets STATE_DIRECTORY; the first folder when it names several), else a
// file beside the server's program, as in a build tree.
std::string DefaultDb() {
  // A variable that is set but empty counts as unset.
  if (const char* state = std::getenv("STATE_DIRECTORY"); state && *state) {
    // With "/var/lib/a:/var/lib/b" this takes "/var/lib/a". Without a colon, find returns npos and
    // substr keeps the whole text.
    const std::string first = std::string(state).substr(0, std::string(state).find(':'));
    // A list that starts with a colon leaves first empty; it then falls through to the program's
    // folder, not to a path relative to the working directory.
    if (!first.empty()) return "sqlite:" + (std::filesystem::path(first) / "fernhollow-server.db").string();
  }
  return "sqlite:" + (ProgramFolder() / "fernhollow-server.db").string();
}

// The game's program that plays the uploads' replays: beside the server's, in app/ below
// it (a build tree) or in ../games (the packages install the game to /usr/games).
std::string DefaultVerifier() {
  const auto folder = ProgramFolder();
  std::error_code ec;
  // The order decides: the first candidate that exists wins. For a server in /usr/bin the last one
  // is /usr/games/fernhollow. The error code makes a path that cannot be examined count as absent
  // instead of throwing.
  for (const auto& candidate :
       {folder / "fernhollow", folder / "app" / "fernhollow", folder.parent_path() / "games" / "fernhollow"})
    if (std::filesystem::exists(candidate, ec)) return candidate.string();
  // Nothing was found: the first candidate is still returned, so that main's check can name a
  // concrete path in its error, and --help has a default to show.
  return (folder / "fernhollow").string();
}

std::map<std::string, std::string> ReadConfigFile(const std::string& path) {
  // The last argument turns exceptions off: malformed JSON gives a discarded value, which is not
  // an object, so it ends in the same error as an array or a bare number.
  const auto body = nlohmann::json::parse(ReadFile(path, "--config-file"), nullptr, false);
  if (!body.is_object())
    throw std::runtime_error("--config-file " + path + " must hold one JSON object of key to text");
  std::map<std::string, std::string> config;
  // One bad entry refuses the whole file, so a partly read configuration is never returned. An
  // empty object is accepted and gives an empty map.
  for (const auto& [key, value] : body.items()) {
    if (!server::IsRemoteConfigKey(key))
      throw std::runtime_error("--config-file " + path + ": unknown key \"" + key + "\"");
    // Numbers and booleans are not converted: 5 is refused where "5" is accepted.
    if (!value.is_string())
      throw std::runtime_error("--config-file " + path + ": the value of \"" + key + "\" must be a text");
    config[key] = value.get<std::string>();
  }
  return config;
}

// Every connection is a file descriptor: the soft limit (often 1024) goes up to the hard
// one, which the operator may set (LimitNOFILE, ulimit -Hn).
void RaiseOpenFileLimit() {
  rlimit limit{};
  // Leaves the limit alone when it cannot be read or already stands at the maximum.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  // A failure only warns: the server goes on with the limit it had.
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) spdlog::warn("cannot raise the open-file limit");
}

}  // namespace

// Parses the options into locals and option structs, converts units, prepares signals and limits,
// then builds store, service and HTTP server and blocks in Serve. Returns 0 after an orderly stop
// and 1 when anything in the try block throws.
int main(int argc, char** argv) {
  CLI::App cli{"fernhollow-server: the game's online service"};
  std::string listen = "127.0.0.1:8080";
  std::string db = DefaultDb();
  std::string adminTokenFile, tlsCert, tlsKey, configFile;
  int connections = 16, syncMs = 20;
  server::HttpOptions http;
  // The command line takes whole seconds as int, so the durations' defaults are copied out here
  // and written back after parsing. A new option of this kind needs both steps, or its value is
  // ignored.
  int requestTimeout = static_cast<int>(http.requestTimeout.count());
  int keepAlive = static_cast<int>(http.keepAlive.count());
  server::ServiceOptions options;
  cli.add_option("--listen", listen, "HOST:PORT to listen on")->capture_default_str();
  cli.add_option("--db", db, "sqlite:PATH or postgresql://...")->capture_default_str();
  cli.add_option("--admin-token-file", adminTokenFile, "file holding the operator's token (opens /v1/admin)");
  cli.add_option("--tls-cert", tlsCert, "PEM certificate: serve HTTPS");
  cli.add_option("--tls-key", tlsKey, "PEM private key of --tls-cert");
  cli.add_option("--config-file", configFile,
                 "JSON object: the remote configuration stored when there is none");
  cli.add_option("--io-threads", http.ioThreads,
                 "threads reading and writing the connections (0: a quarter of the cores, 1 to 4)")
      ->capture_default_str()
      ->check(CLI::Range(0, 256));
  cli.add_option("--threads", http.threads,
                 "threads running the handlers (a handler may wait on the database on one)")
      ->capture_default_str()
      ->check(CLI::Range(1, 4096));
  cli.add_option("--handlers", http.handlers,
                 "requests handled at once, the others waiting their turn (0: twice the cores)")
      ->capture_default_str()
      ->check(CLI::Range(0, 4096));
  cli.add_option("--max-header-bytes", http.maxHeaderBytes,
                 "largest request line and header fields (larger: 431)")
      ->capture_default_str()
      ->check(CLI::Range(1024, 1024 * 1024));
  cli.add_option("--request-timeout-s", requestTimeout,
                 "seconds a request's header may take from its first byte (and an answer to be written)")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
  cli.add_option("--min-body-rate", http.minBodyRate,
                 "bytes a second a request's body must arrive at, beyond the request timeout")
      ->capture_default_str()
      ->check(CLI::Range(1, 1 << 30));
  cli.add_option("--keep-alive-s", keepAlive, "seconds an idle connection is kept open")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
  cli.add_option("--max-connections", http.maxConnections,
                 "connections open at once (0: as many as the open-file limit allows)")
      ->capture_default_str()
      ->check(CLI::Range(0, 10000000));
  cli.add_option("--max-connections-per-address", http.maxConnectionsPerAddress,
                 "connections open at once from one address (0: no cap; a load run from one machine)")
      ->capture_default_str()
      ->check(CLI::Range(0, 10000000));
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
  // Both bounds are written as std::int64_t because Range deduces one type from its two arguments,
  // here the option's own type.
  cli.add_option("--events-per-player-per-day", options.eventsPerPlayerPerDay,
                 "analytics events a player may send a day (UTC) (0: no limit)")
      ->capture_default_str()
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{1000000000}));
  cli.add_option("--events-per-address-per-day", options.eventsPerAddressPerDay,
                 "analytics events without a token an address may send a day (UTC) (0: no limit)")
      ->capture_default_str()
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{1000000000}));
  cli.add_option("--events-kept", options.eventsKept,
                 "analytics events kept in all; past it the oldest days are dropped (0: no limit)")
      ->capture_default_str()
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{1000000000000}));
  std::string verifier = DefaultVerifier(), content;
  server::ReplayCheckerOptions replays;
  // The default is held in milliseconds and divided down to seconds, so a part of a second in it
  // would be lost even when the option is not given.
  int replayTimeout = static_cast<int>(replays.wallTimeout.count() / 1000);
  int replayMemoryMb = static_cast<int>(replays.memoryBytes >> 20);
  cli.add_option("--verifier", verifier,
                 "the game's program that plays each upload's replay (--verify-replay); off: uploads are "
                 "taken as claimed, for load runs only")
      ->capture_default_str();
  cli.add_option("--content", content, "the game's content folder the verifier plays on (default: its own)");
  cli.add_option("--replay-players", replays.atOnce, "replays played at once (others wait, then 503)")
      ->capture_default_str()
      ->check(CLI::Range(1, 256));
  cli.add_option("--replay-cpu-s", replays.cpuSeconds, "CPU seconds one replay may take")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
  cli.add_option("--replay-timeout-s", replayTimeout, "seconds one replay may take before it is killed")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
  cli.add_option("--replay-memory-mb", replayMemoryMb, "memory one replay's player may take (0: no cap)")
      ->capture_default_str()
      ->check(CLI::Range(0, 1 << 20));
  cli.add_option("--replays-kept", options.replaysKept, "a player's best replays kept per board")
      ->capture_default_str()
      ->check(CLI::Range(1, 100));
  // Returns from main here on --help or a bad option, before signals, limits or the database are
  // touched.
  CLI11_PARSE(cli, argc, argv);
  replays.wallTimeout = std::chrono::seconds(replayTimeout);
  // Widened before the shift: the largest accepted value, 1048576 MB, is 2^40 bytes and would
  // overflow an int. Zero stays zero, which means no cap.
  replays.memoryBytes = std::int64_t{replayMemoryMb} << 20;
  // Derived only after parsing, so the bursts follow the rates given: 5 requests a second allow a
  // burst of 10, and a rate of 0 gives 0.
  options.burstPerToken = options.ratePerToken * 2;
  options.burstPerAddress = options.ratePerAddress * 2;
  options.syncInterval = std::chrono::milliseconds(syncMs);
  http.requestTimeout = std::chrono::seconds(requestTimeout);
  http.keepAlive = std::chrono::seconds(keepAlive);

  // Signals go to one thread that waits for them; the workers never see them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // A new thread inherits its creator's signal mask, so the block has to come before any thread is
  // started. A thread started earlier could receive SIGTERM itself, and the default action would
  // end the process at once.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the peer has closed then fails with EPIPE instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  // Done before the HTTP server is built, since --max-connections 0 goes by the open-file limit.
  RaiseOpenFileLimit();

  try {
    if (!server::ParseListen(listen, http.host, http.port)) {
      throw std::runtime_error("--listen must be HOST:PORT, e.g. 127.0.0.1:8080; got \"" + listen + "\"");
    }
    http.tlsCert = tlsCert;
    http.tlsKey = tlsKey;
    // True when exactly one of the two is given; neither means plain HTTP.
    if (tlsCert.empty() != tlsKey.empty()) throw std::runtime_error("--tls-cert and --tls-key go together");
    if (!adminTokenFile.empty()) {
      std::string token = ReadFile(adminTokenFile, "--admin-token-file");
      while (!token.empty() && std::isspace(static_cast<unsigned char>(token.back()))) token.pop_back();
      // Measured after trailing white space, such as an editor's final newline, is cut: 15
      // characters and a newline are refused.
      if (token.size() < 16)
        throw std::runtime_error("--admin-token-file " + adminTokenFile +
                                 ": the token needs at least 16 characters");
      options.adminToken = token;
    }
    if (!configFile.empty()) options.initialConfig = ReadConfigFile(configFile);
    // With "off", options.verifier keeps its default and no ReplayChecker is made.
    if (verifier == "off") {
      spdlog::warn("--verifier off: uploads are taken as claimed, without a replay");
    } else {
      // Checked at startup, so a wrong path stops the server here and not at the first upload. The
      // text is used as a path and PATH is not searched: a bare name means a file in the working
      // directory.
      if (::access(verifier.c_str(), X_OK) != 0)
        throw std::runtime_error("--verifier " + verifier + ": not a program this server can run");
      replays.program = verifier;
      replays.content = content;
      options.verifier = std::make_shared<server::ReplayChecker>(replays);
    }

    // Service is built on the store and HttpServer on the service, so the order of these
    // declarations matters: destruction runs in reverse, and each object outlives the one that
    // uses it.
    auto store = server::OpenStore(db, connections);
    server::Service service(*store, options);
    server::HttpServer httpServer(service, http);
    // Binding comes before the log line, so "listening" is logged only once Bind has returned,
    // with the port it reports.
    const int port = httpServer.Bind();
    // The database text may hold a password: only its kind is logged.
    spdlog::info("fernhollow-server listening on {}:{} ({}, store {}, schema version {})", http.host, port,
                 tlsCert.empty() ? "http" : "https", db.rfind("sqlite:", 0) == 0 ? db : "postgresql",
                 store->SchemaVersion());
    std::thread stopper([&] {
      int signal = 0;
      // sigwait takes a signal that is blocked and pending, so Stop runs in an ordinary thread and
      // is free of the restrictions on signal handlers.
      sigwait(&stopSignals, &signal);
      spdlog::info("signal {}: finishing the requests in progress", signal);
      httpServer.Stop();
    });
    // Blocks the main thread while the server runs; Stop, called from the other thread, ends it.
    httpServer.Serve();
    // Serve can also end without a signal (the listener failed): wake the waiting thread.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // The thread refers to httpServer and stopSignals, so it must end before they go out of scope;
    // destroying a thread that was not joined would also terminate the process.
    stopper.join();
    spdlog::info("fernhollow-server stopped");
  } catch (const std::exception& e) {
    // The message is passed as an argument, not as the format, so braces in it are printed as they
    // stand.
    spdlog::error("{}", e.what());
    return 1;
  }
  return 0;
}
