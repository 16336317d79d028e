#pragma once
// Places the timed special collectables of one kind (2 to 5; the scene names them
// Collectable2Spawner .. Collectable5Spawner). An appearance is due when the run's
// count of normal carrots reaches the kind's mark: one pooled instance is moved to a
// random free cell at once and shown after a delay; the mark then moves on by a random
// gap. The mark is published in CollectableNextAppearanceData so that a saved game
// keeps it, and taken back from CollectableNextAppearance on load and reset, which
// also end the shows of the run before. One per kind in the game scene; it owns that
// kind's pool.

#include <cstddef>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Routine.h"

namespace engine {
class GameObject;
}

namespace game {

class CollectableNextAppearance;
class ReadyToReGenerateWorld;
class ReadyToSpawnCarrots;
class UpdateScore;

class EventManager;

class TimedCollectableSpawner final : public engine::Component {
 public:
  // kind: 2, 3, 4 or 5 (any other throws std::invalid_argument).
  explicit TimedCollectableSpawner(int kind);

  std::vector<engine::Vec3> validPositions;  // free cells of the current build
  // Editor-set, per kind (data/tunables.toml, tables Collectable2Spawner ..).
  engine::GameObject* carrot = nullptr;  // the kind's template, with its TimedCollectableScript
  int safeNumber = 1;                    // pooled instances
  float elevationY = 1.5f;               // world height at which instances stand
  int minFrequencyValue = 10;            // gap to the next appearance, in normal carrots: at least this
  int maxFrequencyValue = 20;            // and fewer than this
  int nextAppearanceAt = 0;              // normal-carrot count of the next appearance
  int spawnDelay = 1;                    // seconds between placing an instance and showing it
  // Kinds 2 to 4 keep the grid's first cells free of their instances: the first index
  // of validPositions they may use. Kind 5 may use every cell and ignores it.
  int spawnFromIndex = 0;
  std::vector<engine::GameObject*> spawnedCarrots;  // the pool

  void OnEnable() override;
  void Start() override;

  [[nodiscard]] int Kind() const noexcept { return kind; }

  void ScoreGanined(const UpdateScore& record);
  void GetValidPositions(const ReadyToSpawnCarrots& record);
  void RemoveActiveItems(const ReadyToReGenerateWorld& record);
  void SetNextAppearance(const CollectableNextAppearance& record);

 private:
  // Hides a collected instance of this pool; Record is the kind's Collectable<N>Collected.
  template <class Record>
  void ItemCollected(const Record& record);
  // First index of validPositions an instance may stand on.
  [[nodiscard]] int FirstCell() const noexcept { return kind == 5 ? 0 : spawnFromIndex; }
  void SetMark(int value);
  [[nodiscard]] int DrawGap();
  engine::Routine SpawnAfterSec(engine::GameObject* instance);
  // Cancels every show still waiting out its delay and hides every shown instance.
  void EndShows();

  int kind;
  std::size_t listIndex;  // the kind's entry in the saved marks
  int& published;         // the kind's field in CollectableNextAppearanceData
  EventManager* eventManager = nullptr;
  // Carrots still to come after the count reached the top of the int range, when the
  // mark lay beyond it (a score near 2^31-1).
  int carrotsPastTop = 0;
  bool isAlreadyRegistered = false;
};

}  // namespace game
