#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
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

TEST(AdmissionGate, AHandlerWaitingElsewhereLendsItsSlotAndComesBackFirst) {
  AdmissionGate gate(1);
  std::mutex mutex;
  std::vector<std::string> order;
  auto note = [&](const char* what) {
    std::lock_guard lock(mutex);
    order.emplace_back(what);
  };
  std::atomic<bool> lentOut{false}, otherDone{false}, release{false};
  std::thread handler([&] {
    AdmissionGate::Pass pass(gate);
    {
      AdmissionGate::StepOut waiting;
      lentOut = true;
      while (!otherDone) std::this_thread::yield();
      note("handler waits on the database");
      while (!release) std::this_thread::yield();
    }
    note("handler finishes");
  });
  while (!lentOut) std::this_thread::yield();
  {
    AdmissionGate::Pass other(gate);  // would hang if the slot were not lent
    note("other runs");
  }
  otherDone = true;
  // A newcomer queues while the handler is still out; the handler comes back ahead of it.
  gate.Enter();
  std::thread late([&] {
    AdmissionGate::Pass pass(gate);
    note("late runs");
  });
  AwaitWaiting(gate, 1);
  release = true;
  AwaitWaiting(gate, 2);
  gate.Leave();
  handler.join();
  late.join();
  EXPECT_EQ(order, (std::vector<std::string>{"other runs", "handler waits on the database",
                                             "handler finishes", "late runs"}));
  // Outside any handler a step out does nothing.
  { AdmissionGate::StepOut nothing; }
  EXPECT_EQ(gate.Waiting(), 0u);
}
