#include "server/GroupCommit.h"

#include <algorithm>

#include "server/AdmissionGate.h"

namespace server {

GroupCommit::GroupCommit(Commit commit, std::size_t maxBatch)
    : commit_(std::move(commit)), maxBatch_(std::max<std::size_t>(1, maxBatch)) {}

SubmitResult GroupCommit::Submit(ScoreUpload upload) {
  Waiter self{std::move(upload)};
  std::unique_lock lock(mutex_);
  waiting_.push_back(&self);
  while (!self.done) {
    if (!committing_) {
      CommitWaiting(lock);
      continue;
    }
    // Only waiting: the handler's admission slot serves another request meanwhile.
    const AdmissionGate::StepOut idle;
    self.wake.wait(lock);
  }
  if (self.error) std::rethrow_exception(self.error);
  return self.result;
}

std::size_t GroupCommit::Waiting() {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

void GroupCommit::CommitWaiting(std::unique_lock<std::mutex>& lock) {
  committing_ = true;
  const std::size_t count = std::min(waiting_.size(), maxBatch_);
  batch_.assign(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(count));
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(count));
  uploads_.clear();
  for (Waiter* w : batch_) uploads_.push_back(w->upload);
  lock.unlock();
  std::vector<SubmitResult> results;
  std::exception_ptr error;
  try {
    results = commit_(uploads_);
    if (results.size() != batch_.size())
      throw std::logic_error("a batch's commit gave the wrong number of results");
  } catch (...) {
    error = std::current_exception();
  }
  lock.lock();
  for (std::size_t i = 0; i < batch_.size(); ++i) {
    if (error) {
      batch_[i]->error = error;
    } else {
      batch_[i]->result = results[i];
    }
    batch_[i]->done = true;
    // With the mutex held: the upload cannot return (and take its condition with it)
    // before the call is over.
    batch_[i]->wake.notify_one();
  }
  batch_.clear();
  committing_ = false;
  // Of those still waiting, the oldest writes the next batch.
  if (!waiting_.empty()) waiting_.front()->wake.notify_one();
}

}  // namespace server
