#pragma once
// Where the service keeps its players, best values, remote configuration and analytics
// events: one interface, two implementations (SqliteStore for one machine, PostgresStore
// for several instances on one database). Every query is prepared with its values bound,
// never pasted into the text. Every write commits before it returns, so an answer the
// service gives after a write is never lost by a crash of the service.
// Implementations are thread-safe: each call takes a connection from the store's pool.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

// The database cannot be reached (stopped, restarting, connection lost). The service
// answers 503 and tries again with a fresh connection on the next request.
class StoreUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A write failed for lack of space (a full disk, a quota). Reads go on; the service
// answers 503 with Retry-After and its health says "degraded" until a write succeeds.
class StoreFull : public StoreUnavailable {
 public:
  using StoreUnavailable::StoreUnavailable;
};

struct PlayerRecord {
  std::string id;
  std::string displayName;
};

// One board entry as stored. A removed entry (a cheater's) stays as a row with value -1
// so that every instance following the sequence numbers hears of the removal.
struct ScoreRow {
  std::string board;
  std::string playerId;
  std::int64_t value = 0;
  std::int64_t seq = 0;
  std::string displayName;  // the player's, as the board shows it (empty on a removal)
};

struct ScoreUpload {
  std::string board;
  std::string playerId;
  std::int64_t value = 0;
};

// A display name as it changed, with the sequence number of the change.
struct NameChange {
  std::string playerId;
  std::string displayName;
  std::int64_t seq = 0;
};

struct SubmitResult {
  std::int64_t value = 0;  // the player's best on the board after the upload
  std::int64_t seq = 0;    // when that best was reached
  bool improved = false;
  std::string displayName;  // the player's
};

struct EventRecord {
  std::int64_t t = 0;  // seconds since 1970 (UTC), as the game sent it
  std::string name;
  std::string key;
  std::string value;
  // The game's own id of the event (32 lowercase hex digits), or empty: an event whose id
  // was stored before is a repeat (the game sending again a batch whose answer it lost).
  std::string id;
};

struct EventCount {
  std::string day;  // YYYY-MM-DD (UTC)
  std::string name;
  std::int64_t count = 0;
};

// An accepted upload's replay with what its run reached, as the server played it.
struct ReplayRecord {
  std::string board;
  std::string playerId;
  std::int64_t value = 0;  // what the upload recorded on the board
  std::string world;
  std::int64_t width = 0;
  std::int64_t millis = 0;  // game time the run took
  std::int64_t score = 0;
  std::int64_t area = 0;
  std::int64_t hits = 0;
  std::int64_t frames = 0;
  std::string build;
  std::string replay;  // the replay's bytes, in base64
  std::int64_t createdAt = 0;
  std::int64_t kept = 0;  // the player's replays kept on the board (read with the best)
};

class Store {
 public:
  virtual ~Store() = default;

  virtual void CreatePlayer(const PlayerRecord& player, const std::string& tokenHash, std::int64_t now) = 0;
  [[nodiscard]] virtual std::optional<PlayerRecord> FindPlayerByTokenHash(const std::string& tokenHash) = 0;
  // False when there is no such player. The change takes a sequence number (see
  // SubmitScores), so that every instance hears of it through NamesChanged.
  virtual bool RenamePlayer(const std::string& playerId, const std::string& displayName) = 0;
  // The players among ids that exist, in no particular order.
  [[nodiscard]] virtual std::vector<PlayerRecord> FindPlayers(const std::vector<std::string>& ids) = 0;
  // Players whose id equals text or whose display name contains it (case as stored).
  [[nodiscard]] virtual std::vector<PlayerRecord> SearchPlayers(const std::string& text, int limit) = 0;

  // Each upload keeps its value as the player's best on its board when it beats the
  // stored one (or there is none, or the entry was removed); a lower or equal value
  // changes nothing. All in one transaction, in order; the results in the uploads' order
  // (uploads of one player to one board all answer the best the transaction left).
  // Every write takes a new sequence number, and numbers become visible in the order
  // they were given: whoever sees a number sees every lower number that ever commits,
  // so a follower reading "after the highest number seen" misses nothing.
  virtual std::vector<SubmitResult> SubmitScores(const std::vector<ScoreUpload>& uploads) = 0;
  // Entries changed after sequence number afterSeq, oldest first.
  [[nodiscard]] virtual std::vector<ScoreRow> ScoresChanged(std::int64_t afterSeq, int limit) = 0;
  // Display names changed after sequence number afterSeq, oldest first.
  [[nodiscard]] virtual std::vector<NameChange> NamesChanged(std::int64_t afterSeq, int limit) = 0;
  // Marks every entry of the player as removed, and drops the player's replays. Returns
  // the rows written.
  virtual std::vector<ScoreRow> RemoveScores(const std::string& playerId) = 0;

  // Keeps an accepted replay, then drops the player's replays on its board but the best
  // `kept` (higher value first, then the earlier).
  virtual void KeepReplay(const ReplayRecord& replay, int kept) = 0;
  // The player's best replay on the board, if one is kept.
  [[nodiscard]] virtual std::optional<ReplayRecord> BestReplay(const std::string& playerId,
                                                               const std::string& board) = 0;

  // The stored remote configuration (key -> value text), empty when none was ever stored.
  [[nodiscard]] virtual std::map<std::string, std::string> LoadConfig() = 0;
  virtual void SaveConfig(const std::map<std::string, std::string>& config) = 0;
  // Stores config when no configuration is stored; false when one was. Instances that
  // start together on a new database store it once.
  virtual bool SaveConfigIfNone(const std::map<std::string, std::string>& config) = 0;

  // Stores the events but those whose id is stored already (or comes earlier in events);
  // playerId is empty for events sent without a token. Returns how many were stored.
  virtual std::size_t AddEvents(const std::string& playerId, const std::vector<EventRecord>& events) = 0;
  // Events per day and name from fromDay (YYYY-MM-DD) on, newest day first.
  [[nodiscard]] virtual std::vector<EventCount> CountEvents(const std::string& fromDay) = 0;
  // How many events are kept in all.
  [[nodiscard]] virtual std::int64_t CountAllEvents() = 0;
  // Removes every event of the oldest day there is; how many were removed.
  virtual std::int64_t DropOldestEventDay() = 0;

  // A cheap round trip to the database; throws StoreUnavailable when it is down.
  virtual void Ping() = 0;
  // The schema version the store runs at (created and migrated when the store opens).
  [[nodiscard]] virtual int SchemaVersion() = 0;

  // Fills a board in one transaction (benchmarks and load runs only): players with their
  // token hashes and one entry each.
  virtual void BulkLoad(const std::vector<PlayerRecord>& players, const std::vector<std::string>& tokenHashes,
                        const std::string& board, const std::vector<std::int64_t>& values) = 0;
};

// Opens the store a --db text names: "sqlite:PATH" (or ":memory:") or "postgresql://...".
// Throws std::invalid_argument for any other text, StoreUnavailable when it cannot connect.
std::unique_ptr<Store> OpenStore(const std::string& db, int connections);

// The current schema version; both stores migrate to it.
inline constexpr int kSchemaVersion = 4;
// For the stores, as they open: throws when the database's schema is newer than kSchemaVersion.
void RefuseNewerSchema(std::int64_t version);

}  // namespace server
