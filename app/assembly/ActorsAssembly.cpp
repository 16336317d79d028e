// The actors' part of the game scene: the enemy and collectable spawners, the player's
// spawner, and the input that steers the animal.

#include "app/assembly/GameScene.h"
#include "app/soak/RunLifecycleChecker.h"
#include "engine/ui/UiTouches.h"
#include "game/actors/CollectableSpawner.h"
#include "game/actors/EnemySpawner.h"
#include "game/actors/PlayerSpawner.h"
#include "game/actors/TimedCollectableSpawner.h"
#include "game/input/ControllerInput.h"
#include "game/input/SwipeInputDetector.h"
#include "game/world/WorldGeneratorScript.h"

namespace app {

namespace {

// One timed kind: its spawner, fed with its template and editor-set values.
template <int Kind>
void AddTimedSpawner(engine::Scene& scene, const Tunables& t, engine::GameObject* templ,
                     std::vector<const std::vector<engine::GameObject*>*>& pools) {
  // Kind 2 reads the table Collectable2Spawner and names its object the same, so the data file's
  // table names have to follow this pattern.
  const std::string table = "Collectable" + std::to_string(Kind) + "Spawner.";
  // Inactive while its values go in: activation draws the first mark from them.
  engine::GameObject& object =
      scene.CreateObject("Collectable" + std::to_string(Kind) + "Spawner", nullptr, false);
  // Kind goes in as an ordinary constructor argument too; it is a template parameter so that the
  // choice about spawnFromIndex below can be made at compile time.
  auto& spawner = object.AddComponent<game::TimedCollectableSpawner>(Kind);
  spawner.carrot = templ;
  spawner.safeNumber = t.Int(table + "safeNumber", 0, 10);
  spawner.elevationY = t.Float(table + "elevationY", -50, 50);
  spawner.minFrequencyValue = t.Int(table + "minFrequencyValue", 1, 1000);
  spawner.maxFrequencyValue = t.Int(table + "maxFrequencyValue", 1, 1000);
  spawner.spawnDelay = t.Int(table + "spawnDelay", 0, 60);
  // Kind 5 takes no spawnFromIndex. An entry for it under Collectable5Spawner is read by nothing
  // here, and a name left unread stops the start in TunableProblems.
  if constexpr (Kind != 5) spawner.spawnFromIndex = t.Int(table + "spawnFromIndex", 0, 50);
  // Each bound can be within 1 to 1000 and the pair still be the wrong way round: 12 and 10 fail
  // here, while 10 and 10 pass.
  t.RequireNotAbove(table + "minFrequencyValue", spawner.minFrequencyValue, table + "maxFrequencyValue",
                    spawner.maxFrequencyValue);
  object.SetActive(true);
  // The pool is the address of the spawner's own list, not a copy, so its readers see what is
  // spawned at that moment. It is valid only as long as the spawner component lives.
  pools.push_back(&spawner.spawnedCarrots);
}

}  // namespace

// Needs the content from LoadWorlds, and leaves enemySpawner and collectablePools behind for later
// steps. Each spawner is created inactive, filled and only then activated, so it never wakes with
// default values.
void GameScene::AddSpawners(const Tunables& t) {
  // The spawners must hear ReadyToReGenerateWorld before the generator does: they
  // clear the old build's enemies and collectables; after it, they would clear the
  // new world's.
  engine::GameObject& enemiesObject = scene.CreateObject("EnemySpawner", nullptr, false);
  auto& enemies = enemiesObject.AddComponent<game::EnemySpawner>();
  enemies.spawnEnemyFrom = t.Int("EnemySpawner.spawnEnemyFrom", 0, 50);
  enemies.elevatedHeightY = t.Float("EnemySpawner.elevatedHeightY", -50, 50);
  enemiesObject.SetActive(true);
  // AddPlayer reads the enemies' height through this pointer when it fits the obstacles, so this
  // step has to come before it.
  enemySpawner = &enemies;

  engine::GameObject& carrotsObject = scene.CreateObject("CollectableSpawner", nullptr, false);
  auto& carrots = carrotsObject.AddComponent<game::CollectableSpawner>();
  carrots.carrot = content->carrot;
  carrots.maxCarrotsAtSameTime = t.Int("CollectableSpawner.maxCarrotsAtSameTime", 1, 20);
  carrots.minCarrotsAtSameTime = t.Int("CollectableSpawner.minCarrotsAtSameTime", 1, 20);
  carrots.safeNumber = t.Int("CollectableSpawner.safeNumber", 0, 20);
  carrots.elevationY = t.Float("CollectableSpawner.elevationY", -50, 50);
  t.RequireNotAbove("CollectableSpawner.minCarrotsAtSameTime", carrots.minCarrotsAtSameTime,
                    "CollectableSpawner.maxCarrotsAtSameTime", carrots.maxCarrotsAtSameTime);
  carrotsObject.SetActive(true);

  // Assigned rather than appended to, so the ordinary carrots are at index 0 and the timed kinds
  // follow in the order of the calls below.
  collectablePools = {&carrots.spawnedCarrots};
  // The template's index is the kind less two: kind 2 takes special[0] and kind 5 takes
  // special[3].
  AddTimedSpawner<2>(scene, t, content->special[0], collectablePools);
  AddTimedSpawner<3>(scene, t, content->special[1], collectablePools);
  AddTimedSpawner<4>(scene, t, content->special[2], collectablePools);
  AddTimedSpawner<5>(scene, t, content->special[3], collectablePools);
  // Skips index 0, the ordinary carrots, which leaves the checker the four pools of kinds 2 to 5.
  // The checker is null unless invariants are being checked.
  if (lifecycle) lifecycle->specialPools.assign(collectablePools.begin() + 1, collectablePools.end());
}

// Runs after AddSpawners and AddWorld: the fitting below goes through enemySpawner and generator
// without testing them for null.
std::optional<std::string> GameScene::AddPlayer(const Tunables& t) {
  const Layers& layers = content->GetLayers();
  engine::GameObject& spawnerObject = scene.CreateObject("PlayerSpawner", nullptr, false);
  playerSpawner = &spawnerObject.AddComponent<game::PlayerSpawner>();
  playerSpawner->playerSpawnPosition = t.Vec3("PlayerSpawner.playerSpawnPosition");
  playerSpawner->inVulnerableRayLayerMask = layers.Walkable();
  playerSpawner->vulnerableRayLayerMask = layers.WithEnemies();
  playerSpawner->immortalityPS = content->shield;
  playerSpawner->initialSafePeriod = t.Int("PlayerSpawner.initialSafePeriod", 0, 600);
  spawnerObject.SetActive(true);
  // Fitted to values already read: a bad one among them is reported by name at the end.
  if (t.Problems().empty()) {
    // The obstacles are fitted to the heights the generator, the player and the enemies were
    // really given. A misfit ends the assembly at once with its own message, unlike bad editor-set
    // values, which are gathered until the end.
    if (auto problem = content->FitObstacles({.placedAtY = generator->TreePosY,
                                              .blockElevations = generator->groundBlockMinimalElevationList,
                                              .playerY = playerSpawner->playerSpawnPosition.y,
                                              .enemyY = enemySpawner->elevatedHeightY}))
      return *problem;
  }
  // Reached only when the fitting succeeded or was skipped because of earlier problems.
  if (lifecycle) lifecycle->spawner = playerSpawner;
  return std::nullopt;
}

// This object is active from its creation, unlike the spawners, so the swipe distance is set in
// the same statement that adds its component.
void GameScene::AddInput(const Tunables& t) {
  engine::GameObject& inputObject = scene.CreateObject("Input");
  inputObject.AddComponent<game::SwipeInputDetector>().minDistanceForSwipe =
      t.Float("SwipeInputDetector.minDistanceForSwipe", 1, 2000);
  inputObject.AddComponent<game::ControllerInput>();
  // The input is a member of GameScene declared before the scene, so it outlives every component
  // built here.
  inputObject.AddComponent<engine::UiTouches>(input);
}

}  // namespace app
