#include "game/world/WorldGeneratorScript.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>

#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/WorldData.h"
#include "game/core/util/RandomExtensions.h"

namespace game {

namespace {

// Per column: the block (0..3) that receives the first object and the block that
// receives a second one, or -1 for none. The first column's pair is never one
// whose key is 0, so the near edge of the grid starts open.
constexpr std::array<std::pair<int, int>, 28> kBasePattern = {{
    {1, 2},  {3, -1}, {0, 2},  {0, 3},  {2, -1}, {1, -1}, {0, -1},  //
    {2, -1}, {1, 3},  {1, 3},  {0, -1}, {1, 2},  {2, 3},  {0, -1},  //
    {3, -1}, {1, -1}, {0, -1}, {2, 3},  {1, -1}, {3, -1}, {0, 1},   //
    {2, -1}, {2, -1}, {3, -1}, {3, -1}, {0, -1}, {1, 2},  {3, -1},
}};

// The renderer of an environment object or block: on the object itself, else the
// first one below it (objects are inactive when this is asked).
engine::MeshRenderer* RendererOf(engine::GameObject& object) {
  return object.GetComponentInChildren<engine::MeshRenderer>(true);
}

}  // namespace

void WorldGeneratorScript::OnEnable() {
  eventManager = EventManager::GetEventManager();
  gridZCellPerBlock = gridZ / gridZBlocks;
  populatePatternArray();
  if (!isAlreadyRegistered && eventManager) {
    // Registered once, on the first activation, and kept for the app's lifetime.
    isAlreadyRegistered = true;
    eventManager->RegisterListener<&WorldGeneratorScript::GenerateGrid>(this);
    eventManager->RegisterListener<&WorldGeneratorScript::AllEnemiesSpawned>(this);
    eventManager->RegisterListener<&WorldGeneratorScript::SendUpdatedValidPositions>(this);
    eventManager->RegisterListener<&WorldGeneratorScript::SpawnPlayerToPlay>(this);
  } else if (!eventManager) {
    spdlog::error("WorldGeneratorScript needs the game-event bus in the scene; no world will be built");
  }
  // The same list object for the component's lifetime: receivers may hold its
  // address. Emptied, not replaced; its capacity stays for the next build.
  validPositionList.clear();
  if (tileTemplate) {
    const engine::Vec3 scale = tileTemplate->GetTransform().LocalScale();
    gridSpacingOffsetX = 2 * scale.x;
    gridSpacingOffsetZ = 2 * scale.z;
  } else {
    spdlog::error("WorldGeneratorScript.tileTemplate is not set; the grid cannot be built");
  }
  // The backdrop gets a material of its own, so that fading it never changes
  // shared content (the world records' materials are read-only).
  if (backdrop && !backdropMaterialTaken) {
    if (engine::MeshRenderer* r = RendererOf(*backdrop)) {
      if (r->GetMaterial()) backdropMaterial = *r->GetMaterial();
      r->SetMaterial(&backdropMaterial);
      backdropMaterialTaken = true;
    }
  }
}

void WorldGeneratorScript::populatePatternArray() {
  const int copies = 1 + std::max(0, patternArrayMultiplier);
  towerPatternArray.clear();
  towerPatternArray.reserve(kBasePattern.size() * static_cast<std::size_t>(copies));
  for (int i = 0; i < copies; ++i)
    towerPatternArray.insert(towerPatternArray.end(), kBasePattern.begin(), kBasePattern.end());
}

// ---- Handlers ---------------------------------------------------------------

void WorldGeneratorScript::GenerateGrid(const ReadyToReGenerateWorld& record) {
  if (!record.worldData || !tileTemplate) {
    spdlog::error(
        "WorldGeneratorScript: a build needs a WorldData record and a tileTemplate; nothing was built");
    return;
  }
  const WorldData& world = *record.worldData;
  // -1 keeps the current width.
  if (record.eligibleGridX != -1 && record.eligibleGridX != gridX) {
    if (record.eligibleGridX < 0) {
      spdlog::error("WorldGeneratorScript: width {} cannot be built; keeping {}", record.eligibleGridX,
                    gridX);
    } else {
      gridX = record.eligibleGridX;
    }
  }
  // Its listeners run before anything of the new grid exists: the enemy spawner
  // prepares its enemies, the world manager places the special piece, the run and
  // the screens learn the width.
  eventManager->FireEvent(PlatFormType{.WorldData = &world, .platFormTypeGridX = gridX});
  PreGenerateTrees(gridX, world);
  const int needed = gridX * gridZ;
  PoolGroundBlocks(needed);
  const auto& materials = world.groundBlockMaterials;
  if (materials.empty())
    spdlog::warn("World {} has no groundBlockMaterials; its blocks keep their last material", world.worldID);
  engine::Random& random = GetScene().GetRandom();
  for (int k = 0; k < needed && !materials.empty(); ++k) {
    const auto i = static_cast<std::size_t>(random.Range(0, static_cast<int>(materials.size())));
    if (engine::MeshRenderer* r = groundBlockRenderers[static_cast<std::size_t>(k)])
      r->SetMaterial(materials[i]);
  }
  GenerateTowers(needed, world, record.isPreviewMode);
}

void WorldGeneratorScript::AllEnemiesSpawned(const EnemiesSpawned&) {
  eventManager->FireEvent(ReadyToSpawnCarrots{.validPositions = &validPositionList});
}

void WorldGeneratorScript::SendUpdatedValidPositions(const RunOutOfCollectables&) {
  eventManager->FireEvent(ReadyToSpawnCarrots{.validPositions = &validPositionList});
}

void WorldGeneratorScript::SpawnPlayerToPlay(const SpawnPlayerForLoadOrStartGame&) {
  eventManager->FireEvent(SpawnPlayer{.player = playerToSpawn});
}

// ---- Building ---------------------------------------------------------------

void WorldGeneratorScript::PreGenerateTrees(int width, const WorldData& world) {
  engine::Scene& scene = GetScene();
  for (const auto& tree : spawnedTrees)
    if (engine::GameObject* object = tree.Get()) scene.Destroy(*object);
  spawnedTrees.clear();
  const auto& templates = world.environmentObjects;
  if (templates.empty()) {
    spdlog::warn("World {} has no environmentObjects; its grid is built without towers", world.worldID);
  } else {
    const int count = width * treesPerZ;
    spawnedTrees.reserve(static_cast<std::size_t>(count));
    engine::Random& random = scene.GetRandom();
    const bool aqua = world.worldName == "Aqua";
    const bool desert = world.worldName == "Desert";
    for (int i = 0; i < count; ++i) {
      engine::GameObject* original =
          templates[static_cast<std::size_t>(random.Range(0, static_cast<int>(templates.size())))];
      if (!original) continue;
      engine::GameObject& object = scene.Instantiate(*original, engine::Vec3{}, engine::Quat::Identity());
      spawnedTrees.emplace_back(object);
      object.SetActive(false);
      // First rule that holds wins; an object matching none keeps its template's material.
      const engine::Material* material = nullptr;
      bool change = true;
      if (object.CompareTag("Cactus") && aqua) {
        const auto& plants = world.aquaPlantMaterials;
        // An empty list is a content mistake; drawing from it would read past the end.
        if (plants.empty()) {
          change = false;
        } else {
          material = plants[static_cast<std::size_t>(random.Range(0, static_cast<int>(plants.size())))];
        }
      } else if (object.CompareTag("Rocks")) {
        material = world.rockMaterial;
      } else if (object.CompareTag("Trees") && desert) {
        change = !world.aquaPlantMaterials.empty();
        if (change) material = world.aquaPlantMaterials.front();
      } else if (object.CompareTag("Trees") || object.CompareTag("Cactus")) {
        material = world.treeMaterial;
      } else if (object.CompareTag("Home")) {
        const auto& homes = world.homeMaterials;
        change = !homes.empty();
        if (change)
          material = homes[static_cast<std::size_t>(random.Range(0, static_cast<int>(homes.size())))];
      } else {
        change = false;
      }
      if (change)
        if (engine::MeshRenderer* r = RendererOf(object)) r->SetMaterial(material);
    }
  }
  FadeBackdrop(world);
}

void WorldGeneratorScript::FadeBackdrop(const WorldData& world) {
  if (!backdropMaterialTaken || !world.backgroundMaterial) return;
  const engine::Color target = world.backgroundMaterial->color;
  // A fade still running from the last build would fight this one for the colour.
  backdropFade.Kill();
  if (engine::Tweens* tweens = GetScene().Find<engine::Tweens>()) {
    // The colour changes over the next 1.5 s while play goes on.
    backdropFade = tweens->To(&backdropMaterial.color, target, backdropFadeSeconds)
                       .SetEase(engine::Ease::Linear)
                       .SetTarget(Liveness());
  } else {
    backdropMaterial.color = target;  // a scene without tweens (tools) shows the end colour at once
  }
}

void WorldGeneratorScript::PoolGroundBlocks(int needed) {
  const int pooled = static_cast<int>(spawnedGroundBlocks.size());
  if (pooled < needed) {
    // Only the missing columns are made; the pool always holds whole columns.
    spawnedGroundBlocks.reserve(static_cast<std::size_t>(needed));
    groundBlockRenderers.reserve(static_cast<std::size_t>(needed));
    engine::Scene& scene = GetScene();
    for (int c = pooled / gridZ; c < gridX; ++c) {
      for (int r = 0; r < gridZ; ++r) {
        const engine::Vec3 at = engine::Vec3{gridSpacingOffsetX * static_cast<float>(c), 0,
                                             gridSpacingOffsetZ * static_cast<float>(r)} +
                                gridOrigin;
        engine::GameObject& block = scene.Instantiate(*tileTemplate, at, engine::Quat::Identity());
        spawnedGroundBlocks.push_back(&block);
        groundBlockRenderers.push_back(RendererOf(block));
      }
    }
  } else {
    // The pool never shrinks: the surplus waits, inactive, for a wider grid.
    for (int k = needed; k < pooled; ++k) spawnedGroundBlocks[static_cast<std::size_t>(k)]->SetActive(false);
  }
}

void WorldGeneratorScript::GenerateTowers(int needed, const WorldData& world, bool isPreviewMode) {
  engine::Random& random = GetScene().GetRandom();
  validPositionList.clear();
  validPositionList.reserve(static_cast<std::size_t>(needed));
  const auto& heights = groundBlockMinimalElevationList;
  if (heights.empty())
    spdlog::warn("WorldGeneratorScript.groundBlockMinimalElevationList is empty; blocks stand at height 0");
  for (int k = 0; k < needed; ++k) {
    engine::GameObject& block = *spawnedGroundBlocks[static_cast<std::size_t>(k)];
    engine::Transform& t = block.GetTransform();
    engine::Vec3 p = t.Position();
    p.y = heights.empty()
              ? 0.0f
              : heights[static_cast<std::size_t>(random.Range(0, static_cast<int>(heights.size())))];
    t.SetPosition(p);
    block.SetActive(true);
    validPositionList.push_back(p);
  }

  // The pattern start: never a pair whose key is 0, and far enough from the end
  // that every column has a pair.
  towerCells.clear();
  towerCells.reserve(static_cast<std::size_t>(gridX) * treesPerZ);
  const int count = static_cast<int>(towerPatternArray.size());
  if (gridX > 0) {
    do {
      patternStart = random.Range(0, count - gridX);
    } while (towerPatternArray[static_cast<std::size_t>(patternStart)].first == 0);
  }
  for (int c = 0; c < gridX; ++c) {
    // Wider grids than the pattern allows wrap around instead of reading past its
    // end (only with a pattern shorter than the grid is wide).
    const auto& [key, value] = towerPatternArray[static_cast<std::size_t>((patternStart + c) % count)];
    const int first = c * gridZ;
    CalculateIndexAndActivateObj(key, first);
    if (value != -1) CalculateIndexAndActivateObj(value, first);
  }

  // A generator of its own, seeded from the scene's source, so a seeded run
  // replays the same layout.
  engine::Random shuffleRandom(random.NextU32());
  Shuffle(shuffleRandom, spawnedTrees);
  Shuffle(shuffleRandom, spawnedTrees);
  const std::size_t placed = std::min(towerCells.size(), spawnedTrees.size());
  for (std::size_t i = 0; i < placed; ++i) {
    engine::GameObject* object = spawnedTrees[i].Get();
    if (!object) continue;
    const engine::Vec3 cell = towerCells[i];
    engine::Transform& t = object->GetTransform();
    t.SetPosition({cell.x, TreePosY, cell.z});
    // Alternate turns so neighbouring objects do not all face one way; snowmen are
    // modelled facing sideways.
    const bool even = i % 2 == 0;
    const float yaw = object->CompareTag("SnowMen") ? (even ? -90.0f : -180.0f) : (even ? 0.0f : 90.0f);
    t.SetEulerAngles({0, yaw, 0});
    object->SetActive(true);
  }

  // Blocks and towers were moved this step; the spawners' probes must see them.
  if (engine::Physics* physics = GetScene().Find<engine::Physics>()) physics->SyncTransforms();

  // The enemy spawner places its enemies inside this firing and answers with
  // EnemiesSpawned, which sends the list on to the collectable spawners.
  eventManager->FireEvent(ReadyToSpawnEnemies{.validPositions = &validPositionList});
  playerToSpawn = world.player;
  if (!isPreviewMode) eventManager->FireEvent(SpawnPlayer{.player = playerToSpawn});
}

void WorldGeneratorScript::CalculateIndexAndActivateObj(int block, int firstBlockOfColumn) {
  const int lo = firstBlockOfColumn + block * gridZCellPerBlock;
  const int k = GetScene().GetRandom().Range(lo, lo + gridZCellPerBlock);
  const engine::Vec3 cell = spawnedGroundBlocks[static_cast<std::size_t>(k)]->GetTransform().Position();
  if (const auto it = std::find(validPositionList.begin(), validPositionList.end(), cell);
      it != validPositionList.end())
    validPositionList.erase(it);
  towerCells.push_back(cell);
}

}  // namespace game
