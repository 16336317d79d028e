/*
 * Keeps the in-memory boards in step with the store and answers rank queries from them. Score rows
 * arrive from this instance's committed batches, from removals and from catch-up reads, and all go
 * through Apply, where the sequence number decides, so a row may come twice or late. The catch-up
 * lock is taken before a board's lock, never while one is held.
 */
#include "server/Leaderboards.h"

#include <algorithm>
#include <shared_mutex>
#include <system_error>

namespace server {
namespace {

// Rows asked for at a time; a page shorter than this tells CatchUp it has reached the end.
constexpr int kCatchUpPage = 50000;

}  // namespace

WriterFirstMutex::WriterFirstMutex() {
  pthread_rwlockattr_t attributes;
  pthread_rwlockattr_init(&attributes);
  // The non-recursive kind is what makes glibc prefer writers. In return, a thread holding the
  // lock shared must not take it shared again: with a writer waiting in between, both would wait
  // forever.
  pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
  const int failed = pthread_rwlock_init(&lock_, &attributes);
  pthread_rwlockattr_destroy(&attributes);
  if (failed) throw std::system_error(failed, std::generic_category(), "pthread_rwlock_init");
}
WriterFirstMutex::~WriterFirstMutex() { pthread_rwlock_destroy(&lock_); }
void WriterFirstMutex::lock() { pthread_rwlock_wrlock(&lock_); }
void WriterFirstMutex::unlock() { pthread_rwlock_unlock(&lock_); }
void WriterFirstMutex::lock_shared() { pthread_rwlock_rdlock(&lock_); }
void WriterFirstMutex::unlock_shared() { pthread_rwlock_unlock(&lock_); }

// The callback uses store_ and boards_, which are declared before uploads_ and so are built before
// it and destroyed after it.
Leaderboards::Leaderboards(Store& store, bool followOnRead)
    : store_(store),
      followOnRead_(followOnRead),
      uploads_([this](const std::vector<ScoreUpload>& batch) { return CommitBatch(batch); }) {}

bool Leaderboards::IsBoard(const std::string& board) {
  return std::any_of(std::begin(kBoardNames), std::end(kBoardNames),
                     [&](const char* name) { return board == name; });
}

// Any name but the first lands on the second board, so a name has to pass IsBoard beforehand.
Leaderboards::Board& Leaderboards::BoardOf(const std::string& board) {
  return boards_[board == kBoardNames[0] ? 0 : 1];
}

void Leaderboards::Load() { CatchUp(); }

// A negative value marks a removal. With a player removed at 12, a row numbered 9 is dropped,
// while one numbered 15 enters the index and clears the removal mark. The mark is needed because
// removing the entry also loses the sequence number it carried. An equal number is dropped too,
// which makes repeats harmless.
void Leaderboards::Apply(const ScoreRow& row) {
  if (!IsBoard(row.board)) return;
  Board& board = BoardOf(row.board);
  std::unique_lock lock(board.mutex);
  std::int64_t newest = board.index.SeqOf(row.playerId).value_or(0);
  const auto removed = board.removedAt.find(row.playerId);
  if (removed != board.removedAt.end()) newest = std::max(newest, removed->second);
  if (newest >= row.seq) return;
  if (row.value < 0) {
    board.index.Remove(row.playerId);
    board.removedAt[row.playerId] = row.seq;
  } else {
    board.index.Set(row.playerId, row.value, row.seq, row.displayName);
    if (removed != board.removedAt.end()) board.removedAt.erase(removed);
  }
}

void Leaderboards::CatchUp() {
  // Held through both loops, as it guards lastSeq_ and lastNameSeq_.
  std::lock_guard catchUp(catchUpMutex_);
  // The store gives numbers so that none lower than one seen commits later: reading on
  // from the highest seen misses nothing, however long another instance's commit takes.
  while (true) {
    const auto rows = store_.ScoresChanged(lastSeq_, kCatchUpPage);
    for (const auto& row : rows) {
      Apply(row);
      lastSeq_ = std::max(lastSeq_, row.seq);
    }
    if (static_cast<int>(rows.size()) < kCatchUpPage) break;
  }
  // Renames follow the scores so that they also reach entries the first loop has just added.
  while (true) {
    const auto changes = store_.NamesChanged(lastNameSeq_, kCatchUpPage);
    for (const auto& change : changes) {
      Rename(change.playerId, change.displayName);
      lastNameSeq_ = std::max(lastNameSeq_, change.seq);
    }
    if (static_cast<int>(changes.size()) < kCatchUpPage) break;
  }
}

// The boards are locked one after the other, so for a moment a reader can find the new name on one
// and the old name on the other.
void Leaderboards::Rename(const std::string& playerId, const std::string& displayName) {
  for (Board& b : boards_) {
    std::unique_lock lock(b.mutex);
    b.index.Rename(playerId, displayName);
  }
}

std::optional<std::string> Leaderboards::NameOf(const std::string& playerId) {
  for (Board& b : boards_) {
    std::shared_lock lock(b.mutex);
    if (auto entry = b.index.Find(playerId)) return std::move(entry->displayName);
  }
  return std::nullopt;
}

// To be called before taking a board's lock: CatchUp locks boards exclusively, and a thread
// already holding one would wait for itself.
void Leaderboards::FollowIfAsked() {
  if (followOnRead_) CatchUp();
}

std::vector<SubmitResult> Leaderboards::CommitBatch(const std::vector<ScoreUpload>& batch) {
  auto results = store_.SubmitScores(batch);
  // Into the index before anyone of the batch is answered, so each answer's rank counts it.
  for (std::size_t i = 0; i < batch.size(); ++i) {
    // lastSeq_ stays as it is: moving it up to this row could skip lower numbers from other
    // instances not read yet. The next catch-up reads the row again and Apply drops it.
    if (results[i].improved)
      Apply(ScoreRow{batch[i].board, batch[i].playerId, results[i].value, results[i].seq,
                     results[i].displayName});
  }
  return results;
}

RankedEntry Leaderboards::Submit(const std::string& board, const std::string& playerId, std::int64_t value) {
  const SubmitResult result = uploads_.Submit(ScoreUpload{board, playerId, value});
  FollowIfAsked();  // the rank answered counts the other instances' uploads too
  // An upload that changed nothing is not applied by its batch; an entry the store holds
  // is in the index all the same once the catch-up has read it.
  Apply(ScoreRow{board, playerId, result.value, result.seq, result.displayName});
  Board& b = BoardOf(board);
  std::shared_lock lock(b.mutex);
  auto entry = b.index.Find(playerId);
  // A removal can take the entry out before this lookup; the stored result is then answered with 0
  // in place of a rank.
  return entry ? *entry : RankedEntry{playerId, result.value, result.seq, 0};
}

std::optional<RankedEntry> Leaderboards::Find(const std::string& board, const std::string& playerId) {
  FollowIfAsked();
  Board& b = BoardOf(board);
  std::shared_lock lock(b.mutex);
  return b.index.Find(playerId);
}

std::vector<RankedEntry> Leaderboards::Top(const std::string& board, int limit) {
  FollowIfAsked();
  Board& b = BoardOf(board);
  std::shared_lock lock(b.mutex);
  return b.index.Page(1, limit);
}

std::vector<RankedEntry> Leaderboards::AroundPlayer(const std::string& board, const std::string& playerId,
                                                    int limit) {
  FollowIfAsked();
  Board& b = BoardOf(board);
  // One lock covers both the lookup and the page, so the rank can't shift between them.
  std::shared_lock lock(b.mutex);
  const auto entry = b.index.Find(playerId);
  if (!entry) return {};
  const auto total = static_cast<std::int64_t>(b.index.Size());
  std::int64_t first = entry->rank - (limit - 1) / 2;
  // With limit 10 and 100 entries, rank 50 starts the page at 46, rank 98 at 91 instead of 94, and
  // rank 2 at 1. The lower bound is applied last because total - limit + 1 drops below 1 on a
  // board shorter than the page.
  first = std::max<std::int64_t>(1, std::min(first, total - limit + 1));
  return b.index.Page(first, limit);
}

std::int64_t Leaderboards::Total(const std::string& board) {
  Board& b = BoardOf(board);
  std::shared_lock lock(b.mutex);
  return static_cast<std::int64_t>(b.index.Size());
}

// Applying the returned rows here spares this instance the wait for a catch-up; the count is of
// the store's rows, whether or not the index changed.
int Leaderboards::RemovePlayer(const std::string& playerId) {
  const auto rows = store_.RemoveScores(playerId);
  for (const auto& row : rows) Apply(row);
  return static_cast<int>(rows.size());
}

}  // namespace server
