// Queries and syncs in a running world must not touch the heap: this program
// counts every operator new, and every allocation Bullet makes.

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "../../support/AllocationCounter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/Scene.h"

namespace {
// Bullet's own allocator, counted with the rest.
void* CountingMalloc(std::size_t size) {
  heap_test::allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void PlainFree(void* p) { std::free(p); }
}  // namespace

namespace engine {
namespace {

TEST(PhysicsAllocation, SteadyStepsAndQueriesDoNotAllocate) {
  btAlignedAllocSetCustom(CountingMalloc, PlainFree);
  {
    Scene scene;
    Physics physics(scene);
    for (int x = 0; x < 20; ++x) {
      for (int z = 0; z < 20; ++z) {
        GameObject& block = scene.CreateObject("ground");
        block.GetTransform().SetPosition({float(x), -0.5f, float(z)});
        block.AddComponent<BoxCollider>();
      }
    }
    std::vector<GameObject*> movers;
    for (int i = 0; i < 30; ++i) {
      GameObject& actor = scene.CreateObject("actor");
      actor.SetLayer(9);
      actor.AddComponent<SphereCollider>(0.4f);
      movers.push_back(&actor);
    }
    int hits = 0;
    // Each mover walks for a while, then stands still long enough to rest, then
    // walks again: both lists the world keeps change size in the loop.
    auto step = [&](int n) {
      for (std::size_t i = 0; i < movers.size(); ++i) {
        const int phase = (n + int(i) * 7) % (2 * Physics::kRestingSweeps + 60);
        if (phase < 60) movers[i]->GetTransform().SetPosition({float((n + i) % 20), 0.5f, float(i % 20)});
      }
      hits += physics.Raycast({float(n % 20), 5, 3}, {0, -1, 0}, 10).has_value();
      hits += physics.SphereCast({float(n % 20), 3, float(n % 7)}, 2, {0, -1, 0}, 4, LayerMask::Of(9))
                  .has_value();
      scene.RunFrame(0.02f);
    };
    for (int n = 0; n < 600; ++n) step(n);
    const long before = heap_test::allocations.load();
    ASSERT_GT(before, 0);  // the counting allocators are the ones in use
    for (int n = 600; n < 1200; ++n) step(n);
    EXPECT_EQ(heap_test::allocations.load(), before);
    EXPECT_GT(hits, 0);
  }
  btAlignedAllocSetCustom(nullptr, nullptr);
}

}  // namespace
}  // namespace engine
