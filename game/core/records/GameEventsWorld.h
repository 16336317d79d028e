#pragma once
// Game-bus records of world building and the area cycle. Each record is built by its producer for one
// firing and carries plain data; fields a producer does not set keep the defaults below. Fields(self,
// visitor) lists the fields in order, for the trace and for scripts.

#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Math.h"
#include "game/core/bus/EventInfo.h"
#include "game/core/records/UnlockedWorldsTable.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace game {

struct WorldData;

// The run has been set up for a new or continued game; the world manager brings in the player.
class StartOrLoadGameFromGameManager final : public EventInfo {
 public:
  static constexpr std::string_view Name = "StartOrLoadGameFromGameManager";

  bool isLoadGame = false;  // the run continues a saved game

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("isLoadGame", self.isLoadGame);
  }
};

// Order to rebuild the grid world. Spawners must hear it before the generator, or they would clear the
// new world.
class ReadyToReGenerateWorld final : public EventInfo {
 public:
  static constexpr std::string_view Name = "ReadyToReGenerateWorld";

  const WorldData* worldData = nullptr;  // the world to build
  int eligibleGridX = 0;                 // grid width to build
  bool isPreviewMode = false;            // build for show, without a player

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("worldData", self.worldData);
    visit("eligibleGridX", self.eligibleGridX);
    visit("isPreviewMode", self.isPreviewMode);
  }
};

// A build has started: the width is taken over and nothing of the new grid exists yet.
class PlatFormType final : public EventInfo {
 public:
  static constexpr std::string_view Name = "PlatFormType";

  // Qualified: the field takes the name of its type.
  const game::WorldData* WorldData = nullptr;  // the world being built
  int platFormTypeGridX = 0;                   // its grid width

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("WorldData", self.WorldData);
    visit("platFormTypeGridX", self.platFormTypeGridX);
  }
};

// The free cells are known; the enemy spawner places its enemies inside this firing.
class ReadyToSpawnEnemies final : public EventInfo {
 public:
  static constexpr std::string_view Name = "ReadyToSpawnEnemies";

  // the generator's own list of free cells, not a copy
  const std::vector<engine::Vec3>* validPositions = nullptr;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("validPositions", self.validPositions);
  }
};

// The enemies of the build are placed.
class EnemiesSpawned final : public EventInfo {
 public:
  static constexpr std::string_view Name = "EnemiesSpawned";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// The collectable spawners may place their items on the free cells.
class ReadyToSpawnCarrots final : public EventInfo {
 public:
  static constexpr std::string_view Name = "ReadyToSpawnCarrots";

  // the generator's own list of free cells, not a copy
  const std::vector<engine::Vec3>* validPositions = nullptr;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("validPositions", self.validPositions);
  }
};

// Every normal collectable of the grid has been collected.
class RunOutOfCollectables final : public EventInfo {
 public:
  static constexpr std::string_view Name = "RunOutOfCollectables";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// The run starts in the world already built; the generator spawns the player.
class SpawnPlayerForLoadOrStartGame final : public EventInfo {
 public:
  static constexpr std::string_view Name = "SpawnPlayerForLoadOrStartGame";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// Order to spawn the world's player animal.
class SpawnPlayer final : public EventInfo {
 public:
  static constexpr std::string_view Name = "SpawnPlayer";

  engine::GameObject* player = nullptr;  // the player template of the world

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("player", self.player);
  }
};

// A player animal is active.
class PlayerSpawned final : public EventInfo {
 public:
  static constexpr std::string_view Name = "PlayerSpawned";

  engine::GameObject* player = nullptr;  // the active player

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("player", self.player);
  }
};

// Order to take the active player off the field.
class DeActivatePlayer final : public EventInfo {
 public:
  static constexpr std::string_view Name = "DeActivatePlayer";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// The worlds eligible at the current score.
class NewUnlockedLevelAsPerScore final : public EventInfo {
 public:
  static constexpr std::string_view Name = "NewUnlockedLevelAsPerScore";

  std::vector<std::string> unlockedWorldIDs;  // world ids

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("unlockedWorldIDs", self.unlockedWorldIDs);
  }
};

// The area's target score is reached: the area change starts.
class TargetScoreIsAchieved final : public EventInfo {
 public:
  static constexpr std::string_view Name = "TargetScoreIsAchieved";

  int currentScore = 0;  // total score, normal plus bonus
  int highScore = 0;     // best score
  // the run's live table of unlocked widths per world, not a copy
  const UnlockedWorldsTable* unlockedWorldsAndGridX = nullptr;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("currentScore", self.currentScore);
    visit("highScore", self.highScore);
    visit("unlockedWorldsAndGridX", self.unlockedWorldsAndGridX);
  }
};

// The area-change camera move has reached the new area.
class NewAreaReached final : public EventInfo {
 public:
  static constexpr std::string_view Name = "NewAreaReached";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// The area number, shown and stored as the current area.
class UpdateLevel final : public EventInfo {
 public:
  static constexpr std::string_view Name = "UpdateLevel";

  int level = 0;  // area number, from 1

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("level", self.level);
  }
};

}  // namespace game
