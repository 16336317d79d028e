#pragma once
// The store on PostgreSQL, for several service instances on one database. Sequence
// numbers come from a database sequence, so every instance orders uploads the same way;
// an instance follows the others' uploads through ScoresChanged. A lost connection (the
// database stopped or restarted) raises StoreUnavailable and is replaced on the next call.

#include <string>

#include "server/Store.h"

namespace server {

class PostgresStore final : public Store {
 public:
  // url: a libpq connection text ("postgresql://user@/db?host=/socket/dir").
  PostgresStore(const std::string& url, int connections);
  ~PostgresStore() override;

  void CreatePlayer(const PlayerRecord& player, const std::string& tokenHash, std::int64_t now) override;
  std::optional<PlayerRecord> FindPlayerByTokenHash(const std::string& tokenHash) override;
  bool RenamePlayer(const std::string& playerId, const std::string& displayName) override;
  std::vector<PlayerRecord> FindPlayers(const std::vector<std::string>& ids) override;
  std::vector<PlayerRecord> SearchPlayers(const std::string& text, int limit) override;
  std::vector<SubmitResult> SubmitScores(const std::vector<ScoreUpload>& uploads) override;
  std::vector<ScoreRow> ScoresChanged(std::int64_t afterSeq, int limit) override;
  std::vector<NameChange> NamesChanged(std::int64_t afterSeq, int limit) override;
  std::vector<ScoreRow> RemoveScores(const std::string& playerId) override;
  void KeepReplay(const ReplayRecord& replay, int kept) override;
  std::optional<ReplayRecord> BestReplay(const std::string& playerId, const std::string& board) override;
  std::map<std::string, std::string> LoadConfig() override;
  void SaveConfig(const std::map<std::string, std::string>& config) override;
  bool SaveConfigIfNone(const std::map<std::string, std::string>& config) override;
  std::size_t AddEvents(const std::string& playerId, const std::vector<EventRecord>& events) override;
  std::vector<EventCount> CountEvents(const std::string& fromDay) override;
  std::int64_t CountAllEvents() override;
  std::int64_t DropOldestEventDay() override;
  void Ping() override;
  int SchemaVersion() override;
  void BulkLoad(const std::vector<PlayerRecord>& players, const std::vector<std::string>& tokenHashes,
                const std::string& board, const std::vector<std::int64_t>& values) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
