#include "server/PostgresStore.h"

#include <pqxx/pqxx>

#include "server/AdmissionGate.h"
#include "server/ConnectionPool.h"
#include "server/EventDays.h"

namespace server {
namespace {

// Each migration takes the schema from the version before it to its own version.
const char* const kMigrations[] = {
    // 1: players, boards, configuration, events.
    "CREATE TABLE players (id TEXT PRIMARY KEY, display_name TEXT NOT NULL, token_hash TEXT NOT NULL UNIQUE,"
    " created_at BIGINT NOT NULL);"
    "CREATE TABLE scores (board TEXT NOT NULL, player_id TEXT NOT NULL REFERENCES players(id), value BIGINT "
    "NOT NULL,"
    " seq BIGINT NOT NULL, PRIMARY KEY (board, player_id));"
    "CREATE INDEX scores_by_seq ON scores (seq);"
    "CREATE SEQUENCE score_seq;"
    "CREATE TABLE config (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE events (day TEXT NOT NULL, name TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
    " t BIGINT NOT NULL, player_id TEXT NOT NULL);"
    "CREATE INDEX events_by_day ON events (day, name);",
    // 2: events carry the game's id, each stored once. The boards' sequence numbers come
    // from a counter row taken in the writing transaction, so they become visible in the
    // order they were given (a sequence hands them out before commit, in any order).
    "ALTER TABLE events ADD COLUMN event_id TEXT;"
    "CREATE UNIQUE INDEX events_by_id ON events (event_id) WHERE event_id IS NOT NULL;"
    "CREATE TABLE counters (name TEXT PRIMARY KEY, value BIGINT NOT NULL);"
    "INSERT INTO counters SELECT 'score_seq', CASE WHEN is_called THEN last_value ELSE 0 END FROM score_seq;"
    "DROP SEQUENCE score_seq;",
    // 3: a rename takes a sequence number, so that every instance hears of it.
    "ALTER TABLE players ADD COLUMN name_seq BIGINT NOT NULL DEFAULT 0;"
    "CREATE INDEX players_by_name_seq ON players (name_seq) WHERE name_seq > 0;",
    // 4: the replays of accepted uploads, a player's best few per board.
    "CREATE TABLE replays (id BIGSERIAL PRIMARY KEY, board TEXT NOT NULL,"
    " player_id TEXT NOT NULL REFERENCES players(id), value BIGINT NOT NULL, world TEXT NOT NULL,"
    " width BIGINT NOT NULL, millis BIGINT NOT NULL, score BIGINT NOT NULL, area BIGINT NOT NULL,"
    " hits BIGINT NOT NULL, frames BIGINT NOT NULL, build TEXT NOT NULL, replay TEXT NOT NULL,"
    " created_at BIGINT NOT NULL);"
    "CREATE INDEX replays_by_player ON replays (player_id, board, value DESC, id);",
};
// Entry v takes the schema from version v to v + 1, so adding a migration without raising
// kSchemaVersion, or the reverse, has to stop the build.
static_assert(std::size(kMigrations) == kSchemaVersion);

// The statements every connection prepares once.
const std::pair<const char*, const char*> kStatements[] = {
    {"create_player",
     "INSERT INTO players (id, display_name, token_hash, created_at) VALUES ($1, $2, $3, $4)"},
    {"player_by_token", "SELECT id, display_name FROM players WHERE token_hash = $1"},
    {"lock_player", "SELECT 1 FROM players WHERE id = $1 FOR UPDATE"},
    {"rename_player", "UPDATE players SET display_name = $1, name_seq = $3 WHERE id = $2"},
    {"names_changed",
     "SELECT id, display_name, name_seq FROM players WHERE name_seq > $1 AND name_seq > 0 ORDER BY name_seq "
     "LIMIT $2"},
    {"players_by_id", "SELECT id, display_name FROM players WHERE id = ANY($1::text[])"},
    {"search_players",
     "SELECT id, display_name FROM players WHERE id = $1 OR strpos(display_name, $1) > 0 "
     "ORDER BY id = $1 DESC, display_name LIMIT $2"},
    // An upload batch locks what it will write before it takes its numbers, in one order
    // (so that two instances' batches do not wait for each other): the players' rows
    // (which the scores' reference to them would lock later) and their stored entries.
    {"lock_players",
     "SELECT id, display_name FROM players WHERE id = ANY($1::text[]) ORDER BY id FOR KEY SHARE"},
    {"lock_scores",
     "SELECT s.board, s.player_id, s.value, s.seq FROM scores s JOIN unnest($1::text[], $2::text[]) AS u(b, "
     "p) "
     "ON s.board = u.b AND s.player_id = u.p ORDER BY s.board, s.player_id FOR UPDATE OF s"},
    // Takes $1 sequence numbers and returns the last: the row stays locked until the
    // transaction ends, so numbers are given in the order the writes commit.
    {"take_seq", "UPDATE counters SET value = value + $1 WHERE name = 'score_seq' RETURNING value"},
    {"upsert_scores",
     "INSERT INTO scores (board, player_id, value, seq) "
     "SELECT * FROM unnest($1::text[], $2::text[], $3::bigint[], $4::bigint[]) "
     "ON CONFLICT (board, player_id) DO UPDATE SET value = excluded.value, seq = excluded.seq "
     "WHERE scores.value < excluded.value RETURNING board, player_id, value, seq"},
    {"score_of", "SELECT value, seq FROM scores WHERE board = $1 AND player_id = $2"},
    {"scores_changed",
     "SELECT s.board, s.player_id, s.value, s.seq, p.display_name FROM scores s JOIN players p ON p.id = "
     "s.player_id WHERE s.seq > $1 ORDER BY s.seq LIMIT $2"},
    {"scores_to_remove",
     "SELECT board FROM scores WHERE player_id = $1 AND value >= 0 ORDER BY board FOR UPDATE"},
    {"remove_score", "UPDATE scores SET value = -1, seq = $3 WHERE board = $1 AND player_id = $2"},
    {"load_config", "SELECT key, value FROM config"},
    {"clear_config", "DELETE FROM config"},
    {"insert_config", "INSERT INTO config VALUES ($1, $2)"},
    {"insert_event",
     "INSERT INTO events (day, name, key, value, t, player_id, event_id) VALUES ($1, $2, $3, $4, $5, $6, "
     "NULLIF($7, '')) ON CONFLICT DO NOTHING"},
    {"count_events",
     "SELECT day, name, count(*) FROM events WHERE day >= $1 GROUP BY day, name ORDER BY day DESC, name"},
    {"count_all_events", "SELECT count(*) FROM events"},
    {"drop_oldest_event_day", "DELETE FROM events WHERE day = (SELECT min(day) FROM events)"},
    {"ping", "SELECT 1"},
    {"insert_replay",
     "INSERT INTO replays (board, player_id, value, world, width, millis, score, area, hits, frames, build, "
     "replay,"
     " created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)"},
    {"trim_replays",
     "DELETE FROM replays WHERE player_id = $1 AND board = $2 AND id NOT IN (SELECT id FROM replays"
     " WHERE player_id = $1 AND board = $2 ORDER BY value DESC, id LIMIT $3)"},
    {"best_replay",
     "SELECT value, world, width, millis, score, area, hits, frames, build, replay, created_at,"
     " (SELECT count(*) FROM replays WHERE player_id = $1 AND board = $2) FROM replays"
     " WHERE player_id = $1 AND board = $2 ORDER BY value DESC, id LIMIT 1"},
    {"remove_replays", "DELETE FROM replays WHERE player_id = $1"},
    {"schema_version", "SELECT version FROM schema_version"},
};

// A Postgres array literal of numbers or of quoted texts, bound as one parameter.
std::string ArrayLiteral(const std::vector<std::int64_t>& numbers) {
  std::string text = "{";
  for (std::size_t i = 0; i < numbers.size(); ++i) text += (i ? "," : "") + std::to_string(numbers[i]);
  return text + "}";
}
std::string ArrayLiteral(const std::vector<std::string>& texts) {
  std::string text = "{";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    text += i ? ",\"" : "\"";
    for (char ch : texts[i]) {
      // The quotes around each text keep commas, braces and the word NULL from being read as array
      // syntax; inside them only a quote or a backslash needs escaping.
      if (ch == '"' || ch == '\\') text += '\\';
      text += ch;
    }
    text += '"';
  }
  return text + "}";
}

// Prepared statements belong to one database session, so each new connection has to prepare them
// again.
std::unique_ptr<pqxx::connection> Connect(const std::string& url) {
  try {
    auto c = std::make_unique<pqxx::connection>(url);
    for (const auto& [name, sql] : kStatements) c->prepare(name, sql);
    return c;
  } catch (const pqxx::broken_connection& e) {
    throw StoreUnavailable(std::string("postgresql: ") + e.what());
  }
}

}  // namespace

struct PostgresStore::Impl {
  ConnectionPool<pqxx::connection> pool;
  Impl(const std::string& url, int connections) : pool([url] { return Connect(url); }, connections) {}

  // Runs body in a transaction on a pooled connection. A connection that broke (the
  // database went away) is dropped and the call answers StoreUnavailable; so does a
  // commit whose outcome is unknown, since the caller must not report it as done.
  template <typename Body>
  auto With(Body&& body) {
    // A handler waiting for a connection or on the database (a network round trip, a
    // commit) lets another request run meanwhile: reads from the rank index go on while
    // the database is slow. (SQLite's work is done on this machine's cores: it keeps its
    // slot.)
    const AdmissionGate::StepOut waiting;
    auto lease = pool.Acquire();
    auto unavailable = [&lease](const std::exception& e) {
      lease.Discard();
      return StoreUnavailable(std::string("postgresql: ") + e.what());
    };
    try {
      for (int attempt = 1;; ++attempt) {
        try {
          pqxx::work tx(*lease);
          auto result = body(tx);
          tx.commit();
          return result;
        } catch (const pqxx::deadlock_detected&) {
          // Two instances' writes that locked each other's rows: the database ended one of
          // them, which is run again from the start.
          if (attempt == 3) throw;
        }
      }
    } catch (const pqxx::broken_connection& e) {
      throw unavailable(e);
    } catch (const pqxx::in_doubt_error& e) {
      throw unavailable(e);
    } catch (const pqxx::sql_error& e) {
      // 53100: the database's disk is full. The connection is sound; reads go on.
      if (e.sqlstate() == "53100") throw StoreFull(std::string("postgresql: ") + e.what());
      if (!lease->is_open()) throw unavailable(e);
      throw;
    } catch (const std::exception& e) {
      // An administrator's shutdown ends the session with an error rather than a broken pipe.
      if (!lease->is_open()) throw unavailable(e);
      throw;
    }
  }
};

PostgresStore::PostgresStore(const std::string& url, int connections)
    : impl_(std::make_unique<Impl>(url, connections)) {
  impl_->With([](pqxx::work& tx) {
    // Instances that start together take turns: the first migrates, the others find it done.
    tx.exec("SELECT pg_advisory_xact_lock(7717)");
    tx.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    const auto r = tx.exec("SELECT version FROM schema_version");
    const int version = r.empty() ? 0 : r[0][0].as<int>();
    RefuseNewerSchema(version);
    // Nothing is written when the schema is current, so a full disk does not stop a start.
    if (version == kSchemaVersion) return 0;
    for (int v = version; v < kSchemaVersion; ++v) tx.exec(kMigrations[v]);
    tx.exec("DELETE FROM schema_version");
    tx.exec("INSERT INTO schema_version VALUES (" + std::to_string(kSchemaVersion) + ")");
    return 0;
  });
}

PostgresStore::~PostgresStore() = default;

void PostgresStore::CreatePlayer(const PlayerRecord& player, const std::string& tokenHash, std::int64_t now) {
  impl_->With([&](pqxx::work& tx) {
    tx.exec_prepared0("create_player", player.id, player.displayName, tokenHash, now);
    return 0;
  });
}

std::optional<PlayerRecord> PostgresStore::FindPlayerByTokenHash(const std::string& tokenHash) {
  return impl_->With([&](pqxx::work& tx) -> std::optional<PlayerRecord> {
    const auto r = tx.exec_prepared("player_by_token", tokenHash);
    if (r.empty()) return std::nullopt;
    return PlayerRecord{r[0][0].as<std::string>(), r[0][1].as<std::string>()};
  });
}

bool PostgresStore::RenamePlayer(const std::string& playerId, const std::string& displayName) {
  return impl_->With([&](pqxx::work& tx) {
    if (tx.exec_prepared("lock_player", playerId).empty()) return false;
    const auto seq = tx.exec_prepared1("take_seq", 1)[0].as<std::int64_t>();
    tx.exec_prepared0("rename_player", displayName, playerId, seq);
    return true;
  });
}

// Unknown ids are absent from the result, and the query sets no order, so match the records by id
// and not by position.
std::vector<PlayerRecord> PostgresStore::FindPlayers(const std::vector<std::string>& ids) {
  return impl_->With([&](pqxx::work& tx) {
    std::vector<PlayerRecord> found;
    for (const auto& row : tx.exec_prepared("players_by_id", ArrayLiteral(ids))) {
      found.push_back({row[0].as<std::string>(), row[1].as<std::string>()});
    }
    return found;
  });
}

// strpos looks for the text literally and with case, so % and _ are no wildcards. An exact id
// match sorts first, ahead of the matches by name.
std::vector<PlayerRecord> PostgresStore::SearchPlayers(const std::string& text, int limit) {
  return impl_->With([&](pqxx::work& tx) {
    std::vector<PlayerRecord> found;
    for (const auto& row : tx.exec_prepared("search_players", text, limit)) {
      found.push_back({row[0].as<std::string>(), row[1].as<std::string>()});
    }
    return found;
  });
}

std::vector<SubmitResult> PostgresStore::SubmitScores(const std::vector<ScoreUpload>& uploads) {
  return impl_->With([&](pqxx::work& tx) {
    // The entry each (board, player) will have: the stored one, then the batch's best.
    struct Entry {
      std::int64_t value = -1;
      std::int64_t seq = 0;
      bool write = false;
    };
    std::map<std::pair<std::string, std::string>, Entry> entries;
    std::vector<std::string> boards, players;
    for (const auto& u : uploads) {
      if (entries.try_emplace({u.board, u.playerId}).second) {
        boards.push_back(u.board);
        players.push_back(u.playerId);
      }
    }
    std::map<std::string, std::string> names;
    for (const auto& row : tx.exec_prepared("lock_players", ArrayLiteral(players)))
      names.emplace(row[0].as<std::string>(), row[1].as<std::string>());
    for (const auto& row : tx.exec_prepared("lock_scores", ArrayLiteral(boards), ArrayLiteral(players))) {
      Entry& e = entries[{row[0].as<std::string>(), row[1].as<std::string>()}];
      e.value = row[2].as<std::int64_t>();
      e.seq = row[3].as<std::int64_t>();
    }
    std::int64_t writes = 0;
    for (const auto& u : uploads) {
      Entry& e = entries[{u.board, u.playerId}];
      if (u.value > e.value) {
        writes += e.write ? 0 : 1;
        e = Entry{u.value, 0, true};
      }
    }
    if (writes > 0) {
      // Last of all, once the rows are locked: the counter's row is held from here to the
      // commit, and every writer of every instance waits for it.
      std::int64_t seq = tx.exec_prepared1("take_seq", writes)[0].as<std::int64_t>() - writes;
      std::vector<std::string> writeBoards, writePlayers;
      std::vector<std::int64_t> values, seqs;
      for (auto& [key, e] : entries) {
        if (!e.write) continue;
        e.seq = ++seq;
        writeBoards.push_back(key.first);
        writePlayers.push_back(key.second);
        values.push_back(e.value);
        seqs.push_back(e.seq);
      }
      std::size_t written = 0;
      for (const auto& row :
           tx.exec_prepared("upsert_scores", ArrayLiteral(writeBoards), ArrayLiteral(writePlayers),
                            ArrayLiteral(values), ArrayLiteral(seqs))) {
        (void)row;
        ++written;
      }
      if (written < seqs.size()) {
        // Another instance's first upload of the same player committed in between with a
        // value at least as good: that one stands.
        for (auto& [key, e] : entries) {
          if (!e.write) continue;
          const auto stored = tx.exec_prepared("score_of", key.first, key.second);
          if (!stored.empty() && stored[0][1].as<std::int64_t>() != e.seq) {
            e = Entry{stored[0][0].as<std::int64_t>(), stored[0][1].as<std::int64_t>(), false};
          }
        }
      }
    }
    std::vector<SubmitResult> results;
    results.reserve(uploads.size());
    for (const auto& u : uploads) {
      const Entry& e = entries[{u.board, u.playerId}];
      const auto name = names.find(u.playerId);
      results.push_back(
          SubmitResult{e.value, e.seq, e.write, name != names.end() ? name->second : std::string()});
    }
    return results;
  });
}

std::vector<ScoreRow> PostgresStore::ScoresChanged(std::int64_t afterSeq, int limit) {
  return impl_->With([&](pqxx::work& tx) {
    std::vector<ScoreRow> rows;
    for (const auto& row : tx.exec_prepared("scores_changed", afterSeq, limit)) {
      rows.push_back({row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::int64_t>(),
                      row[3].as<std::int64_t>(), row[4].as<std::string>()});
    }
    return rows;
  });
}

std::vector<NameChange> PostgresStore::NamesChanged(std::int64_t afterSeq, int limit) {
  return impl_->With([&](pqxx::work& tx) {
    std::vector<NameChange> changes;
    for (const auto& row : tx.exec_prepared("names_changed", afterSeq, limit)) {
      changes.push_back({row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::int64_t>()});
    }
    return changes;
  });
}

std::vector<ScoreRow> PostgresStore::RemoveScores(const std::string& playerId) {
  return impl_->With([&](pqxx::work& tx) {
    std::vector<ScoreRow> rows;
    tx.exec_prepared0("remove_replays", playerId);
    for (const auto& row : tx.exec_prepared("scores_to_remove", playerId))
      rows.push_back({row[0].as<std::string>(), playerId, -1, 0});
    if (rows.empty()) return rows;
    auto seq = tx.exec_prepared1("take_seq", static_cast<std::int64_t>(rows.size()))[0].as<std::int64_t>() -
               static_cast<std::int64_t>(rows.size());
    for (auto& row : rows) {
      row.seq = ++seq;
      tx.exec_prepared0("remove_score", row.board, playerId, row.seq);
    }
    return rows;
  });
}

void PostgresStore::KeepReplay(const ReplayRecord& r, int kept) {
  impl_->With([&](pqxx::work& tx) {
    // The player's row, locked, keeps two uploads of one player from trimming each other's.
    tx.exec_params("SELECT 1 FROM players WHERE id = $1 FOR UPDATE", r.playerId);
    tx.exec_prepared0("insert_replay", r.board, r.playerId, r.value, r.world, r.width, r.millis, r.score,
                      r.area, r.hits, r.frames, r.build, r.replay, r.createdAt);
    tx.exec_prepared0("trim_replays", r.playerId, r.board, std::int64_t{kept < 1 ? 1 : kept});
    return 0;
  });
}

std::optional<ReplayRecord> PostgresStore::BestReplay(const std::string& playerId, const std::string& board) {
  return impl_->With([&](pqxx::work& tx) -> std::optional<ReplayRecord> {
    const auto rows = tx.exec_prepared("best_replay", playerId, board);
    if (rows.empty()) return std::nullopt;
    const auto& row = rows[0];
    return ReplayRecord{board,
                        playerId,
                        row[0].as<std::int64_t>(),
                        row[1].as<std::string>(),
                        row[2].as<std::int64_t>(),
                        row[3].as<std::int64_t>(),
                        row[4].as<std::int64_t>(),
                        row[5].as<std::int64_t>(),
                        row[6].as<std::int64_t>(),
                        row[7].as<std::int64_t>(),
                        row[8].as<std::string>(),
                        row[9].as<std::string>(),
                        row[10].as<std::int64_t>(),
                        row[11].as<std::int64_t>()};
  });
}

std::map<std::string, std::string> PostgresStore::LoadConfig() {
  return impl_->With([&](pqxx::work& tx) {
    std::map<std::string, std::string> config;
    for (const auto& row : tx.exec_prepared("load_config"))
      config[row[0].as<std::string>()] = row[1].as<std::string>();
    return config;
  });
}

void PostgresStore::SaveConfig(const std::map<std::string, std::string>& config) {
  impl_->With([&](pqxx::work& tx) {
    tx.exec("SELECT pg_advisory_xact_lock(7718)");
    tx.exec_prepared0("clear_config");
    for (const auto& [key, value] : config) tx.exec_prepared0("insert_config", key, value);
    return 0;
  });
}

bool PostgresStore::SaveConfigIfNone(const std::map<std::string, std::string>& config) {
  return impl_->With([&](pqxx::work& tx) {
    // Instances that start together take turns: the first stores it, the others find it.
    tx.exec("SELECT pg_advisory_xact_lock(7718)");
    if (!tx.exec_prepared("load_config").empty()) return false;
    for (const auto& [key, value] : config) tx.exec_prepared0("insert_config", key, value);
    return true;
  });
}

std::size_t PostgresStore::AddEvents(const std::string& playerId, const std::vector<EventRecord>& events) {
  return impl_->With([&](pqxx::work& tx) {
    std::size_t stored = 0;
    for (const auto& e : events) {
      stored += static_cast<std::size_t>(
          tx.exec_prepared("insert_event", DayOf(e.t), e.name, e.key, e.value, e.t, playerId, e.id)
              .affected_rows());
    }
    return stored;
  });
}

// day is a text column, so >= compares texts: fromDay has to be written the way DayOf writes its
// days.
std::vector<EventCount> PostgresStore::CountEvents(const std::string& fromDay) {
  return impl_->With([&](pqxx::work& tx) {
    std::vector<EventCount> counts;
    for (const auto& row : tx.exec_prepared("count_events", fromDay)) {
      counts.push_back({row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::int64_t>()});
    }
    return counts;
  });
}

std::int64_t PostgresStore::CountAllEvents() {
  return impl_->With(
      [](pqxx::work& tx) { return tx.exec_prepared1("count_all_events")[0].as<std::int64_t>(); });
}

std::int64_t PostgresStore::DropOldestEventDay() {
  return impl_->With([](pqxx::work& tx) {
    return static_cast<std::int64_t>(tx.exec_prepared0("drop_oldest_event_day").affected_rows());
  });
}

void PostgresStore::Ping() {
  impl_->With([](pqxx::work& tx) {
    tx.exec_prepared("ping");
    return 0;
  });
}

int PostgresStore::SchemaVersion() {
  return impl_->With([](pqxx::work& tx) {
    const auto r = tx.exec_prepared("schema_version");
    return r.empty() ? 0 : r[0][0].as<int>();
  });
}

void PostgresStore::BulkLoad(const std::vector<PlayerRecord>& players,
                             const std::vector<std::string>& tokenHashes, const std::string& board,
                             const std::vector<std::int64_t>& values) {
  impl_->With([&](pqxx::work& tx) {
    pqxx::stream_to playerRows(tx, "players",
                               std::vector<std::string>{"id", "display_name", "token_hash", "created_at"});
    for (std::size_t i = 0; i < players.size(); ++i) {
      playerRows << std::make_tuple(players[i].id, players[i].displayName, tokenHashes[i], std::int64_t{0});
    }
    playerRows.complete();
    const auto count = static_cast<std::int64_t>(players.size());
    const auto first = tx.exec_prepared1("take_seq", count)[0].as<std::int64_t>() - count + 1;
    pqxx::stream_to scoreRows(tx, "scores", std::vector<std::string>{"board", "player_id", "value", "seq"});
    for (std::size_t i = 0; i < players.size(); ++i) {
      scoreRows << std::make_tuple(board, players[i].id, values[i], first + static_cast<std::int64_t>(i));
    }
    scoreRows.complete();
    return 0;
  });
}

}  // namespace server
