/*
 * Checks the world and its actors in two ways: three listeners judge bus records as they arrive,
 * and LateUpdate judges the state that each frame leaves. Both only read the game's objects and
 * write error lines; nothing is repaired. The tower and special checks stop at their first breach
 * and stay quiet until the next EnemiesSpawned record clears their flags. The player count and the
 * finite check share a half-second timer and keep no such flag, so a breach that lasts is logged
 * again at each count.
 */
#include "app/soak/InvariantChecker.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/actors/EnemySpawner.h"
#include "game/actors/PlayerSpawner.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsScore.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/run/GameManager.h"
#include "game/world/WorldGeneratorScript.h"

namespace app {

namespace {
// Height is ignored. The half unit absorbs rounding: centres at x 2.0 and 2.4 on the same z match,
// 2.0 and 2.5 do not.
bool SameCell(engine::Vec3 a, engine::Vec3 b) {
  return std::abs(a.x - b.x) < 0.5f && std::abs(a.z - b.z) < 0.5f;
}
}  // namespace

void InvariantChecker::OnEnable() {
  if (isAlreadyRegistered) return;
  auto* bus = game::EventManager::GetEventManager();
  // The flag is set only once the bus is there, so a later enabling can still register.
  if (!bus) return;
  isAlreadyRegistered = true;
  bus->RegisterListener<&InvariantChecker::OnHealth>(this);
  bus->RegisterListener<&InvariantChecker::OnEnemiesSpawned>(this);
  bus->RegisterListener<&InvariantChecker::OnCarrots>(this);
}

void InvariantChecker::OnHealth(const game::UpdateHealth& record) {
  if (record.health > run.maxHealth)
    spdlog::error("Invariant broken: health {} above the maximum {}", record.health, run.maxHealth);
}

void InvariantChecker::OnEnemiesSpawned(const game::EnemiesSpawned&) {
  // A new build makes both once-a-build reports possible again.
  towerCellReported = false;
  strayReported = false;
  const auto& list = enemies.spawnedEnemies;
  // Starting j after i compares each pair once, so three enemies on one cell give three lines.
  for (std::size_t i = 0; i < list.size(); ++i)
    for (std::size_t j = i + 1; j < list.size(); ++j)
      if (SameCell(list[i]->GetTransform().Position(), list[j]->GetTransform().Position()))
        spdlog::error("Invariant broken: two enemies of one build on one cell");
}

void InvariantChecker::OnCarrots(const game::ReadyToSpawnCarrots& record) {
  if (!record.validPositions) {
    spdlog::error("Invariant broken: free cells handed out without a list");
    // The checks below read the list through this pointer, so nothing more can be judged.
    return;
  }
  // Each cell is either free or under a tower: 80 cells with 12 towers must leave 68 free.
  const std::size_t cells = static_cast<std::size_t>(generator.gridX) * game::WorldGeneratorScript::gridZ;
  const std::size_t free = cells - generator.TowerCells().size();
  // Compares addresses as well as sizes: a copy of the list is reported even when its contents are
  // equal.
  if (record.validPositions != &generator.ValidPositionList() || record.validPositions->size() != free)
    spdlog::error("Invariant broken: {} free cells handed out, the grid has {}",
                  record.validPositions->size(), free);
  // The right size does not prove the right cells, so each tower is also compared with each cell
  // handed out.
  for (const engine::Vec3 tower : generator.TowerCells())
    for (const engine::Vec3 cell : *record.validPositions)
      if (SameCell(tower, cell)) spdlog::error("Invariant broken: a cell with a tower handed out as free");
}

void InvariantChecker::CheckActorsOffTowers() {
  if (towerCellReported) return;
  // An actor's centre strictly inside a tower's square of the grid.
  const float halfX = generator.GridSpacingOffsetX() / 2;
  const float halfZ = generator.GridSpacingOffsetZ() / 2;
  // The comparison is strict on both axes: with a spacing of 2 the half is 1, so an actor 0.9 off
  // on each axis is inside, and one exactly 1 off stands on the edge and passes.
  auto onTower = [&](const engine::GameObject& actor) {
    const engine::Vec3 p = actor.GetTransform().Position();
    for (const engine::Vec3 tower : generator.TowerCells())
      if (std::abs(p.x - tower.x) < halfX && std::abs(p.z - tower.z) < halfZ) {
        spdlog::error(
            "Invariant broken: an actor on a tower cell ({} at {:.2f}, {:.2f}; tower at {:.2f}, {:.2f})",
            actor.Name(), p.x, p.z, tower.x, tower.z);
        // Set here, so that whichever actor is found first, the animal or an enemy, silences the
        // whole check.
        towerCellReported = true;
        return true;
      }
    return false;
  };
  if (playerSpawner)
    if (const engine::GameObject* animal = playerSpawner->ActivePlayer();
        animal && animal->ActiveInHierarchy() && onTower(*animal))
      return;
  for (const engine::GameObject* enemy : enemies.spawnedEnemies)
    if (enemy->ActiveInHierarchy() && onTower(*enemy)) return;
}

// A special collectable stands on a free cell of the build on show: one placed for
// another grid (a run that ended, a world that was replaced) may stand outside this
// one or on a tower.
void InvariantChecker::CheckSpecialsOnFreeCells() {
  if (strayReported) return;
  const std::vector<engine::Vec3>& free = generator.ValidPositionList();
  for (const auto* pool : specialPools)
    for (const engine::GameObject* special : *pool) {
      // Pooled objects that are not on show may lie anywhere, so their positions say nothing.
      if (!special->ActiveInHierarchy()) continue;
      const engine::Vec3 p = special->GetTransform().Position();
      if (std::any_of(free.begin(), free.end(), [&](engine::Vec3 cell) { return SameCell(p, cell); }))
        continue;
      spdlog::error(
          "Invariant broken: a special collectable on show off the free cells ({} at {:.2f}, {:.2f})",
          special->Name(), p.x, p.z);
      // One flag covers all the pools: the first stray ends the search until the next build.
      strayReported = true;
      return;
    }
}

void InvariantChecker::LateUpdate() {
  CheckActorsOffTowers();
  CheckSpecialsOnFreeCells();
  const double now = GetScene().GetTime().Now();
  // The two checks below walk the scene's objects, so they run at most twice a game second: a
  // count at 10.0 puts the next at 10.5 or the first frame after it.
  if (now < nextPlayerCount) return;
  nextPlayerCount = now + 0.5;
  CheckPositionsFinite();
  int players = 0;
  GetScene().ForEachObject([&](engine::GameObject& o) {
    // An animal already on its way out is skipped, so it is not counted together with its
    // successor.
    if (o.CompareTag("Player") && !o.IsBeingDestroyed()) ++players;
  });
  // Inactive animals (hit, waiting to come back) do not count as on the field.
  if (players > 1) spdlog::error("Invariant broken: {} player animals on the field", players);
}

// A nan or an infinity in a position spreads to everything that follows the object
// (the camera, the probes) and never recovers; one line names the first such object.
void InvariantChecker::CheckPositionsFinite() {
  int count = 0;
  std::string first;
  GetScene().ForEachObject([&](engine::GameObject& o) {
    const engine::Vec3 p = o.GetTransform().Position();
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) return;
    // The increment runs for each bad object, but only the first one gives its name.
    if (count++ == 0) first = o.Name();
  });
  if (count > 0)
    spdlog::error("Invariant broken: {} objects at a position that is not finite, among them {}", count,
                  first);
}

}  // namespace app
