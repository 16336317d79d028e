#include "game/actors/TimedCollectableSpawner.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <limits>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsCollectables.h"
#include "game/core/records/GameEventsScore.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/state/CollectableNextAppearanceData.h"
#include "game/core/util/SaturatingMath.h"

namespace game {

TimedCollectableSpawner::TimedCollectableSpawner(int kind)
    : kind(kind),
      listIndex(static_cast<std::size_t>(kind - 2)),
      published(CollectableNextAppearanceData::OfKind(kind)) {}

void TimedCollectableSpawner::OnEnable() {
  eventManager = EventManager::GetEventManager();
  if (!isAlreadyRegistered && eventManager) {
    isAlreadyRegistered = true;
    // The scene activates the spawners before the generator, so a rebuild clears
    // the old world's instances before the new world exists.
    eventManager->RegisterListener<&TimedCollectableSpawner::ScoreGanined>(this);
    eventManager->RegisterListener<&TimedCollectableSpawner::GetValidPositions>(this);
    using Self = TimedCollectableSpawner;
    switch (kind) {
      case 2:
        eventManager->RegisterListener<&Self::ItemCollected<Collectable2Collected>>(this);
        break;
      case 3:
        eventManager->RegisterListener<&Self::ItemCollected<Collectable3Collected>>(this);
        break;
      case 4:
        eventManager->RegisterListener<&Self::ItemCollected<Collectable4Collected>>(this);
        break;
      default:
        eventManager->RegisterListener<&Self::ItemCollected<Collectable5Collected>>(this);
        break;
    }
    eventManager->RegisterListener<&TimedCollectableSpawner::RemoveActiveItems>(this);
    eventManager->RegisterListener<&TimedCollectableSpawner::SetNextAppearance>(this);
  }
  SetMark(DrawGap());
}

void TimedCollectableSpawner::Start() {
  validPositions.reserve(256);  // a width-20 grid has 240 cells
  spawnedCarrots.reserve(static_cast<std::size_t>(std::max(safeNumber, 0)));
  if (!carrot) {
    spdlog::error("Collectable{}Spawner has no collectable template; set one in the scene", kind);
    return;
  }
  // Pooled instances wait hidden: a shown one would raise a countdown bar. The
  // template's own flag is lowered while they are made, so that none is shown even
  // for a moment, and then put back.
  const bool templateActive = carrot->ActiveSelf();
  carrot->SetActive(false);
  for (int i = 0; i < safeNumber; ++i)
    spawnedCarrots.push_back(&GetScene().Instantiate(*carrot, engine::Vec3{}, engine::Quat::Identity()));
  carrot->SetActive(templateActive);
}

int TimedCollectableSpawner::DrawGap() {
  return GetScene().GetRandom().Range(minFrequencyValue, maxFrequencyValue);
}

void TimedCollectableSpawner::SetMark(int value) {
  nextAppearanceAt = value;
  published = value;  // what a saved game keeps
  carrotsPastTop = 0;
}

void TimedCollectableSpawner::GetValidPositions(const ReadyToSpawnCarrots& record) {
  // Every free cell of the build: cells under carrots or enemies are not left out.
  if (record.validPositions)
    validPositions.assign(record.validPositions->begin(), record.validPositions->end());
  else
    validPositions.clear();
}

void TimedCollectableSpawner::SetNextAppearance(const CollectableNextAppearance& record) {
  // New marks come only when a run ends (a reset) or another is taken from the save:
  // what the old run placed, still waiting to show or on show, goes with it, so none
  // turns up over the game over screen or in the next world at a cell of the old grid.
  EndShows();
  // A load brings the saved marks; a reset brings zeros, which draw a fresh mark.
  const std::vector<int>& marks = record.collectableNextAppearanceList;
  int a = listIndex < marks.size() ? marks[listIndex] : 0;
  if (a == 0) a = DrawGap();
  SetMark(a);
}

void TimedCollectableSpawner::ScoreGanined(const UpdateScore& record) {
  // Only normal carrots count: every other score update carries 0.
  const int n = record.normalScore;
  if (n == 0 || n < nextAppearanceAt) return;
  // With the count pinned at the top of its range, the carrots still owed to a mark
  // beyond it are counted here, one per carrot.
  if (carrotsPastTop > 0) {
    --carrotsPastTop;
    return;
  }
  // Without a cell to stand on (or an instance to show) nothing appears and the
  // mark waits: the next carrot tries again.
  const int first = FirstCell();
  if (static_cast<int>(validPositions.size()) <= first || spawnedCarrots.empty()) return;
  const int gap = DrawGap();
  // The mark stops at the top of the int range rather than wrapping to a negative one
  // (which a saved game could not keep).
  SetMark(SaturatingAdd(n, gap));
  constexpr int kTop = std::numeric_limits<int>::max();
  if (gap > 0 && n > kTop - gap) carrotsPastTop = gap - (kTop - n);
  engine::Random& random = GetScene().GetRandom();
  // A shown instance may be drawn again: it jumps to its new cell and keeps its
  // running countdown.
  engine::GameObject* instance =
      spawnedCarrots[static_cast<std::size_t>(random.Range(0, static_cast<int>(spawnedCarrots.size())))];
  const engine::Vec3 p =
      validPositions[static_cast<std::size_t>(random.Range(first, static_cast<int>(validPositions.size())))];
  instance->GetTransform().SetPosition({p.x, elevationY, p.z});
  // Owned by the spawner, so a rebuild does not cancel it: an instance placed just
  // before an area completion shows up in the new world at its old coordinates.
  StartCoroutine(SpawnAfterSec(instance));
}

engine::Routine TimedCollectableSpawner::SpawnAfterSec(engine::GameObject* instance) {
  co_await engine::WaitForSeconds{static_cast<float>(spawnDelay)};
  instance->SetActive(true);
}

template <class Record>
void TimedCollectableSpawner::ItemCollected(const Record& record) {
  engine::GameObject* obj = record.obj;
  if (std::find(spawnedCarrots.begin(), spawnedCarrots.end(), obj) != spawnedCarrots.end())
    obj->SetActive(false);
}

void TimedCollectableSpawner::EndShows() {
  // The spawner's only routines are the delayed shows.
  StopAllCoroutines();
  for (engine::GameObject* c : spawnedCarrots) c->SetActive(false);
}

void TimedCollectableSpawner::RemoveActiveItems(const ReadyToReGenerateWorld&) {
  for (engine::GameObject* c : spawnedCarrots) c->SetActive(false);
}

}  // namespace game
