#pragma once
// Places the timed special collectables of one kind (Collectable2Spawner ..
// Collectable5Spawner). An appearance is due when the run's count of normal
// carrots reaches the kind's mark: one pooled instance is moved to a random free
// cell at once and shown after a delay; the mark then moves on by a random gap.
// The mark is published in CollectableNextAppearanceData so that a saved game keeps
// it, and taken back from CollectableNextAppearance on load and reset. One per kind
// in the game scene; it owns that kind's pool.

#include <cstddef>
#include <type_traits>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Routine.h"
#include "game/core/CollectableNextAppearanceData.h"
#include "game/core/GameEventsCollectables.h"
#include "game/core/GameEventsScore.h"
#include "game/core/GameEventsWorld.h"

namespace engine {
class GameObject;
}

namespace game {

class EventManager;

// What the four kinds share; TimedCollectableSpawner<Kind> adds the kind's record,
// its entry in the saved marks and the first cell it may use.
class TimedCollectableSpawnerBase : public engine::Component {
 public:
  std::vector<engine::Vec3> validPositions;  // free cells of the current build
  // Editor-set, per kind (data/tunables.toml, tables Collectable2Spawner ..).
  engine::GameObject* carrot = nullptr;  // the kind's template, with its TimedCollectableScript
  int safeNumber = 1;                    // pooled instances
  float elevationY = 1.5f;               // world height at which instances stand
  int minFrequencyValue = 10;            // gap to the next appearance, in normal carrots: at least this
  int maxFrequencyValue = 20;            // and fewer than this
  int nextAppearanceAt = 0;              // normal-carrot count of the next appearance
  int spawnDelay = 1;                    // seconds between placing an instance and showing it
  std::vector<engine::GameObject*> spawnedCarrots;  // the pool

  void OnEnable() override;
  void Start() override;

  void ScoreGanined(const UpdateScore& record);
  void GetValidPositions(const ReadyToSpawnCarrots& record);
  void RemoveActiveItems(const ReadyToReGenerateWorld& record);
  void SetNextAppearance(const CollectableNextAppearance& record);

 protected:
  // listIndex: the kind's entry in the saved marks; published: its field in
  // CollectableNextAppearanceData.
  TimedCollectableSpawnerBase(std::size_t listIndex, int& published) noexcept
      : listIndex(listIndex), published(published) {}
  virtual void RegisterCollected(EventManager& bus) = 0;
  // First index of validPositions an instance may stand on.
  [[nodiscard]] virtual int FirstCell() const noexcept = 0;
  // Hides a collected instance of this pool.
  void Collected(engine::GameObject* obj);

 private:
  void SetMark(int value);
  [[nodiscard]] int DrawGap();
  engine::Routine SpawnAfterSec(engine::GameObject* instance);

  std::size_t listIndex;
  int& published;
  EventManager* eventManager = nullptr;
  bool isAlreadyRegistered = false;
};

// Kinds 2 to 4 keep the grid's first cells free of their instances.
struct TimedSpawnFirstCell {
  int spawnFromIndex = 0;  // first index of validPositions that may be used
};
struct TimedSpawnAnyCell {};

template <int Kind>
struct TimedSpawnerKind;
template <>
struct TimedSpawnerKind<2> {
  using Collected = Collectable2Collected;
  static constexpr std::size_t listIndex = 0;
  static constexpr bool keepsFirstCells = true;
  static int& Published() noexcept { return CollectableNextAppearanceData::nextAppearanceCollectable2; }
};
template <>
struct TimedSpawnerKind<3> {
  using Collected = Collectable3Collected;
  static constexpr std::size_t listIndex = 1;
  static constexpr bool keepsFirstCells = true;
  static int& Published() noexcept { return CollectableNextAppearanceData::nextAppearanceCollectable3; }
};
template <>
struct TimedSpawnerKind<4> {
  using Collected = Collectable4Collected;
  static constexpr std::size_t listIndex = 2;
  static constexpr bool keepsFirstCells = true;
  static int& Published() noexcept { return CollectableNextAppearanceData::nextAppearanceCollectable4; }
};
template <>
struct TimedSpawnerKind<5> {
  using Collected = Collectable5Collected;
  static constexpr std::size_t listIndex = 3;
  static constexpr bool keepsFirstCells = false;
  static int& Published() noexcept { return CollectableNextAppearanceData::nextAppearanceCollectable5; }
};

template <int Kind>
class TimedCollectableSpawner final : public TimedCollectableSpawnerBase,
                                      public std::conditional_t<TimedSpawnerKind<Kind>::keepsFirstCells,
                                                                TimedSpawnFirstCell, TimedSpawnAnyCell> {
 public:
  using Traits = TimedSpawnerKind<Kind>;

  TimedCollectableSpawner() noexcept : TimedCollectableSpawnerBase(Traits::listIndex, Traits::Published()) {}

  void ItemCollected(const typename Traits::Collected& record) { Collected(record.obj); }

 protected:
  void RegisterCollected(EventManager& bus) override;
  [[nodiscard]] int FirstCell() const noexcept override {
    if constexpr (Traits::keepsFirstCells)
      return this->spawnFromIndex;
    else
      return 0;
  }
};

using Collectable2Spawner = TimedCollectableSpawner<2>;
using Collectable3Spawner = TimedCollectableSpawner<3>;
using Collectable4Spawner = TimedCollectableSpawner<4>;
using Collectable5Spawner = TimedCollectableSpawner<5>;

extern template class TimedCollectableSpawner<2>;
extern template class TimedCollectableSpawner<3>;
extern template class TimedCollectableSpawner<4>;
extern template class TimedCollectableSpawner<5>;

}  // namespace game
