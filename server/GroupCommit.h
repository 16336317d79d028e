#pragma once
// Uploads through group commit: the uploads that arrive while a commit runs wait and go
// into the next one, one transaction for all of them, so a database that takes a
// millisecond to commit takes many uploads in that millisecond instead of one. Each
// upload is answered only after the commit that holds it, so none answered is lost.
// No thread of its own: the first caller to find no commit running writes the batch
// waiting then, the others sleep until theirs is written.
// Thread-safe.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "server/Store.h"

namespace server {

class GroupCommit {
 public:
  // Writes a batch in one transaction and returns the results in the batch's order;
  // whatever it throws is thrown to every upload of the batch.
  using Commit = std::function<std::vector<SubmitResult>(const std::vector<ScoreUpload>& batch)>;

  explicit GroupCommit(Commit commit, std::size_t maxBatch = 256);

  // The upload's result once the transaction that holds it has committed.
  SubmitResult Submit(ScoreUpload upload);
  // Uploads waiting for a commit to start (not those of the commit running).
  [[nodiscard]] std::size_t Waiting();

 private:
  struct Waiter {
    ScoreUpload upload;
    SubmitResult result;
    std::exception_ptr error;
    bool done = false;
    // Each upload sleeps on its own, so that a commit wakes its own batch and one upload
    // to write the next, not every waiting handler to fight for the mutex.
    std::condition_variable wake;
  };
  // Writes up to maxBatch_ of the waiting uploads, with mutex_ held by lock on entry and exit.
  void CommitWaiting(std::unique_lock<std::mutex>& lock);

  Commit commit_;
  std::size_t maxBatch_;
  std::mutex mutex_;
  bool committing_ = false;
  std::vector<Waiter*> waiting_;
  // Kept from batch to batch so that a steady stream of uploads allocates nothing here.
  std::vector<Waiter*> batch_;
  std::vector<ScoreUpload> uploads_;
};

}  // namespace server
