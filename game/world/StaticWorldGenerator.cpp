/*
 * Builds, populates and hides a grid of ground blocks on the orders of BuildStaticWorld. The first
 * build instantiates blocks and figures; ActivateGroundBlocks then clears the old figures and
 * stands a new selection on the blocks that AboutBlocks or PlayerBlocks pick. Block indexes tie
 * these steps together, as validPosList and spawnedGroundBlocks are filled in the same order, and
 * shuffleList decides which figure takes which place. For a leaderboard page the label anchors
 * also go out on the UI bus, and DisableWorld sends the matching order to hide them.
 */
#include "game/world/StaticWorldGenerator.h"

#include <spdlog/spdlog.h>

#include <numeric>
#include <string>

#include "engine/render/MeshRenderer.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/Transform.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsPodium.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/core/util/RandomExtensions.h"

namespace game {

// Dereferences tileTemplate, so callers check it first. A scale of 1.5 puts neighbouring blocks 3
// units apart.
engine::Vec3 StaticWorldGenerator::BlockSpacing() const noexcept {
  const engine::Vec3 scale = tileTemplate->GetTransform().LocalScale();
  return {scale.x * 2, scale.y * 2, scale.z * 2};
}

// Reads the spacing from the template, so it does not depend on OnEnable having run. Five columns
// 2 units apart stand at 0, 2, 4, 6 and 8 from the origin, and the result is 4; with an even count
// it falls between two columns.
float StaticWorldGenerator::MiddleX() const noexcept {
  const float spacing = tileTemplate ? BlockSpacing().x : gridSpacingOffsetX;
  return groundBlockOrigin.x + static_cast<float>(gridX - 1) * spacing * 0.5f;
}

void StaticWorldGenerator::OnEnable() {
  if (tileTemplate) {
    gridSpacingOffsetX = BlockSpacing().x;
    gridSpacingOffsetZ = BlockSpacing().z;
  }
  uiEventManager = UIEventManager::GetUIEventManager();
  // The flag keeps later activations from registering the listener again; if there is no bus yet,
  // the next activation tries again. The figure templates must be in place by then, because
  // shuffleList gets one index per template here.
  if (!isAlreadyRegistered && uiEventManager) {
    isAlreadyRegistered = true;
    uiEventManager->RegisterListener<&StaticWorldGenerator::CommandFromCallingScript>(this);
    shuffleList.resize(staticObjectsFoCredits.size());
    std::iota(shuffleList.begin(), shuffleList.end(), 0);
    Shuffle(GetScene().GetEffectsRandom(), shuffleList);
  }
}

void StaticWorldGenerator::CommandFromCallingScript(const BuildStaticWorld& record) {
  if (record.isBuild)
    BuildWorld(record.screenId, record.objectsToSpawn, record.rankStartFrom, record.nameList);
  else
    DisableWorld();
}

void StaticWorldGenerator::BuildWorld(int screenId, int objectsToSpawn, int rankStartFrom,
                                      const std::vector<std::string>& nameList) {
  blocksNeeded = gridX * gridZ;
  // Columns are the outer loop, so a block's index is i * gridZ + j: with gridZ 12, index 14 is
  // column 1, row 2. AboutBlocks relies on this order when it takes index % gridZ.
  if (spawnedGroundBlocks.empty() && tileTemplate) {
    for (int i = 0; i < gridX; ++i) {
      for (int j = 0; j < gridZ; ++j) {
        const engine::Vec3 position =
            groundBlockOrigin + engine::Vec3{i * gridSpacingOffsetX, 0, j * gridSpacingOffsetZ};
        validPosList.push_back(position);
        engine::GameObject& block = GetScene().Instantiate(*tileTemplate, position, engine::Quat::Identity());
        block.SetName("PodiumBlock");
        block.SetActive(true);
        spawnedGroundBlocks.push_back(&block);
      }
    }
    // Has to follow the grid, because the developer figure is only made once validPosList has an
    // entry.
    CreateFigures();
  }
  ActivateGroundBlocks(screenId, objectsToSpawn, rankStartFrom, nameList);
  const auto& materials =
      screenId == Constants::ScreenIDs::ABOUT ? groundBlockMaterials2 : groundBlockMaterials;
  // With no materials for this screen the blocks keep the ones they have; otherwise each block
  // draws its own at random on every build.
  if (materials.empty()) return;
  engine::Random& random = GetScene().GetEffectsRandom();
  for (engine::GameObject* block : spawnedGroundBlocks)
    if (auto* renderer = block->GetComponent<engine::MeshRenderer>())
      renderer->SetMaterial(
          materials[static_cast<std::size_t>(random.Range(0, static_cast<int>(materials.size())))]);
}

void StaticWorldGenerator::CreateFigures() {
  for (engine::GameObject* figureTemplate : staticObjectsFoCredits) {
    if (!figureTemplate) continue;
    engine::GameObject& figure = GetScene().Instantiate(*figureTemplate);
    figure.SetActive(false);
    spawnedTrees.push_back(&figure);
  }
  if (!Objdeveloper || validPosList.empty()) return;
  engine::GameObject& dev = GetScene().Instantiate(
      *Objdeveloper, validPosList.front() + engine::Vec3{0, TreePosY, 0}, engine::Quat::Euler({0, 180, 0}));
  // Overrides the position given to Instantiate: the figure stands at world x 3 in line with the
  // grid's first row, whatever the origin's x.
  dev.GetTransform().SetPosition({3, TreePosY, groundBlockOrigin.z});
  spawnDev = &dev;
}

// Only x and z come from the block; the height is TreePosY, whatever the block's own y.
void StaticWorldGenerator::StandFigure(engine::GameObject& figure, engine::Vec3 block, float yaw) {
  figure.GetTransform().SetPosition({block.x, TreePosY, block.z});
  figure.GetTransform().SetEulerAngles({0, yaw, 0});
  figure.SetActive(true);
}

// Tries the odd indexes from 3 and leaves rows 0 and 1 empty. With gridZ 12 that gives 3, 5, 7, 9,
// 11 and then 15, since 13 % 12 is 1. It ends when blocks or figures run out. A gridZ of 0 uses
// the index itself, which avoids a division by zero.
std::vector<int> StaticWorldGenerator::AboutBlocks(int blocksNeeded, int gridZ, int figures) {
  std::vector<int> blocks;
  for (int index = 3; index < blocksNeeded && static_cast<int>(blocks.size()) < figures; index += 2) {
    const int remainder = gridZ > 0 ? index % gridZ : index;
    if (remainder == 0 || remainder == 1) continue;
    blocks.push_back(index);
  }
  return blocks;
}

// The first figure stands at posIndex and the others follow in steps of one and a half times
// posIndex, rounded down: 8 gives blocks 8, 20, 32, and 5 gives 5, 12, 19. The result can be
// shorter than objectsToSpawn when figures or blocks run out.
std::vector<int> StaticWorldGenerator::PlayerBlocks(int posIndex, int objectsToSpawn, int blocksNeeded,
                                                    int figures) {
  std::vector<int> blocks;
  const int step = posIndex + posIndex / 2;
  for (int k = 0, b = posIndex; k < objectsToSpawn && k < figures && b < blocksNeeded; ++k, b += step) {
    blocks.push_back(b);
    if (step <= 0) break;  // a scene without a step stands one figure only
  }
  return blocks;
}

void StaticWorldGenerator::ActivateGroundBlocks(int screenId, int objectsToSpawn, int rankStartFrom,
                                                const std::vector<std::string>& nameList) {
  for (engine::GameObject* block : spawnedGroundBlocks) block->SetActive(true);
  // The previous page's figures are cleared first, since the new page may use fewer or different
  // ones.
  for (engine::GameObject* figure : spawnedTrees) figure->SetActive(false);
  const int figures = static_cast<int>(spawnedTrees.size());
  // blocksNeeded follows the present grid size, while validPosList keeps the positions of the
  // first build; taking the smaller keeps the picked indexes inside the list.
  const int blocks = std::min(blocksNeeded, static_cast<int>(validPosList.size()));

  if (screenId == Constants::ScreenIDs::ABOUT) {
    engine::Random& random = GetScene().GetEffectsRandom();
    // Shuffling only reorders the indexes, so the first entries stay distinct and no figure is
    // asked to stand on two blocks.
    Shuffle(random, shuffleList);
    Shuffle(random, shuffleList);
    const std::vector<int> taken = AboutBlocks(blocks, gridZ, figures);
    for (std::size_t k = 0; k < taken.size(); ++k)
      StandFigure(*spawnedTrees[static_cast<std::size_t>(shuffleList[k])],
                  validPosList[static_cast<std::size_t>(taken[k])], 180);
    if (spawnDev) {
      spawnDev->GetTransform().SetEulerAngles({0, 270, 0});
      spawnDev->SetActive(true);
    }
    return;
  }
  // With no top scores the blocks show without player figures, and no names are announced.
  if (UiUpdatedStaticValues::topPlayerScoreList.empty()) return;

  Shuffle(GetScene().GetEffectsRandom(), shuffleList);
  posList.clear();
  // The labels' anchors go out as world points: the name spawner projects them every
  // frame, because the camera is still on its way to the podium when it is built.
  std::vector<engine::Vec3> anchors;
  const std::vector<int> taken = PlayerBlocks(posIndex, objectsToSpawn, blocks, figures);
  for (std::size_t k = 0; k < taken.size(); ++k) {
    const engine::Vec3 block = validPosList[static_cast<std::size_t>(taken[k])];
    const engine::Vec3 world{block.x, TreePosY, block.z};
    // posList keeps the figures' own points for DisableWorld; anchors adds the label offset and is
    // moved into the record below.
    posList.push_back(world);
    anchors.push_back(world + textOffset);
    StandFigure(*spawnedTrees[static_cast<std::size_t>(shuffleList[k])], block, 270);
  }
  // The record carries the requested count, which can exceed the anchors: 10 asked for with 7
  // figures gives at most 7 anchors.
  if (uiEventManager)
    uiEventManager->FireEvent(SpawnNameAtPosList{.posList = std::move(anchors),
                                                 .nameList = nameList,
                                                 .isShow = true,
                                                 .objectsToSpawn = objectsToSpawn,
                                                 .startRankFrom = rankStartFrom});
  if (spawnDev) spawnDev->SetActive(false);
}

// Hides the objects without destroying them, so the next build can reuse them.
void StaticWorldGenerator::DisableWorld() {
  for (engine::GameObject* block : spawnedGroundBlocks) block->SetActive(false);
  for (engine::GameObject* figure : spawnedTrees) figure->SetActive(false);
  if (uiEventManager) uiEventManager->FireEvent(SpawnNameAtPosList{.posList = posList, .isShow = false});
  if (spawnDev) spawnDev->SetActive(false);
}

}  // namespace game
