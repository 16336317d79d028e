#pragma once
// The podium scene behind the Leaderboard and About screens: a fixed grid of ground
// blocks, away from the play field, on which decorative figures stand. For a
// leaderboard page one figure stands on every posIndex-spaced block for each player of
// the page (their labels are placed by LeaderboardPlayerNameSpawner at the anchors
// announced, world points textOffset above the figures); for the About screen the figures stand on a regular
// pattern and the developer figure shows. Driven only by BuildStaticWorld.
//
// Blocks, figures and the developer figure are made on the first build and then only
// shown, hidden, moved and re-coloured; they belong to the scene.

#include <vector>

#include "engine/render/Material.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace game {

class BuildStaticWorld;
class UIEventManager;

class StaticWorldGenerator final : public engine::Component {
 public:
  // Editor-set (data/tunables.toml, table StaticWorldGenerator); templates and
  // materials by scene assembly.
  int gridX = 0;
  int gridZ = 12;
  engine::GameObject* tileTemplate = nullptr;
  std::vector<engine::GameObject*> staticObjectsFoCredits;  // the figure templates
  engine::Vec3 groundBlockOrigin;
  engine::GameObject* Objdeveloper = nullptr;
  engine::Vec3 textOffset;  // from a figure to its label's anchor
  float TreePosY = 1.6f;
  std::vector<const engine::Material*> groundBlockMaterials;   // the leaderboard's
  std::vector<const engine::Material*> groundBlockMaterials2;  // the About screen's
  int posIndex = 0;  // first block of the player figures, and the base of their step

  void OnEnable() override;

  // World x of the grid's middle column line (where the camera looks while it shows).
  [[nodiscard]] float MiddleX() const noexcept;

  void CommandFromCallingScript(const BuildStaticWorld& record);
  void BuildWorld(int screenId, int objectsToSpawn, int rankStartFrom,
                  const std::vector<std::string>& nameList);
  void DisableWorld();

  // For tests and tools.
  [[nodiscard]] const std::vector<engine::GameObject*>& SpawnedGroundBlocks() const noexcept {
    return spawnedGroundBlocks;
  }
  [[nodiscard]] const std::vector<engine::GameObject*>& SpawnedTrees() const noexcept { return spawnedTrees; }
  [[nodiscard]] const std::vector<engine::Vec3>& ValidPosList() const noexcept { return validPosList; }
  [[nodiscard]] engine::GameObject* SpawnDev() const noexcept { return spawnDev; }
  // The block indexes that carry figures on the About screen, for a grid of this size.
  [[nodiscard]] static std::vector<int> AboutBlocks(int blocksNeeded, int gridZ, int figures);
  // The block indexes of a leaderboard page's figures.
  [[nodiscard]] static std::vector<int> PlayerBlocks(int posIndex, int objectsToSpawn, int blocksNeeded,
                                                     int figures);

 private:
  // Columns and rows lie one ground block apart (blocks are 2 units at scale 1).
  [[nodiscard]] engine::Vec3 BlockSpacing() const noexcept;
  void CreateFigures();
  void ActivateGroundBlocks(int screenId, int objectsToSpawn, int rankStartFrom,
                            const std::vector<std::string>& nameList);
  void StandFigure(engine::GameObject& figure, engine::Vec3 block, float yaw);

  UIEventManager* uiEventManager = nullptr;
  bool isAlreadyRegistered = false;
  float gridSpacingOffsetX = 0;
  float gridSpacingOffsetZ = 0;
  std::vector<engine::GameObject*> spawnedGroundBlocks;
  std::vector<engine::GameObject*> spawnedTrees;
  std::vector<engine::Vec3> validPosList;
  std::vector<engine::Vec3> posList;  // world points of the current page's figures
  std::vector<int> shuffleList;
  engine::GameObject* spawnDev = nullptr;
  int blocksNeeded = 0;
};

}  // namespace game
