#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "server/HandlerPool.h"

// Jobs posted from several threads at once, to workers that keep going idle and being
// woken, all run exactly once; Stop runs those still queued before it returns.
TEST(HandlerPool, RunsEveryJobPostedOnceAndTheQueuedOnesBeforeItStops) {
  std::atomic<int> ran{0};
  {
    server::HandlerPool pool(3);
    std::vector<std::thread> posters;
    for (int p = 0; p < 4; ++p) {
      posters.emplace_back([&] {
        for (int i = 0; i < 2500; ++i) {
          pool.Post([&] { ++ran; });
          if (i % 100 == 0) std::this_thread::yield();  // let the workers run dry now and then
        }
      });
    }
    for (auto& t : posters) t.join();
    pool.Stop();
    EXPECT_EQ(ran.load(), 10000);
    pool.Post([&] { ++ran; });  // after Stop: dropped
  }
  EXPECT_EQ(ran.load(), 10000);
}
