/*
 * Drives GroupCommit with a fake store whose first commit blocks, so that the uploads behind it
 * pile up in a known number. Each test starts one upload, waits until its commit has begun, starts
 * more and waits until all of them are queued, and only then releases the store. The recorded
 * batch sizes and the answers show how uploads were grouped and whom a failure reaches.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/GroupCommit.h"

using server::GroupCommit;
using server::ScoreUpload;
using server::SubmitResult;

namespace {

// A commit that holds the first batch until told to go, and records every batch's size.
struct HeldStore {
  std::mutex mutex;
  std::condition_variable changed;
  bool holding = true;
  bool firstStarted = false;
  std::vector<std::size_t> batches;
  bool failSecond = false;

  std::vector<SubmitResult> Commit(const std::vector<ScoreUpload>& batch) {
    std::unique_lock lock(mutex);
    const bool first = batches.empty();
    batches.push_back(batch.size());
    if (first) {
      firstStarted = true;
      changed.notify_all();
      // Waiting gives up the mutex, which Release needs in order to clear holding.
      changed.wait(lock, [&] { return !holding; });
    }
    // The size is already recorded at this point, so only the second batch throws; a third finds
    // three entries and succeeds.
    if (batches.size() == 2 && failSecond) throw std::runtime_error("the database went away");
    std::vector<SubmitResult> results;
    // Ten times the upload's value, so each answer can be traced to its upload: 3 must get 30.
    for (const auto& u : batch) results.push_back(SubmitResult{u.value * 10, u.value, true});
    return results;
  }
  void WaitForFirst() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return firstStarted; });
  }
  void Release() {
    std::lock_guard lock(mutex);
    holding = false;
    changed.notify_all();
  }
};

// Called before Release, so that no upload arrives late and lands in a further batch.
void WaitUntilWaiting(GroupCommit& commit, std::size_t count) {
  while (commit.Waiting() < count) std::this_thread::yield();
}

}  // namespace

// While one commit runs, the uploads that come meanwhile wait and are written together,
// each answered with its own result.
TEST(GroupCommit, UploadsArrivingDuringACommitGoIntoTheNextOneAndEachGetsItsOwnResult) {
  HeldStore store;
  GroupCommit commit([&](const std::vector<ScoreUpload>& b) { return store.Commit(b); });
  // Starts at -1 because 0 is the proper answer for the first upload.
  std::vector<std::int64_t> answers(9, -1);
  std::vector<std::thread> uploaders;
  uploaders.emplace_back([&] { answers[0] = commit.Submit(ScoreUpload{"best_score", "p0", 0}).value; });
  store.WaitForFirst();
  for (int i = 1; i < 9; ++i) {
    uploaders.emplace_back([&, i] {
      answers[static_cast<std::size_t>(i)] = commit.Submit(ScoreUpload{"best_score", "p", i}).value;
    });
  }
  WaitUntilWaiting(commit, 8);
  store.Release();
  for (auto& t : uploaders) t.join();
  // The first upload was committed alone, and the eight queued behind it went together.
  EXPECT_EQ(store.batches, (std::vector<std::size_t>{1, 8}));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(answers[static_cast<std::size_t>(i)], i * 10) << i;
}

TEST(GroupCommit, AFailedCommitFailsEveryUploadOfItsBatchAndOnlyThose) {
  HeldStore store;
  store.failSecond = true;
  GroupCommit commit([&](const std::vector<ScoreUpload>& b) { return store.Commit(b); });
  std::atomic<int> failed{0}, answered{0};
  auto upload = [&](std::int64_t value) {
    try {
      commit.Submit(ScoreUpload{"best_score", "p", value});
      ++answered;
    } catch (const std::runtime_error&) {
      ++failed;
    }
  };
  std::thread first(upload, 1);
  store.WaitForFirst();
  std::vector<std::thread> second;
  for (int i = 0; i < 3; ++i) second.emplace_back(upload, 2);
  WaitUntilWaiting(commit, 3);
  store.Release();
  first.join();
  for (auto& t : second) t.join();
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(failed, 3);
  EXPECT_EQ(commit.Submit(ScoreUpload{"best_score", "p", 4}).value, 40);  // the next batch is written again
}
