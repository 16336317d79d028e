#pragma once
// The two public all-time boards, "best_score" and "max_area": an order-statistic index
// per board kept in memory beside the store, so that ranks, the top and pages around a
// player cost O(log n) per entry. Entries carry the players' names, so a page needs no
// query (a rename reaches the other instances as the uploads do). The store stays the truth: the index is
// filled from it at start and then follows it by sequence number (CatchUp), which is how several instances on
// one PostgreSQL rank each other's uploads. Uploads go to the store through group commit and into this
// instance's index as soon as their batch commits. Thread-safe: each board has a reader-writer lock that lets
// writers in first; readers share it, and a writer holds it for one entry at a time, so a reader waits at
// most for one entry's change (microseconds) and a stream of readers cannot starve the uploads. One caller at
// a time catches up.

#include <pthread.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/GroupCommit.h"
#include "server/RankIndex.h"
#include "server/Store.h"

namespace server {

inline constexpr const char* kBoardNames[] = {"best_score", "max_area"};

// A reader-writer lock whose waiting writers go before new readers (the C library's
// default lets readers overtake a waiting writer for ever). Meets SharedMutex, for
// std::shared_lock and std::unique_lock.
class WriterFirstMutex {
 public:
  WriterFirstMutex();
  ~WriterFirstMutex();
  WriterFirstMutex(const WriterFirstMutex&) = delete;
  WriterFirstMutex& operator=(const WriterFirstMutex&) = delete;
  void lock();
  void unlock();
  void lock_shared();
  void unlock_shared();

 private:
  pthread_rwlock_t lock_;
};

class Leaderboards {
 public:
  // followOnRead: every read catches up with the store first, so that an upload answered
  // by another instance is ranked at once (tests); otherwise the owner calls CatchUp
  // every sync interval.
  Leaderboards(Store& store, bool followOnRead);

  [[nodiscard]] static bool IsBoard(const std::string& board);

  // Reads everything the store holds (at start).
  void Load();
  // Brings the index up to the store's changes since the last catch-up.
  void CatchUp();

  // Stores value when it beats the player's best; the player's standing afterwards.
  RankedEntry Submit(const std::string& board, const std::string& playerId, std::int64_t value);
  [[nodiscard]] std::optional<RankedEntry> Find(const std::string& board, const std::string& playerId);
  [[nodiscard]] std::vector<RankedEntry> Top(const std::string& board, int limit);
  // A page of limit entries with the player as near its middle as the board allows;
  // empty when the player is not on the board.
  [[nodiscard]] std::vector<RankedEntry> AroundPlayer(const std::string& board, const std::string& playerId,
                                                      int limit);
  [[nodiscard]] std::int64_t Total(const std::string& board);
  // Takes the player off every board (a cheater); the number of boards it was on.
  int RemovePlayer(const std::string& playerId);
  // The name the boards show for the player (renamed on this instance: shown at once).
  void Rename(const std::string& playerId, const std::string& displayName);
  // The player's name as the boards show it; nothing when the player is on no board.
  [[nodiscard]] std::optional<std::string> NameOf(const std::string& playerId);

 private:
  struct Board {
    WriterFirstMutex mutex;
    RankIndex index;
    // When each removed player was removed, so that an older upload heard later does not
    // put the player back.
    std::unordered_map<std::string, std::int64_t> removedAt;
  };
  Board& BoardOf(const std::string& board);
  // Applies one stored row unless a newer one for that player was applied already.
  void Apply(const ScoreRow& row);
  std::vector<SubmitResult> CommitBatch(const std::vector<ScoreUpload>& batch);
  void FollowIfAsked();

  Store& store_;
  bool followOnRead_;
  Board boards_[2];
  GroupCommit uploads_;
  std::mutex catchUpMutex_;
  std::int64_t lastSeq_ = 0;      // the highest sequence number of the entries read
  std::int64_t lastNameSeq_ = 0;  // and of the renames
};

}  // namespace server
