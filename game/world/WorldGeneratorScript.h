#pragma once
// Turns a request to build a world at a width into the play field: gridX columns
// of 12 ground blocks, each raised to a random height and coloured with one of the
// world's ground materials, with one or two environment objects (the towers) on
// random cells of every column. The free cells are the valid positions handed to
// the spawners. One lives in the game scene.
//
// Ownership: the ground blocks are pooled for the component's lifetime (the pool
// only grows; narrowing deactivates the surplus); the environment objects belong to
// the current build and are destroyed at the next. validPositionList is one list
// for the component's lifetime: events carry a pointer to it, never a copy, and
// every build refills it in place.

#include <utility>
#include <vector>

#include "engine/render/Material.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Ref.h"
#include "engine/tween/Tween.h"
#include "game/core/records/WorldData.h"

namespace engine {
class MeshRenderer;
}  // namespace engine

namespace game {

class EnemiesSpawned;
class ReadyToReGenerateWorld;
class RunOutOfCollectables;
class SpawnPlayerForLoadOrStartGame;

class EventManager;

class WorldGeneratorScript final : public engine::Component {
 public:
  // Rows per column, blocks per column and environment objects prepared per column.
  static constexpr int gridZ = 12;
  static constexpr int gridZBlocks = 4;
  static constexpr int treesPerZ = 2;
  // Seconds the backdrop takes to fade to a new world's colour.
  static constexpr float backdropFadeSeconds = 1.5f;

  // Editor-set values (data/tunables.toml, table WorldGeneratorScript); the
  // templates and the backdrop are given by scene assembly.
  engine::GameObject* tileTemplate =
      nullptr;  // the ground block; needs a MeshRenderer; its scale sets the spacing
  engine::GameObject* backdrop = nullptr;  // its MeshRenderer's colour follows the world
  int patternArrayMultiplier = 0;          // extra copies of the tower pattern
  int gridX = 0;                           // current width in columns; every request with a width replaces it
  engine::Vec3 gridOrigin;                 // world position of the block at column 0, row 0
  float TreePosY = 1.6f;                   // world Y of environment objects
  std::vector<float> groundBlockMinimalElevationList;  // heights a block may be raised to; must not be empty

  void OnEnable() override;

  // Handlers, one per record heard.
  void GenerateGrid(const ReadyToReGenerateWorld& record);
  void AllEnemiesSpawned(const EnemiesSpawned& record);
  void SendUpdatedValidPositions(const RunOutOfCollectables& record);
  void SpawnPlayerToPlay(const SpawnPlayerForLoadOrStartGame& record);

  // State between builds, for tests and tools; only the handlers change it.
  [[nodiscard]] const std::vector<std::pair<int, int>>& TowerPatternArray() const noexcept {
    return towerPatternArray;
  }
  [[nodiscard]] const std::vector<engine::GameObject*>& SpawnedGroundBlocks() const noexcept {
    return spawnedGroundBlocks;
  }
  [[nodiscard]] const std::vector<engine::Ref<engine::GameObject>>& SpawnedTrees() const noexcept {
    return spawnedTrees;
  }
  [[nodiscard]] const std::vector<engine::Vec3>& ValidPositionList() const noexcept {
    return validPositionList;
  }
  // Cells that received an environment object in the last build, in the order taken.
  [[nodiscard]] const std::vector<engine::Vec3>& TowerCells() const noexcept { return towerCells; }
  // Index into TowerPatternArray() of the first column's pair in the last build.
  [[nodiscard]] int PatternStart() const noexcept { return patternStart; }
  [[nodiscard]] float GridSpacingOffsetX() const noexcept { return gridSpacingOffsetX; }
  [[nodiscard]] float GridSpacingOffsetZ() const noexcept { return gridSpacingOffsetZ; }
  // The backdrop's own material, whose colour the fades change (never shared content).
  [[nodiscard]] const engine::Material& BackdropMaterial() const noexcept { return backdropMaterial; }

 private:
  void populatePatternArray();
  void PreGenerateTrees(int width, const WorldData& worldData);
  void FadeBackdrop(const WorldData& worldData);
  void PoolGroundBlocks(int needed);
  void GenerateTowers(int needed, const WorldData& worldData, bool isPreviewMode);
  void CalculateIndexAndActivateObj(int block, int firstBlockOfColumn);

  std::vector<std::pair<int, int>> towerPatternArray;
  std::vector<engine::GameObject*> spawnedGroundBlocks;  // owned by the scene's roots, never destroyed by us
  std::vector<engine::MeshRenderer*> groundBlockRenderers;  // beside spawnedGroundBlocks, same index
  std::vector<engine::Ref<engine::GameObject>> spawnedTrees;
  float gridSpacingOffsetX = 0;
  float gridSpacingOffsetZ = 0;
  engine::GameObject* playerToSpawn = nullptr;
  int gridZCellPerBlock = 0;
  std::vector<engine::Vec3> validPositionList;
  std::vector<engine::Vec3> towerCells;
  int patternStart = -1;
  EventManager* eventManager = nullptr;
  engine::Material backdropMaterial;
  bool backdropMaterialTaken = false;
  engine::Tween backdropFade;
  bool isAlreadyRegistered = false;
};

}  // namespace game
