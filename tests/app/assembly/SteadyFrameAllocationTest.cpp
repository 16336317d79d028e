// The game's logic in a steady frame must not touch the heap, with every visual effect a
// window runs on (headless runs leave the particles out): this program counts every
// operator new of the assembled game.
#include <gtest/gtest.h>

#include <string>

#include "../../support/AllocationCounter.h"
#include "../../support/TempFolder.h"
#include "app/assembly/GameScene.h"
#include "app/content/Tunables.h"

namespace {

// The home screen over a width-20 world of each kind of weather, after its entry
// animations: the enemies walk, the weather falls and sways, the UI is laid out and
// its tweens have ended; frame after frame nothing is allocated.
TEST(SteadyFrame, TheHomeScreenOverAWorldInEveryWeatherRunsWithoutTheHeap) {
  for (const char* world : {"x1", "x7", "x8"}) {
    SCOPED_TRACE(world);
    test_support::TempFolder folder;
    app::GameScene game({.seed = 7,
                         .dataFolder = folder.path,
                         .content = std::string(FH_SOURCE_DIR) + "/data",
                         .forcedWorldID = world,
                         .forcedGridX = 20});
    auto loaded = app::Tunables::Load(std::string(FH_SOURCE_DIR) + "/data/tunables.toml");
    ASSERT_TRUE(std::holds_alternative<app::Tunables>(loaded));
    const long beforeAssembly = heap_test::allocations.load();
    ASSERT_EQ(game.Assemble(std::get<app::Tunables>(loaded)), std::nullopt);
    ASSERT_GT(heap_test::allocations.load(), beforeAssembly) << "the counter sees the game's allocations";
    game.Scene().SetVisualEffects(true);
    for (int frame = 0; frame < 600; ++frame) game.RunFrame(1 / 60.0f);  // 10 s: all entries done

    const long before = heap_test::allocations.load();
    for (int frame = 0; frame < 120; ++frame) game.RunFrame(1 / 60.0f);
    EXPECT_EQ(heap_test::allocations.load() - before, 0);
  }
}

}  // namespace
