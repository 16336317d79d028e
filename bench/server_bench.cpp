// The service's figures at scale, measured inside the server (Service::Handle, no
// network): a board of a million players, then the rank of a player, the top 10, a page
// of 10 around a player, and an upload, each timed one by one for its p50 and p99.
//
//   server_bench board [PLAYERS] [DB]   fill a fresh board and time the four requests
//   server_bench fill DB PLAYERS TOKENS fill a board for a load run (wrk) and write
//                                       the first 10,000 players' tokens, one a line
//
// DB is a --db text; board defaults to a SQLite file in /tmp that it removes after.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "server/Service.h"
#include "server/Store.h"
#include "server/Tokens.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Filled {
  std::vector<std::string> ids;
  std::vector<std::string> tokens;
};

// Players named like the game names them (an animal and a number), values spread over
// 0..10,000,000 so that most are distinct, some tie.
Filled Fill(server::Store& store, int players) {
  Filled filled;
  std::mt19937 random(7);
  const char* animals[] = {"Fox", "Owl", "Hare", "Badger", "Heron", "Stoat", "Wren", "Otter"};
  constexpr int kChunk = 100000;
  for (int start = 0; start < players; start += kChunk) {
    const int count = std::min(kChunk, players - start);
    std::vector<server::PlayerRecord> records;
    std::vector<std::string> hashes;
    std::vector<std::int64_t> values;
    for (int i = 0; i < count; ++i) {
      const std::string id = server::NewPlayerId();
      const std::string token = server::NewToken();
      records.push_back({id, std::string(animals[random() % 8]) + " " + std::to_string(start + i)});
      hashes.push_back(server::HashToken(token));
      values.push_back(static_cast<std::int64_t>(random() % 10000000));
      filled.ids.push_back(id);
      filled.tokens.push_back(token);
    }
    store.BulkLoad(records, hashes, "best_score", values);
  }
  return filled;
}

void Report(const char* what, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) {
    return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))];
  };
  std::printf("%-28s n=%-6zu p50 %8.1f us   p99 %8.1f us   max %8.1f us\n", what, micros.size(), at(0.5),
              at(0.99), micros.back());
}

int Board(int players, std::string db) {
  const bool scratch = db.empty();
  const auto file = std::filesystem::temp_directory_path() / "fernhollow-server-bench.db";
  if (scratch) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
    db = "sqlite:" + file.string();
  }
  auto store = server::OpenStore(db, 8);
  auto started = Clock::now();
  const Filled filled = Fill(*store, players);
  std::printf("filled %d players in %.1f s\n", players,
              std::chrono::duration<double>(Clock::now() - started).count());
  started = Clock::now();
  server::ServiceOptions options;
  options.ratePerToken = 0;
  options.ratePerAddress = 0;
  server::Service service(*store, options);
  std::printf("rank index read from the store in %.1f s\n",
              std::chrono::duration<double>(Clock::now() - started).count());

  std::mt19937 random(11);
  auto request = [&](const char* method, std::string target, const std::string& token,
                     std::string body = "") {
    server::ApiRequest r;
    r.method = method;
    const auto q = target.find('?');
    r.path = target.substr(0, q);
    if (q != std::string::npos) r.query.emplace("limit", target.substr(target.find('=', q) + 1));
    r.authorization = "Bearer " + token;
    r.body = std::move(body);
    r.remoteAddress = "127.0.0.1";
    return r;
  };
  auto time = [&](const char* what, int count, auto make) {
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const auto r = make();
      const auto t0 = Clock::now();
      const auto answer = service.Handle(r);
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      if (answer.status != 200) {
        std::printf("%s answered %d: %s\n", what, answer.status, answer.body.c_str());
        return;
      }
    }
    Report(what, micros);
  };
  auto anyToken = [&] { return filled.tokens[random() % filled.tokens.size()]; };
  // Warm the token cache the way a running server has it.
  for (int i = 0; i < 20000; ++i) service.Handle(request("GET", "/v1/players/me", anyToken()));
  time("rank (around-me, 1 row)", 20000,
       [&] { return request("GET", "/v1/boards/best_score/around-me?limit=1", anyToken()); });
  time("top 10", 20000, [&] { return request("GET", "/v1/boards/best_score/top?limit=10", anyToken()); });
  time("page of 10 around a player", 20000,
       [&] { return request("GET", "/v1/boards/best_score/around-me?limit=10", anyToken()); });
  time("upload (better value)", 5000, [&] {
    return request("POST", "/v1/boards/best_score/scores", anyToken(),
                   "{\"value\": " + std::to_string(10000000 + random() % 1000000) + "}");
  });
  if (scratch) {
    store.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
  }
  return 0;
}

int FillForLoad(const std::string& db, int players, const std::string& tokensFile) {
  auto store = server::OpenStore(db, 2);
  const Filled filled = Fill(*store, players);
  std::ofstream out(tokensFile);
  for (std::size_t i = 0; i < filled.tokens.size() && i < 10000; ++i) out << filled.tokens[i] << "\n";
  std::printf("filled %d players; tokens of the first %zu in %s\n", players,
              std::min<std::size_t>(10000, filled.tokens.size()), tokensFile.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "board";
  try {
    if (mode == "board") return Board(argc > 2 ? std::stoi(argv[2]) : 1000000, argc > 3 ? argv[3] : "");
    if (mode == "fill" && argc == 5) return FillForLoad(argv[2], std::stoi(argv[3]), argv[4]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "server_bench: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: server_bench board [PLAYERS] [DB] | server_bench fill DB PLAYERS TOKENS\n");
  return 2;
}
