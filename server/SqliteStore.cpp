/*
 * Keeps players, scores, replays, configuration and events in one SQLite database. A method passes
 * a body to Impl::With, which lends it a pooled connection and turns a full, locked or unreachable
 * database into StoreFull or StoreUnavailable. The body runs Query objects over the connection's
 * cached statements, inside a Transaction where several statements must stand or fall together.
 * Score changes and renames take numbers from one counter, score_seq, and readers ask for what
 * came after a number they give. The constructor brings the schema up to date first.
 */
#include "server/SqliteStore.h"

#include <sqlite3.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>

#include "server/ConnectionPool.h"
#include "server/EventDays.h"

namespace server {
namespace {

class SqliteError : public std::runtime_error {
 public:
  // Built right after the failing call, since a later call on the connection may replace its
  // message and code. The mask drops the extended part: 266, a failed read, becomes 10,
  // SQLITE_IOERR.
  SqliteError(sqlite3* db, const std::string& what)
      : std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory")),
        code_(db ? sqlite3_errcode(db) & 0xff : SQLITE_NOMEM) {}
  // The primary result code, kept here: a rollback on the way out resets the connection's.
  [[nodiscard]] int Code() const noexcept { return code_; }

 private:
  int code_;
};

// One connection with its prepared statements, kept for the connection's life.
class Connection {
 public:
  explicit Connection(const std::string& path) {
    // Never through a link: the game's own copy of the service lives in a data folder
    // whose every file refuses links.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      // A failed open may still give a handle, which holds the message and has to be closed. The
      // destructor does not run when a constructor throws, so both failure paths close by hand,
      // once the error has been copied.
      const SqliteError error(db_, "cannot open " + path);
      sqlite3_close(db_);
      db_ = nullptr;
      throw StoreUnavailable(error.what());
    }
    sqlite3_busy_timeout(db_, 10000);
    // The write-ahead log and its index stay on disk when the last connection closes, so
    // that a start on a disk that has filled up meanwhile finds them and serves reads
    // (making the index anew needs space).
    int persist = 1;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    try {
      // WAL lets reads go on beside a writer. With synchronous=NORMAL a power cut may lose the
      // latest commits but leaves the database consistent. Foreign keys are a setting of the
      // connection, and SubmitScores relies on them. A negative cache_size counts KiB: 32 MiB for
      // each connection.
      Exec("PRAGMA journal_mode=WAL");
      Exec("PRAGMA synchronous=NORMAL");
      Exec("PRAGMA foreign_keys=ON");
      // Pages around random players touch random pages of the players table: keep them in memory.
      Exec("PRAGMA cache_size=-32768");
    } catch (const SqliteError& e) {
      sqlite3_close(db_);
      db_ = nullptr;
      if (e.Code() == SQLITE_FULL) throw StoreFull(e.what());
      throw StoreUnavailable(e.what());
    }
  }
  ~Connection() {
    // Statements go first: sqlite3_close refuses a connection that still has one, and would leave
    // it open.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      sqlite3_free(message);
      // The connection's error code tells a full disk from a broken statement.
      throw SqliteError(db_, std::string("sqlite: ") + sql);
    }
  }

  // Statements are cached by their text, so a second Query with the same text on this connection
  // would reset the first one under its reader. Values are bound, not written into the text, which
  // keeps the cache small.
  sqlite3_stmt* Prepare(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
      sqlite3_reset(it->second);
      sqlite3_clear_bindings(it->second);
      return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      throw SqliteError(db_, "prepare");
    }
    statements_.emplace(sql, stmt);
    return stmt;
  }

  sqlite3* Db() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

// A statement on loan from a connection: binds in order, steps, reads columns.
class Query {
 public:
  Query(Connection& c, const std::string& sql) : c_(c), stmt_(c.Prepare(sql)) {}
  // Without the reset, a SELECT left before its last row would keep its read open after the
  // connection went back to the pool, holding an old view of the data.
  ~Query() { sqlite3_reset(stmt_); }
  Query& Bind(const std::string& text) {
    // SQLite counts parameters from 1, hence the increment first. SQLITE_TRANSIENT makes it copy
    // the text, so a temporary will do.
    sqlite3_bind_text(stmt_, ++index_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // NULL for an empty text.
  Query& BindOrNull(const std::string& text) {
    if (text.empty()) {
      sqlite3_bind_null(stmt_, ++index_);
      return *this;
    }
    return Bind(text);
  }
  Query& Bind(std::int64_t number) {
    sqlite3_bind_int64(stmt_, ++index_, number);
    return *this;
  }
  // True while there is a row to read.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqliteError(c_.Db(), "step");
  }
  void Run() {
    while (Step()) {
    }
  }
  std::string Text(int column) const {
    // The text is fetched before its length, since fetching may convert the value. A NULL reads as
    // an empty string here and as 0 in Int.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  sqlite3_stmt* Stmt() const { return stmt_; }

 private:
  Connection& c_;
  sqlite3_stmt* stmt_;
  int index_ = 0;
};

// Commits at Commit, rolls back when left otherwise (an exception on the way).
class Transaction {
 public:
  // write: takes the process's write lock first. SQLite lets one writer in at a time and
  // makes the others sleep and retry in growing steps; queueing them here instead keeps
  // an upload's wait to the writes ahead of it. Other processes on the same file still
  // meet the busy timeout.
  explicit Transaction(Connection& c, bool write = false) : c_(c) {
    // Held until the Transaction is destroyed, so a rollback also happens under it. The mutex is
    // one for the process and not recursive: a second write Transaction on the same thread would
    // wait for itself.
    if (write) writeLock_ = std::unique_lock(WriteMutex());
    c_.Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
  }
  ~Transaction() {
    if (!done_) sqlite3_exec(c_.Db(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    // A failed COMMIT throws before done_ is set, which leaves the destructor to roll back.
    c_.Exec("COMMIT");
    done_ = true;
  }

 private:
  static std::mutex& WriteMutex() {
    static std::mutex mutex;
    return mutex;
  }
  Connection& c_;
  std::unique_lock<std::mutex> writeLock_;
  bool done_ = false;
};

// Takes count sequence numbers in the writing transaction; the first of them. Writers
// take turns (BEGIN IMMEDIATE), so numbers are seen in the order they were given.
std::int64_t TakeSeq(Connection& c, std::int64_t count) {
  Query q(c, "UPDATE counters SET value = value + ? WHERE name = 'score_seq' RETURNING value");
  q.Bind(count);
  if (!q.Step()) throw std::runtime_error("sqlite: the score counter is missing");
  // With the counter at 10 and a count of 3 the row says 13, and 13 - 3 + 1 = 11 is the first of
  // 11, 12, 13. A rollback gives the numbers back.
  return q.Int(0) - count + 1;
}

// Each migration takes the schema from the version before it to its own version.
const char* const kMigrations[] = {
    // 1: players, boards, configuration, events.
    "CREATE TABLE players (id TEXT PRIMARY KEY, display_name TEXT NOT NULL, token_hash TEXT NOT NULL UNIQUE,"
    " created_at INTEGER NOT NULL);"
    "CREATE TABLE scores (board TEXT NOT NULL, player_id TEXT NOT NULL REFERENCES players(id), value INTEGER "
    "NOT NULL,"
    " seq INTEGER NOT NULL, PRIMARY KEY (board, player_id));"
    "CREATE INDEX scores_by_seq ON scores (seq);"
    "CREATE TABLE counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "INSERT INTO counters VALUES ('score_seq', 0);"
    "CREATE TABLE config (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE events (day TEXT NOT NULL, name TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
    " t INTEGER NOT NULL, player_id TEXT NOT NULL);"
    "CREATE INDEX events_by_day ON events (day, name);",
    // 2: events carry the game's id, each stored once.
    "ALTER TABLE events ADD COLUMN event_id TEXT;"
    "CREATE UNIQUE INDEX events_by_id ON events (event_id) WHERE event_id IS NOT NULL;",
    // 3: a rename takes a sequence number, so that every instance hears of it.
    "ALTER TABLE players ADD COLUMN name_seq INTEGER NOT NULL DEFAULT 0;"
    "CREATE INDEX players_by_name_seq ON players (name_seq) WHERE name_seq > 0;",
    // 4: the replays of accepted uploads, a player's best few per board.
    "CREATE TABLE replays (id INTEGER PRIMARY KEY AUTOINCREMENT, board TEXT NOT NULL,"
    " player_id TEXT NOT NULL REFERENCES players(id), value INTEGER NOT NULL, world TEXT NOT NULL,"
    " width INTEGER NOT NULL, millis INTEGER NOT NULL, score INTEGER NOT NULL, area INTEGER NOT NULL,"
    " hits INTEGER NOT NULL, frames INTEGER NOT NULL, build TEXT NOT NULL, replay TEXT NOT NULL,"
    " created_at INTEGER NOT NULL);"
    "CREATE INDEX replays_by_player ON replays (player_id, board, value DESC, id);",
};
// Entry i takes version i to i + 1, so a migration is added at the end together with a higher
// kSchemaVersion.
static_assert(std::size(kMigrations) == kSchemaVersion);

}  // namespace

struct SqliteStore::Impl {
  ConnectionPool<Connection> pool;
  // A connection to ":memory:" opens a database of its own, so a pool of two would split the data.
  Impl(const std::string& path, int connections)
      : pool([path] { return std::make_unique<Connection>(path); }, path == ":memory:" ? 1 : connections) {}

  // Runs body with a connection; a full disk becomes StoreFull, a database that is locked
  // or gone StoreUnavailable.
  template <typename Body>
  auto With(Body&& body) {
    // Outlives the body's Query and Transaction objects, so statements are reset and an open
    // transaction is rolled back before the connection is lent again.
    auto lease = pool.Acquire();
    try {
      return body(*lease);
    } catch (const SqliteError& e) {
      const int code = e.Code();
      if (code == SQLITE_FULL) throw StoreFull(e.what());
      if (code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_IOERR || code == SQLITE_CANTOPEN) {
        throw StoreUnavailable(e.what());
      }
      // Other errors, such as a broken constraint, go on as SqliteError; one that reaches
      // Service::Handle is answered with 500.
      throw;
    }
  }
};

SqliteStore::SqliteStore(const std::string& path, int connections)
    : impl_(std::make_unique<Impl>(path, connections)) {
  // A database already at this version is opened without a write, so that the server
  // starts (and serves reads) on a disk that has filled up.
  const bool current = impl_->With([](Connection& c) {
    // Asked first, because a SELECT on a missing table fails when it is prepared.
    Query exists(c, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'");
    if (!exists.Step()) return false;
    Query q(c, "SELECT version FROM schema_version");
    const std::int64_t version = q.Step() ? q.Int(0) : 0;
    RefuseNewerSchema(version);
    return version == kSchemaVersion;
  });
  if (current) return;
  impl_->With([](Connection& c) {
    Transaction tx(c, true);
    c.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    std::int64_t version = 0;
    {
      // Read again under the write lock, since another process may have migrated the file after
      // the first look.
      Query q(c, "SELECT version FROM schema_version");
      if (q.Step()) version = q.Int(0);
    }
    RefuseNewerSchema(version);
    // From version 2 this runs entries 2 and 3 and arrives at 4. SQLite rolls back schema changes
    // too, so a failure midway leaves the old version and its tables.
    for (auto v = version; v < kSchemaVersion; ++v) c.Exec(kMigrations[v]);
    c.Exec("DELETE FROM schema_version");
    Query(c, "INSERT INTO schema_version VALUES (?)").Bind(std::int64_t{kSchemaVersion}).Run();
    tx.Commit();
    return 0;
  });
}

SqliteStore::~SqliteStore() = default;

void SqliteStore::CreatePlayer(const PlayerRecord& player, const std::string& tokenHash, std::int64_t now) {
  impl_->With([&](Connection& c) {
    // One statement is a transaction by itself. It does not take the process's write lock, so it
    // may meet the busy timeout; a repeated id or token hash breaks a constraint and throws.
    Query(c, "INSERT INTO players (id, display_name, token_hash, created_at) VALUES (?, ?, ?, ?)")
        .Bind(player.id)
        .Bind(player.displayName)
        .Bind(tokenHash)
        .Bind(now)
        .Run();
    return 0;
  });
}

std::optional<PlayerRecord> SqliteStore::FindPlayerByTokenHash(const std::string& tokenHash) {
  return impl_->With([&](Connection& c) -> std::optional<PlayerRecord> {
    Query q(c, "SELECT id, display_name FROM players WHERE token_hash = ?");
    q.Bind(tokenHash);
    if (!q.Step()) return std::nullopt;
    return PlayerRecord{q.Text(0), q.Text(1)};
  });
}

bool SqliteStore::RenamePlayer(const std::string& playerId, const std::string& displayName) {
  return impl_->With([&](Connection& c) {
    Transaction tx(c, true);
    bool known = false;
    {
      Query q(c, "SELECT 1 FROM players WHERE id = ?");
      q.Bind(playerId);
      known = q.Step();
    }
    if (!known) return false;
    // The number is taken in the same transaction as the name, so NamesChanged shows both or
    // neither.
    Query(c, "UPDATE players SET display_name = ?, name_seq = ? WHERE id = ?")
        .Bind(displayName)
        .Bind(TakeSeq(c, 1))
        .Bind(playerId)
        .Run();
    tx.Commit();
    return true;
  });
}

std::vector<PlayerRecord> SqliteStore::FindPlayers(const std::vector<std::string>& ids) {
  return impl_->With([&](Connection& c) {
    std::vector<PlayerRecord> found;
    // The ids travel as one JSON array, so lists of different lengths use the same cached
    // statement. Rows come in no set order, unknown ids are missing and a repeated id is found
    // once.
    Query q(c, "SELECT id, display_name FROM players WHERE id IN (SELECT value FROM json_each(?))");
    q.Bind(nlohmann::json(ids).dump());
    while (q.Step()) found.push_back({q.Text(0), q.Text(1)});
    return found;
  });
}

std::vector<PlayerRecord> SqliteStore::SearchPlayers(const std::string& text, int limit) {
  return impl_->With([&](Connection& c) {
    std::vector<PlayerRecord> found;
    Query q(c,
            "SELECT id, display_name FROM players WHERE id = ?1 OR instr(display_name, ?1) > 0 "
            "ORDER BY id = ?1 DESC, display_name LIMIT ?2");
    // ?1 stands three times in the text and is bound once. An exact id sorts first, since id = ?1
    // is 1 for it and 0 elsewhere.
    q.Bind(text).Bind(std::int64_t{limit});
    while (q.Step()) found.push_back({q.Text(0), q.Text(1)});
    return found;
  });
}

std::vector<SubmitResult> SqliteStore::SubmitScores(const std::vector<ScoreUpload>& uploads) {
  return impl_->With([&](Connection& c) {
    Transaction tx(c, true);
    std::vector<SubmitResult> results;
    results.reserve(uploads.size());
    for (const auto& upload : uploads) {
      SubmitResult result;
      bool stored = false;
      {
        // The stored entry, if any, and the player's name in one look-up.
        Query q(c,
                "SELECT s.value, s.seq, p.display_name FROM players p "
                "LEFT JOIN scores s ON s.board = ?1 AND s.player_id = p.id WHERE p.id = ?2");
        q.Bind(upload.board).Bind(upload.playerId);
        // An unknown player gives no row; the INSERT below then breaks the foreign key, and the
        // exception undoes the whole batch.
        if (q.Step()) {
          // The LEFT JOIN gives NULL for a player without an entry; Int would read that as 0, the
          // same as a stored 0.
          stored = sqlite3_column_type(q.Stmt(), 0) != SQLITE_NULL;
          result.value = q.Int(0);
          result.seq = q.Int(1);
          result.displayName = q.Text(2);
        }
      }
      // An equal value keeps the older entry and its number. A removed score stands as -1, so an
      // upload of 0 replaces it.
      if (!stored || result.value < upload.value) {
        result = SubmitResult{upload.value, TakeSeq(c, 1), true, std::move(result.displayName)};
        Query(c,
              "INSERT INTO scores (board, player_id, value, seq) VALUES (?, ?, ?, ?) "
              "ON CONFLICT (board, player_id) DO UPDATE SET value = excluded.value, seq = excluded.seq")
            .Bind(upload.board)
            .Bind(upload.playerId)
            .Bind(result.value)
            .Bind(result.seq)
            .Run();
      }
      results.push_back(result);
    }
    tx.Commit();
    // An earlier upload of the same player in the batch answers the best the batch left.
    for (std::size_t i = 0; i < uploads.size(); ++i) {
      // Say one player uploads 100 and then 300 to a board, with numbers 7 and 8: the first answer
      // becomes 300 with 8 but keeps its own improved. Had the second been 50, both would carry 7
      // and nothing would change.
      for (std::size_t later = i + 1; later < uploads.size(); ++later) {
        if (uploads[later].board == uploads[i].board && uploads[later].playerId == uploads[i].playerId &&
            results[later].seq > results[i].seq) {
          results[i] = SubmitResult{results[later].value, results[later].seq, results[i].improved,
                                    results[i].displayName};
        }
      }
    }
    return results;
  });
}

std::vector<ScoreRow> SqliteStore::ScoresChanged(std::int64_t afterSeq, int limit) {
  return impl_->With([&](Connection& c) {
    std::vector<ScoreRow> rows;
    // Removed scores come along as -1. An entry that changed twice since afterSeq appears once,
    // with its latest value; after a full page the caller can go on from the last seq.
    Query q(c,
            "SELECT s.board, s.player_id, s.value, s.seq, p.display_name FROM scores s "
            "JOIN players p ON p.id = s.player_id WHERE s.seq > ? ORDER BY s.seq LIMIT ?");
    q.Bind(afterSeq).Bind(std::int64_t{limit});
    while (q.Step()) rows.push_back({q.Text(0), q.Text(1), q.Int(2), q.Int(3), q.Text(4)});
    return rows;
  });
}

std::vector<NameChange> SqliteStore::NamesChanged(std::int64_t afterSeq, int limit) {
  return impl_->With([&](Connection& c) {
    std::vector<NameChange> changes;
    // The second condition looks redundant, but SQLite can use the partial index
    // players_by_name_seq only when the query implies the index's own condition, name_seq > 0.
    Query q(c,
            "SELECT id, display_name, name_seq FROM players WHERE name_seq > ? AND name_seq > 0 "
            "ORDER BY name_seq LIMIT ?");
    q.Bind(afterSeq).Bind(std::int64_t{limit});
    while (q.Step()) changes.push_back({q.Text(0), q.Text(1), q.Int(2)});
    return changes;
  });
}

std::vector<ScoreRow> SqliteStore::RemoveScores(const std::string& playerId) {
  return impl_->With([&](Connection& c) {
    Transaction tx(c, true);
    std::vector<ScoreRow> rows;
    {
      // Scores already removed are skipped and take no new number. The boards are gathered first,
      // so the UPDATE does not change rows still being read.
      Query q(c, "SELECT board FROM scores WHERE player_id = ? AND value >= 0 ORDER BY board");
      q.Bind(playerId);
      while (q.Step()) rows.push_back({q.Text(0), playerId, -1, 0});
    }
    for (auto& row : rows) {
      row.seq = TakeSeq(c, 1);
      // Marked with -1 and a fresh number instead of deleted: ScoresChanged could not report a row
      // that is gone.
      Query(c, "UPDATE scores SET value = -1, seq = ? WHERE board = ? AND player_id = ?")
          .Bind(row.seq)
          .Bind(row.board)
          .Bind(playerId)
          .Run();
    }
    Query(c, "DELETE FROM replays WHERE player_id = ?").Bind(playerId).Run();
    tx.Commit();
    return rows;
  });
}

void SqliteStore::KeepReplay(const ReplayRecord& r, int kept) {
  impl_->With([&](Connection& c) {
    Transaction tx(c, true);
    Query(c,
          "INSERT INTO replays (board, player_id, value, world, width, millis, score, area, hits, frames, "
          "build,"
          " replay, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(r.board)
        .Bind(r.playerId)
        .Bind(r.value)
        .Bind(r.world)
        .Bind(r.width)
        .Bind(r.millis)
        .Bind(r.score)
        .Bind(r.area)
        .Bind(r.hits)
        .Bind(r.frames)
        .Bind(r.build)
        .Bind(r.replay)
        .Bind(r.createdAt)
        .Run();
    // Runs after the insert, so the new replay competes too: with 3 kept and 900, 800, 700 stored,
    // a 750 pushes out 700 and a 600 is deleted at once. On equal values the lower id, the earlier
    // replay, stays.
    Query(c,
          "DELETE FROM replays WHERE player_id = ? AND board = ? AND id NOT IN (SELECT id FROM replays"
          " WHERE player_id = ? AND board = ? ORDER BY value DESC, id LIMIT ?)")
        .Bind(r.playerId)
        .Bind(r.board)
        .Bind(r.playerId)
        .Bind(r.board)
        .Bind(std::int64_t{kept < 1 ? 1 : kept})
        .Run();
    tx.Commit();
    return 0;
  });
}

std::optional<ReplayRecord> SqliteStore::BestReplay(const std::string& playerId, const std::string& board) {
  return impl_->With([&](Connection& c) -> std::optional<ReplayRecord> {
    Query q(c,
            "SELECT value, world, width, millis, score, area, hits, frames, build, replay, created_at,"
            " (SELECT count(*) FROM replays WHERE player_id = ? AND board = ?) FROM replays"
            " WHERE player_id = ? AND board = ? ORDER BY value DESC, id LIMIT 1");
    // Plain parameters fill in text order: the counting subquery's pair first, then the outer
    // query's. The count ends up as the record's last field.
    q.Bind(playerId).Bind(board).Bind(playerId).Bind(board);
    if (!q.Step()) return std::nullopt;
    return ReplayRecord{board,    playerId, q.Int(0), q.Text(1), q.Int(2),  q.Int(3),  q.Int(4),
                        q.Int(5), q.Int(6), q.Int(7), q.Text(8), q.Text(9), q.Int(10), q.Int(11)};
  });
}

std::map<std::string, std::string> SqliteStore::LoadConfig() {
  return impl_->With([&](Connection& c) {
    std::map<std::string, std::string> config;
    Query q(c, "SELECT key, value FROM config");
    while (q.Step()) config[q.Text(0)] = q.Text(1);
    return config;
  });
}

void SqliteStore::SaveConfig(const std::map<std::string, std::string>& config) {
  impl_->With([&](Connection& c) {
    // The configuration is replaced whole: keys missing from the map are gone, and readers see the
    // old set or the new one.
    Transaction tx(c, true);
    c.Exec("DELETE FROM config");
    for (const auto& [key, value] : config)
      Query(c, "INSERT INTO config VALUES (?, ?)").Bind(key).Bind(value).Run();
    tx.Commit();
    return 0;
  });
}

bool SqliteStore::SaveConfigIfNone(const std::map<std::string, std::string>& config) {
  return impl_->With([&](Connection& c) {
    Transaction tx(c, true);
    {
      Query q(c, "SELECT 1 FROM config LIMIT 1");
      // Looked up under the write lock, so of two servers starting together one stores and the
      // other finds it done.
      if (q.Step()) return false;
    }
    for (const auto& [key, value] : config)
      Query(c, "INSERT INTO config VALUES (?, ?)").Bind(key).Bind(value).Run();
    tx.Commit();
    return true;
  });
}

std::size_t SqliteStore::AddEvents(const std::string& playerId, const std::vector<EventRecord>& events) {
  return impl_->With([&](Connection& c) {
    Transaction tx(c, true);
    std::size_t stored = 0;
    for (const auto& e : events) {
      // An event whose id is stored already is skipped, so a batch may be sent twice. An empty id
      // goes in as NULL, which the unique index leaves out, so such events are stored again.
      Query(c,
            "INSERT INTO events (day, name, key, value, t, player_id, event_id) VALUES (?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT DO NOTHING")
          .Bind(DayOf(e.t))
          .Bind(e.name)
          .Bind(e.key)
          .Bind(e.value)
          .Bind(e.t)
          .Bind(playerId)
          .BindOrNull(e.id)
          .Run();
      // 1 for a stored event, 0 for a skipped one: three events with one known id count 2.
      stored += static_cast<std::size_t>(sqlite3_changes(c.Db()));
    }
    tx.Commit();
    return stored;
  });
}

std::vector<EventCount> SqliteStore::CountEvents(const std::string& fromDay) {
  return impl_->With([&](Connection& c) {
    std::vector<EventCount> counts;
    Query q(
        c,
        "SELECT day, name, count(*) FROM events WHERE day >= ? GROUP BY day, name ORDER BY day DESC, name");
    // Days are compared as text, so fromDay must be written the way DayOf writes them.
    q.Bind(fromDay);
    while (q.Step()) counts.push_back({q.Text(0), q.Text(1), q.Int(2)});
    return counts;
  });
}

std::int64_t SqliteStore::CountAllEvents() {
  return impl_->With([](Connection& c) {
    Query q(c, "SELECT count(*) FROM events");
    return q.Step() ? q.Int(0) : std::int64_t{0};
  });
}

std::int64_t SqliteStore::DropOldestEventDay() {
  return impl_->With([](Connection& c) {
    Transaction tx(c, true);
    // With no events min(day) is NULL, which equals nothing, so nothing is deleted and the answer
    // is 0.
    Query(c, "DELETE FROM events WHERE day = (SELECT min(day) FROM events)").Run();
    const auto dropped = static_cast<std::int64_t>(sqlite3_changes(c.Db()));
    tx.Commit();
    return dropped;
  });
}

void SqliteStore::Ping() {
  impl_->With([](Connection& c) {
    Query(c, "SELECT 1").Run();
    return 0;
  });
}

int SqliteStore::SchemaVersion() {
  return impl_->With([](Connection& c) {
    Query q(c, "SELECT version FROM schema_version");
    return q.Step() ? static_cast<int>(q.Int(0)) : 0;
  });
}

void SqliteStore::BulkLoad(const std::vector<PlayerRecord>& players,
                           const std::vector<std::string>& tokenHashes, const std::string& board,
                           const std::vector<std::int64_t>& values) {
  // tokenHashes and values are read by the index of players and must be at least as long. An id or
  // token hash already stored breaks a constraint and undoes the whole load.
  impl_->With([&](Connection& c) {
    Transaction tx(c, true);
    std::int64_t seq = 0;
    {
      // Numbers are counted in memory and written back once, which holds because the write lock
      // keeps other writers out: from 40, three players get 41 to 43 and the counter ends at 43.
      Query q(c, "SELECT value FROM counters WHERE name = 'score_seq'");
      if (q.Step()) seq = q.Int(0);
    }
    for (std::size_t i = 0; i < players.size(); ++i) {
      Query(c, "INSERT INTO players (id, display_name, token_hash, created_at) VALUES (?, ?, ?, 0)")
          .Bind(players[i].id)
          .Bind(players[i].displayName)
          .Bind(tokenHashes[i])
          .Run();
      Query(c, "INSERT INTO scores (board, player_id, value, seq) VALUES (?, ?, ?, ?)")
          .Bind(board)
          .Bind(players[i].id)
          .Bind(values[i])
          .Bind(++seq)
          .Run();
    }
    Query(c, "UPDATE counters SET value = ? WHERE name = 'score_seq'").Bind(seq).Run();
    tx.Commit();
    return 0;
  });
}

}  // namespace server
