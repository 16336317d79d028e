/*
 * Keeps an in-memory rank index per board in step with the store, which other instances write to
 * as well. Each change carries a sequence number; catching up reads the rows past the last number
 * seen, plus the numbers skipped earlier, and Apply lets the newest row per player win.
 * catchUpMutex_ guards the sync position and is taken before indexMutex_, which is held only while
 * the index is touched, not during store calls.
 */
#include "server/Leaderboards.h"

#include <algorithm>
#include <cstring>

namespace server {
namespace {

// How long a missing sequence number is waited for: uploads commit within milliseconds,
// so one missing for longer was rolled back or overwritten before anyone saw it.
constexpr auto kGapPatience = std::chrono::seconds(2);
// Bounds the list of missing numbers sent along with each query.
constexpr std::size_t kMaxGaps = 4096;
constexpr int kCatchUpPage = 50000;

std::int64_t NowTicks() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

}  // namespace

Leaderboards::Leaderboards(Store& store, std::chrono::milliseconds syncInterval)
    : store_(store), syncInterval_(syncInterval) {}

bool Leaderboards::IsBoard(const std::string& board) {
  return std::any_of(std::begin(kBoardNames), std::end(kBoardNames),
                     [&](const char* name) { return board == name; });
}

// The name must have passed IsBoard: anything but the first name lands on the second board.
Leaderboards::Board& Leaderboards::BoardOf(const std::string& board) {
  return boards_[board == kBoardNames[0] ? 0 : 1];
}

void Leaderboards::Load() { CatchUp(); }

// Repeats and late arrivals are harmless, since a row must be newer than both the indexed entry
// and the last removal. After a removal at 9, an upload numbered 7 is ignored, while 12 enters and
// clears the removal mark.
void Leaderboards::Apply(const ScoreRow& row) {
  if (!IsBoard(row.board)) return;
  Board& board = BoardOf(row.board);
  std::int64_t newest = board.index.SeqOf(row.playerId).value_or(0);
  const auto removed = board.removedAt.find(row.playerId);
  if (removed != board.removedAt.end()) newest = std::max(newest, removed->second);
  if (newest >= row.seq) return;
  // A negative value marks a removal.
  if (row.value < 0) {
    board.index.Remove(row.playerId);
    board.removedAt[row.playerId] = row.seq;
  } else {
    board.index.Set(row.playerId, row.value, row.seq);
    if (removed != board.removedAt.end()) board.removedAt.erase(removed);
  }
}

void Leaderboards::CatchUp() {
  std::lock_guard catchUp(catchUpMutex_);
  CatchUpLocked();
}

// The caller must hold catchUpMutex_.
void Leaderboards::CatchUpLocked() {
  const auto now = std::chrono::steady_clock::now();
  for (auto it = gaps_.begin(); it != gaps_.end();)
    it = now - it->second > kGapPatience ? gaps_.erase(it) : std::next(it);
  while (true) {
    std::vector<std::int64_t> waiting;
    waiting.reserve(gaps_.size());
    for (const auto& [seq, since] : gaps_) waiting.push_back(seq);
    const auto rows = store_.ScoresChanged(lastSeq_, waiting, kCatchUpPage);
    {
      std::lock_guard lock(indexMutex_);
      for (const auto& row : rows) Apply(row);
    }
    for (const auto& row : rows) {
      gaps_.erase(row.seq);
      if (row.seq > lastSeq_) {
        // With lastSeq_ at 10, a row numbered 13 records 11 and 12 as gaps; they are asked for
        // again until they turn up or expire.
        for (auto missing = lastSeq_ + 1; missing < row.seq && gaps_.size() < kMaxGaps; ++missing) {
          gaps_.emplace(missing, now);
        }
        lastSeq_ = row.seq;
      }
    }
    // A full page may have more behind it: 120000 rows take three reads.
    if (static_cast<int>(rows.size()) < kCatchUpPage) break;
  }
  lastSyncTicks_ = NowTicks();
}

void Leaderboards::CatchUpIfStale() {
  const auto age = std::chrono::steady_clock::duration(NowTicks() - lastSyncTicks_.load());
  if (age < syncInterval_) return;
  if (syncInterval_.count() == 0) {
    // Every read must see what was committed before it began: wait for a catch-up of its own.
    CatchUp();
    return;
  }
  // One caller catches up; the others answer from the index as it is, which is at most
  // one sync interval and one catch-up old.
  std::unique_lock catchUp(catchUpMutex_, std::try_to_lock);
  if (catchUp.owns_lock()) CatchUpLocked();
}

RankedEntry Leaderboards::Submit(const std::string& board, const std::string& playerId, std::int64_t value) {
  const SubmitResult result = store_.SubmitScore(board, playerId, value);
  // The rank answered counts the other instances' uploads too.
  CatchUpIfStale();
  std::lock_guard lock(indexMutex_);
  Apply(ScoreRow{board, playerId, result.value, result.seq});
  auto entry = BoardOf(board).index.Find(playerId);
  // Rank 0 is the answer when a newer removal has already taken the player out.
  return entry ? *entry : RankedEntry{playerId, result.value, result.seq, 0};
}

std::optional<RankedEntry> Leaderboards::Find(const std::string& board, const std::string& playerId) {
  CatchUpIfStale();
  std::lock_guard lock(indexMutex_);
  return BoardOf(board).index.Find(playerId);
}

std::vector<RankedEntry> Leaderboards::Top(const std::string& board, int limit) {
  CatchUpIfStale();
  std::lock_guard lock(indexMutex_);
  return BoardOf(board).index.Page(1, limit);
}

std::vector<RankedEntry> Leaderboards::AroundPlayer(const std::string& board, const std::string& playerId,
                                                    int limit) {
  CatchUpIfStale();
  std::lock_guard lock(indexMutex_);
  const RankIndex& index = BoardOf(board).index;
  const auto entry = index.Find(playerId);
  if (!entry) return {};
  const auto total = static_cast<std::int64_t>(index.Size());
  // Centres the player, then shifts the window to stay full: with limit 5, rank 10 of 11 gives 8,
  // pulled back to 7. The lower bound of 1 comes last, so it wins on short boards.
  std::int64_t first = entry->rank - (limit - 1) / 2;
  first = std::max<std::int64_t>(1, std::min(first, total - limit + 1));
  return index.Page(first, limit);
}

// Counts the index as it stands, without catching up first.
std::int64_t Leaderboards::Total(const std::string& board) {
  std::lock_guard lock(indexMutex_);
  return static_cast<std::int64_t>(BoardOf(board).index.Size());
}

// Going through Apply keeps an entry whose upload is newer than the removal.
int Leaderboards::RemovePlayer(const std::string& playerId) {
  const auto rows = store_.RemoveScores(playerId);
  std::lock_guard lock(indexMutex_);
  for (const auto& row : rows) Apply(row);
  return static_cast<int>(rows.size());
}

}  // namespace server
