#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "server/AdmissionGate.h"

using server::AdmissionGate;

namespace {

// Waits (bounded) until the gate holds count waiters.
void AwaitWaiting(AdmissionGate& gate, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (gate.Waiting() < count && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(gate.Waiting(), count);
}

}  // namespace

TEST(AdmissionGate, LetsWaitersInInTheOrderTheyCame) {
  AdmissionGate gate(1);
  gate.Enter();  // the only slot, held until every waiter has queued
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread> waiters;
  for (int i = 0; i < 6; ++i) {
    waiters.emplace_back([&, i] {
      AdmissionGate::Pass pass(gate);
      std::lock_guard lock(mutex);
      order.push_back(i);
    });
    AwaitWaiting(gate, static_cast<std::size_t>(i) + 1);
  }
  gate.Leave();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(gate.Waiting(), 0u);
}

TEST(AdmissionGate, NeverLetsMoreInThanItsSlots) {
  AdmissionGate gate(3);
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < 12; ++i) {
    callers.emplace_back([&] {
      for (int round = 0; round < 50; ++round) {
        AdmissionGate::Pass pass(gate);
        const int now = ++inside;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::yield();
        --inside;
      }
    });
  }
  for (auto& t : callers) t.join();
  EXPECT_LE(most.load(), 3);
  EXPECT_GE(most.load(), 1);
  // Every slot came back: three callers get in at once without waiting.
  for (int i = 0; i < 3; ++i) gate.Enter();
  EXPECT_EQ(gate.Waiting(), 0u);
  for (int i = 0; i < 3; ++i) gate.Leave();
}

TEST(AdmissionGate, AHandlerWaitingElsewhereLendsItsSlotAndComesBackWithoutQueueing) {
  AdmissionGate gate(1);
  std::atomic<bool> lentOut{false}, otherDone{false}, handlerDone{false};
  std::thread handler([&] {
    AdmissionGate::Pass pass(gate);
    {
      AdmissionGate::StepOut waiting;
      AdmissionGate::StepOut nested;  // already out: must not give the slot twice
      lentOut = true;
      while (!otherDone) std::this_thread::yield();
    }
    // Back in while the test holds the only slot and a newcomer queues for it: the
    // handler may hold a lock the callers inside wait for, so it must not wait for them.
    handlerDone = true;
  });
  while (!lentOut) std::this_thread::yield();
  {
    AdmissionGate::Pass other(gate);  // would hang if the slot were not lent
  }
  gate.Enter();
  std::atomic<bool> lateIn{false};
  std::thread late([&] {
    AdmissionGate::Pass pass(gate);
    lateIn = true;
  });
  AwaitWaiting(gate, 1);
  otherDone = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!handlerDone && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  if (!handlerDone) {
    gate.Leave();  // let everyone through, so the failure does not hang the run
    handler.join();
    late.join();
    FAIL() << "a handler back from waiting on the database queued behind the others";
  }
  handler.join();
  // The handler's leaving paid back the slot it took over the count: the newcomer still
  // waits for the test's slot, and gets it when the test leaves.
  EXPECT_FALSE(lateIn.load());
  EXPECT_EQ(gate.Waiting(), 1u);
  gate.Leave();
  late.join();
  EXPECT_TRUE(lateIn.load());
  // One slot, free again: one caller in, the next one waits.
  gate.Enter();
  std::thread next([&] { AdmissionGate::Pass pass(gate); });
  AwaitWaiting(gate, 1);
  gate.Leave();
  next.join();
  // Outside any handler a step out does nothing.
  { AdmissionGate::StepOut nothing; }
  EXPECT_EQ(gate.Waiting(), 0u);
}
