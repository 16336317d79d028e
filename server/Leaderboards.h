#pragma once
// The two public all-time boards, "best_score" and "max_area": an order-statistic index
// per board kept in memory beside the store, so that ranks, the top and pages around a
// player cost O(log n) per entry. The store stays the truth: the index is filled from it
// at start and then follows it by sequence number, which is how several instances on
// one PostgreSQL rank each other's uploads. Uploads an instance makes itself go into its
// index at once.
// Thread-safe: one lock guards the indexes (each use takes microseconds; a reader-writer
// lock would let a stream of readers starve the uploads); one caller at a time catches up.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/RankIndex.h"
#include "server/Store.h"

namespace server {

inline constexpr const char* kBoardNames[] = {"best_score", "max_area"};

class Leaderboards {
 public:
  // syncInterval: how old the index may grow before a read catches up with the store
  // (zero: every read catches up, so an upload answered by another instance is ranked).
  Leaderboards(Store& store, std::chrono::milliseconds syncInterval);

  [[nodiscard]] static bool IsBoard(const std::string& board);

  // Reads everything the store holds (at start).
  void Load();
  // Brings the index up to the store's changes when it is older than the sync interval.
  void CatchUpIfStale();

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

 private:
  struct Board {
    RankIndex index;
    // When each removed player was removed, so that an older upload heard later does not
    // put the player back.
    std::unordered_map<std::string, std::int64_t> removedAt;
  };
  Board& BoardOf(const std::string& board);
  // Applies one stored row unless a newer one for that player was applied already.
  void Apply(const ScoreRow& row);
  void CatchUp();
  void CatchUpLocked();  // with catchUpMutex_ held

  Store& store_;
  std::chrono::milliseconds syncInterval_;
  std::mutex indexMutex_;
  Board boards_[2];
  std::mutex catchUpMutex_;
  std::int64_t lastSeq_ = 0;
  // Sequence numbers below lastSeq_ not seen yet (uploads still committing elsewhere) and
  // when they were first missed; given up after kGapPatience (a rollback leaves a hole).
  std::map<std::int64_t, std::chrono::steady_clock::time_point> gaps_;
  std::atomic<std::int64_t> lastSyncTicks_{0};
};

}  // namespace server
