/*
 * Checks the builder of the playing field: the order of the records it sends, the reuse of its
 * blocks, which cells it leaves free, and the look of the objects it stands on the others.
 * WorldScene supplies the generator, the bus, a log of the records heard and a seeded random
 * source. A build fills columns of 12 blocks, takes one or two cells per column for environment
 * objects and hands the rest out as valid positions. Old environment objects go at the end of a
 * frame, so tests that count objects or build repeatedly run one frame in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "WorldTestScene.h"

namespace {

using worldtest::WorldScene;
using worldtest::WorldSceneOptions;

// Cells compared by their grid place, whatever their height.
std::tuple<float, float> XZ(engine::Vec3 p) { return {p.x, p.z}; }

// A preview sends the same records as a build for play, except the final SpawnPlayer. The expected
// zeros and 72 (6 columns of 12) show that PlatFormType goes out before any block or object
// exists, and ReadyToSpawnEnemies once all blocks are active.
TEST(WorldGenerator, OneBuildFiresInOrderAndHandsOutItsOwnList) {
  struct Case {
    bool preview;
    std::vector<std::string_view> order;
  };
  const std::vector<std::string_view> common = {
      "ReadyToReGenerateWorld", "PlatFormType",   "PostProcessingEffectChange",
      "ReadyToSpawnEnemies",    "EnemiesSpawned", "ReadyToSpawnCarrots"};
  auto withPlayer = common;
  withPlayer.push_back("SpawnPlayer");
  for (const Case& c : {Case{false, withPlayer}, Case{true, common}}) {
    SCOPED_TRACE(c.preview ? "preview" : "play");
    WorldScene s;
    const game::WorldData& world = s.World("x1");
    // What exists when each step is heard.
    std::size_t blocksAtPlatform = 99, treesAtPlatform = 99;
    // -1 here and 99 above are values a build of width 6 cannot give, so a listener that is not
    // called fails the test.
    int activeBlocksAtEnemies = -1;
    s.bus->RegisterListener<game::PlatFormType>(&s, nullptr, [&](const game::PlatFormType&) {
      blocksAtPlatform = s.generator->SpawnedGroundBlocks().size();
      treesAtPlatform = s.generator->SpawnedTrees().size();
    });
    s.bus->RegisterListener<game::ReadyToSpawnEnemies>(
        &s, nullptr, [&](const game::ReadyToSpawnEnemies&) { activeBlocksAtEnemies = s.ActiveBlocks(); });
    s.Build(world, 6, c.preview);
    EXPECT_EQ(s.seen.order, c.order);
    EXPECT_EQ(blocksAtPlatform, 0u);
    EXPECT_EQ(treesAtPlatform, 0u);
    EXPECT_EQ(activeBlocksAtEnemies, 72);
    // The address is compared and not the contents: both spawn records must point to the
    // generator's own list and not to a copy.
    const auto* own = &s.generator->ValidPositionList();
    EXPECT_EQ(s.seen.Get<game::ReadyToSpawnEnemies>()[0].validPositions, own);
    EXPECT_EQ(s.seen.Get<game::ReadyToSpawnCarrots>()[0].validPositions, own);
    EXPECT_EQ(s.seen.Get<game::PlatFormType>()[0].WorldData, &world);
    EXPECT_EQ(s.seen.Get<game::PlatFormType>()[0].platFormTypeGridX, 6);
    if (!c.preview) {
      EXPECT_EQ(s.seen.Get<game::SpawnPlayer>()[0].player, world.player);
    }

    // Later requests re-send the same list, and a start spawns without rebuilding.
    s.seen.Clear();
    // RunOutOfCollectables is answered with ReadyToSpawnCarrots, and the start request with
    // SpawnPlayer. No ReadyToReGenerateWorld appears between them, so nothing was rebuilt. This
    // runs after a preview too, where the player is spawned for the first time here.
    s.bus->FireEvent(game::RunOutOfCollectables{});
    s.bus->FireEvent(game::SpawnPlayerForLoadOrStartGame{});
    EXPECT_EQ(s.seen.order, (std::vector<std::string_view>{"ReadyToSpawnCarrots",
                                                           "SpawnPlayerForLoadOrStartGame", "SpawnPlayer"}));
    EXPECT_EQ(s.seen.Get<game::ReadyToSpawnCarrots>()[0].validPositions, own);
    EXPECT_EQ(s.seen.Get<game::SpawnPlayer>()[0].player, world.player);
  }
}

TEST(WorldGenerator, BlockPoolOnlyGrowsAndIsReusedAcrossWidths) {
  WorldScene s;
  const game::WorldData& world = s.World("x2");
  s.Build(world, 6);
  // Copied and not bound by reference, since the generator's own list grows with the next build.
  const std::vector<engine::GameObject*> first = s.generator->SpawnedGroundBlocks();
  ASSERT_EQ(first.size(), 72u);
  s.Build(world, 20);
  const std::vector<engine::GameObject*> wide = s.generator->SpawnedGroundBlocks();
  ASSERT_EQ(wide.size(), 240u);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), wide.begin())) << "only the missing columns are made";
  // Block k stands in column k / 12, row k % 12, from the origin, spaced by twice the template's scale.
  for (std::size_t k = 0; k < wide.size(); ++k) {
    // Block 25, for example, is column 2, row 1, so it stands 4 along x and 3 along z from the
    // origin.
    const engine::Vec3 p = wide[k]->GetTransform().Position();
    EXPECT_FLOAT_EQ(p.x, WorldScene::kOrigin.x + 2.0f * static_cast<float>(k / 12));
    EXPECT_FLOAT_EQ(p.z, WorldScene::kOrigin.z + 3.0f * static_cast<float>(k % 12));
    EXPECT_NE(std::find(WorldScene::kHeights.begin(), WorldScene::kHeights.end(), p.y),
              WorldScene::kHeights.end());
    const auto* material = wide[k]->GetComponent<engine::MeshRenderer>()->GetMaterial();
    EXPECT_TRUE(material == &s.ground[0] || material == &s.ground[1]);
  }

  s.Frames(1);  // the old environment objects go at the end of the frame
  // Baseline taken at width 20, once the objects of the narrow build are gone. The count at the
  // end is taken at the same width and after a frame as well, so any block or object made in
  // excess would show.
  const std::size_t objects = s.scene.ObjectCount();
  s.Build(world, 6);
  EXPECT_EQ(s.generator->SpawnedGroundBlocks(), wide);
  // Blocks 72 to 239 stay in the pool but are switched off, so code that walks SpawnedGroundBlocks
  // has to mind the active flag or the current width.
  for (std::size_t k = 0; k < wide.size(); ++k) EXPECT_EQ(wide[k]->ActiveSelf(), k < 72) << "block " << k;
  // -1 keeps the width.
  s.Build(world, -1);
  EXPECT_EQ(s.generator->gridX, 6);
  EXPECT_EQ(s.ActiveBlocks(), 72);
  s.Build(world, 20);
  s.Frames(1);
  EXPECT_EQ(s.generator->SpawnedGroundBlocks(), wide);
  EXPECT_EQ(s.ActiveBlocks(), 240);
  EXPECT_EQ(s.scene.ObjectCount(), objects)
      << "blocks are reused; environment objects are replaced one for one";
}

TEST(WorldGenerator, ValidPositionsAreExactlyTheFreeCells) {
  // Many builds of several widths and both pattern lengths.
  for (int multiplier : {0, 1}) {
    WorldScene s(WorldSceneOptions{.seed = 11, .patternArrayMultiplier = multiplier});
    const int count = static_cast<int>(s.generator->TowerPatternArray().size());
    EXPECT_EQ(count, 28 * (1 + multiplier));
    std::set<int> starts;
    for (int build = 0; build < 30; ++build) {
      // Cycles through the widths, so each gets ten of the thirty builds and every build follows
      // one of another width.
      const int width = std::vector<int>{6, 10, 20}[build % 3];
      SCOPED_TRACE(::testing::Message()
                   << "multiplier " << multiplier << " build " << build << " width " << width);
      s.Build(s.World("x1"), width);
      const auto& gen = *s.generator;
      const auto& valid = gen.ValidPositionList();
      const auto& towers = gen.TowerCells();
      const int needed = width * 12;

      // The first column's first object never stands in rows 0..2.
      const int start = gen.PatternStart();
      starts.insert(start);
      EXPECT_GE(start, 0);
      // A start must leave pairs for the columns after it. With 28 pairs and width 20 the last
      // start allowed is 7, with 56 pairs it is 35.
      EXPECT_LE(start, count - width - 1);
      EXPECT_NE(gen.TowerPatternArray()[static_cast<std::size_t>(start)].first, 0);
      EXPECT_GE(towers.front().z, WorldScene::kOrigin.z + 3.0f * 3);

      // Every column loses one or two cells, never two of one block.
      ASSERT_GE(static_cast<int>(towers.size()), width);
      ASSERT_LE(static_cast<int>(towers.size()), 2 * width);
      std::set<std::tuple<int, int>> blocksTaken;
      for (const engine::Vec3 t : towers) {
        const int column = static_cast<int>(std::lround((t.x - WorldScene::kOrigin.x) / 2));
        const int row = static_cast<int>(std::lround((t.z - WorldScene::kOrigin.z) / 3));
        // The 12 rows form four blocks of three, row 7 for example lying in block 2. The insert
        // fails when a column has two towers in one block.
        EXPECT_TRUE(blocksTaken.insert({column, row / 3}).second);
      }

      // Valid positions and tower cells together are the grid, with no overlap.
      EXPECT_EQ(static_cast<int>(valid.size() + towers.size()), needed);
      // A multiset keeps duplicates, so a cell listed twice among the valid positions would make
      // the comparison with the grid fail.
      std::multiset<std::tuple<float, float>> cells;
      for (const engine::Vec3 v : valid) cells.insert(XZ(v));
      for (const engine::Vec3 t : towers) {
        EXPECT_EQ(cells.count(XZ(t)), 0u) << "a tower stands on a valid position";
        cells.insert(XZ(t));
      }
      std::multiset<std::tuple<float, float>> grid;
      for (int k = 0; k < needed; ++k) {
        const engine::GameObject* b = gen.SpawnedGroundBlocks()[static_cast<std::size_t>(k)];
        grid.insert(XZ(b->GetTransform().Position()));
        // A valid position is its block's position, height included.
        const engine::Vec3 p = b->GetTransform().Position();
        // Compares whole positions, so tower cells must carry their block's height too. One with
        // another height would not be found here, and its block would then be missing from the
        // valid list.
        if (std::find(towers.begin(), towers.end(), p) == towers.end()) {
          EXPECT_NE(std::find(valid.begin(), valid.end(), p), valid.end());
        }
      }
      EXPECT_EQ(cells, grid);

      // Objects: two per column prepared, one per tower cell standing on it.
      ASSERT_EQ(gen.SpawnedTrees().size(), static_cast<std::size_t>(2 * width));
      for (std::size_t i = 0; i < gen.SpawnedTrees().size(); ++i) {
        const engine::GameObject* o = gen.SpawnedTrees()[i].Get();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->ActiveSelf(), i < towers.size());
        if (i >= towers.size()) continue;
        const engine::Vec3 p = o->GetTransform().Position();
        EXPECT_EQ(XZ(p), XZ(towers[i]));
        EXPECT_FLOAT_EQ(p.y, 1.6f);
      }
      s.Frames(1);
    }
    // Starts avoid the pairs whose key is 0.
    for (int banned : {2, 3, 6, 10, 13, 16, 20, 25}) EXPECT_EQ(starts.count(banned), 0u) << banned;
    // The set is sorted, so rbegin is the largest start drawn in the thirty builds.
    if (multiplier == 1) {
      EXPECT_GT(*starts.rbegin(), 7) << "a longer pattern offers later starts at width 20 too";
    }
  }
}

TEST(WorldGenerator, ProbesDuringSpawningSeeTheNewHeights) {
  WorldScene s;
  const game::WorldData& world = s.World("x1");
  s.Build(world, 6);
  // Without this wait the test would miss the case it is after, blocks that have come to rest in
  // the collision world and are then moved by the next build.
  s.Frames(engine::Physics::kRestingSweeps + 20);  // the blocks come to rest in the collision world
  int probes = 0;
  // Registered after the first build, so only the second is probed. Each ray falls from height 20
  // and must meet the top of the block, one above its centre. A failed ASSERT leaves only this
  // lambda, and the probe count at the end then comes out short.
  s.bus->RegisterListener<game::ReadyToSpawnEnemies>(&s, nullptr, [&](const game::ReadyToSpawnEnemies& r) {
    for (const engine::Vec3 v : *r.validPositions) {
      const auto hit = s.physics.Raycast({v.x, 20, v.z}, {0, -1, 0}, 40);
      ASSERT_TRUE(hit.has_value());
      EXPECT_NEAR(hit->point.y, v.y + 1, 1e-3f) << "the spawner would stand on last build's block";
      ++probes;
    }
  });
  s.Build(world, 6);
  EXPECT_EQ(probes, static_cast<int>(s.generator->ValidPositionList().size()));
}

// Tag and world name decide the material, and the place in the list decides the turn, which
// alternates between even and odd objects. A set of two materials means that either may be drawn.
TEST(WorldGenerator, EnvironmentObjectsTakeMaterialAndTurnByTag) {
  WorldScene s;
  const std::set<const engine::Material*> plants = {&s.plants[0], &s.plants[1]};
  const std::set<const engine::Material*> homes = {&s.homes[0], &s.homes[1]};
  // A tag without a rule of its own: the object must keep the material it came with and still be
  // turned.
  engine::GameObject& fence = s.Template("Fence", "Untagged", &s.ownMat);
  struct Case {
    const char* world;
    engine::GameObject* object;
    std::set<const engine::Material*> materials;
    float evenYaw, oddYaw;
  };
  const Case cases[] = {
      {"Aqua", s.cactus, plants, 0, 90},
      {"Forest", s.cactus, {&s.treeMat}, 0, 90},
      {"Desert", s.tree, {&s.plants[0]}, 0, 90},
      {"Forest", s.tree, {&s.treeMat}, 0, 90},
      {"Aqua", s.rock, {&s.rockMat}, 0, 90},
      {"Forest", s.home, homes, 0, 90},
      {"Forest", &fence, {&s.ownMat}, 0, 90},
      {"Forest", s.snowman, {&s.ownMat}, 270, 180},  // -90 and -180
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.world << " / " << c.object->Tag());
    s.Build(s.ExtraWorld(c.world, c.object), 8);
    const auto& trees = s.generator->SpawnedTrees();
    ASSERT_EQ(trees.size(), 16u);
    for (std::size_t i = 0; i < trees.size(); ++i) {
      const engine::GameObject& o = *trees[i].Get();
      EXPECT_EQ(c.materials.count(o.GetComponent<engine::MeshRenderer>()->GetMaterial()), 1u);
      // The material is checked on all 16 objects, the turn only on those standing on a tower
      // cell. Angles read back between 0 and 360, so the snowman's -90 appears as 270.
      if (i >= s.generator->TowerCells().size()) continue;
      EXPECT_NEAR(o.GetTransform().EulerAngles().y, i % 2 == 0 ? c.evenYaw : c.oddYaw, 1e-3f)
          << "object " << i;
    }
    s.Frames(1);
  }
}

// The generator fades a material of its own and puts that on the backdrop. Frame 38 must lie
// strictly between the two reds, and frame 78 is past the end, so the colour must then match
// exactly.
TEST(WorldGenerator, BackdropFadesToTheWorldColourWithoutTouchingSharedMaterials) {
  WorldScene s;
  const engine::Color start = s.generator->BackdropMaterial().color;
  s.Build(s.World("x1"), 6);
  s.Frames(38);  // about halfway through the 1.5 s fade
  const engine::Color mid = s.generator->BackdropMaterial().color;
  EXPECT_GT(mid.r, s.background.color.r);
  EXPECT_LT(mid.r, start.r);
  s.Frames(40);
  EXPECT_EQ(s.generator->BackdropMaterial().color, s.background.color);
  EXPECT_EQ(s.backdrop->GetComponent<engine::MeshRenderer>()->GetMaterial(),
            &s.generator->BackdropMaterial());
  EXPECT_EQ(s.backdropContent.color, start) << "the scene's material is content and stays as it was";
}

TEST(WorldGenerator, SameSeedGivesTheSameBuild) {
  struct Snapshot {
    std::vector<engine::Vec3> blocks, valid, towers;
    // Pointers cannot be compared here, as every scene has its own ground materials. The index
    // gives the same number for the same choice in another scene.
    std::vector<int> materials;  // index into the ground materials
    std::vector<std::string> objects;
    int start = 0;
    bool operator==(const Snapshot&) const = default;
  };
  // The scene ends with each call, so the snapshot keeps values and names and no pointers into it.
  auto buildOnce = [](std::uint64_t seed) {
    WorldScene s(WorldSceneOptions{.seed = seed});
    s.Build(s.World("x8"), 10);
    Snapshot snap;
    for (const auto* b : s.generator->SpawnedGroundBlocks()) {
      snap.blocks.push_back(b->GetTransform().Position());
      snap.materials.push_back(b->GetComponent<engine::MeshRenderer>()->GetMaterial() == &s.ground[0] ? 0
                                                                                                      : 1);
    }
    for (const auto& t : s.generator->SpawnedTrees())
      snap.objects.push_back(t.Get()->Name() + (t.Get()->ActiveSelf() ? "+" : "-"));
    snap.valid = s.generator->ValidPositionList();
    snap.towers = s.generator->TowerCells();
    snap.start = s.generator->PatternStart();
    return snap;
  };
  const Snapshot a = buildOnce(42);
  EXPECT_EQ(a, buildOnce(42));
  // One differing field is enough here. It guards against a generator that ignores its seed, which
  // would pass the check above.
  EXPECT_NE(a, buildOnce(43));
}

}  // namespace
