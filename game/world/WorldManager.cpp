#include "game/world/WorldManager.h"

#include <spdlog/fmt/ranges.h>
#include <spdlog/spdlog.h>

#include <array>
#include <utility>
#include <vector>

#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/GridWidths.h"
#include "game/core/records/GameEventsServices.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/records/UnlockedWorldsTable.h"
#include "game/core/records/WorldData.h"
#include "game/world/WorldDetails.h"

namespace game {

namespace {

// A world chosen without saved progress starts at one of these widths.
constexpr std::array<int, 3> kStartingWidths = {6, 8, 10};

// The underwater world's special piece spans the grid: 0.35 per column. Widths
// without an entry (6 among them) keep the template's own X scale.
constexpr std::array<std::pair<int, float>, 6> kSpecialObjectScaleX = {
    {{8, 2.8f}, {10, 3.5f}, {12, 4.2f}, {16, 5.6f}, {18, 6.3f}, {20, 7.0f}}};

}  // namespace

void WorldManager::OnEnable() {
  uiEventManager = UIEventManager::GetUIEventManager();
  eventManager = EventManager::GetEventManager();
  // Registered once, on the first activation, and kept for the app's lifetime.
  if (isAlreadyRegistered) return;
  if (!eventManager || !uiEventManager) {
    spdlog::error("WorldManager needs both event buses in the scene; no world will be built");
    return;
  }
  isAlreadyRegistered = true;
  eventManager->RegisterListener<&WorldManager::UpdateUnlockedWorlds>(this);
  eventManager->RegisterListener<&WorldManager::LevelIsCompleted>(this);
  eventManager->RegisterListener<&WorldManager::SpawnSpecialObject>(this);
  eventManager->RegisterListener<&WorldManager::StartOrLoadGame>(this);
  uiEventManager->RegisterListener<&WorldManager::ShowPreviewWorlds>(this);
  uiEventManager->RegisterListener<&WorldManager::OnBackFromPreview>(this);
  uiEventManager->RegisterListener<&WorldManager::OnGameOver>(this);
  uiEventManager->RegisterListener<&WorldManager::OnGoToHome>(this);
}

// ---- Catalogue look-ups -----------------------------------------------------

std::vector<std::string> WorldManager::GetEligibleWorldTypes(int highScore) const {
  using Constants::WorldDetails;
  std::vector<std::string> ids;
  ids.reserve(WorldDetails::allWorldData.size());
  // From the last catalogue world down to the second; the first is always open
  // and its threshold is never consulted.
  for (std::size_t i = WorldDetails::allWorldData.size() - 1; i >= 1; --i)
    if (highScore >= WorldDetails::scoreList[i]) ids.emplace_back(WorldDetails::allWorldData[i].worldID);
  ids.emplace_back(WorldDetails::allWorldData[0].worldID);
  return ids;
}

const WorldData* WorldManager::GetWorldDataFromWorldID(std::string_view worldId) const {
  for (const WorldData& w : worlds)
    if (w.worldID == worldId) return &w;
  return nullptr;
}

int WorldManager::GetWorldIndexFromWorldID(std::string_view worldId) const {
  for (std::size_t i = 0; i < worlds.size(); ++i)
    if (worlds[i].worldID == worldId) return static_cast<int>(i);
  return 0;
}

float WorldManager::SpecialObjectScaleX(int width, float templateScaleX) noexcept {
  for (const auto& [w, scale] : kSpecialObjectScaleX)
    if (w == width) return scale;
  return templateScaleX;
}

// ---- Handlers ---------------------------------------------------------------

void WorldManager::UpdateUnlockedWorlds(const DiskDataFetchOperationCompleted& record) {
  eligibleWorldIds = GetEligibleWorldTypes(record.highScore);
  const WorldData* world = nullptr;
  int width = 0;
  if (record.lastPlayedGridX != 0) {
    // A saved unfinished game: show its world at its width, ready to be resumed.
    noPlayLaterDataFound = false;
    if (startFrom >= 0 && static_cast<std::size_t>(startFrom) < worlds.size()) {
      world = &worlds[static_cast<std::size_t>(startFrom)];
    } else {
      spdlog::error(
          "WorldManager.startFrom {} is not an index of the {} worlds; set it in data/tunables.toml",
          startFrom, worlds.size());
    }
    if (const WorldData* saved = GetWorldDataFromWorldID(record.lastPlayedWorldID)) world = saved;
    width = record.lastPlayedGridX;
  } else {
    noPlayLaterDataFound = true;
    // The world is drawn before the unlock notice goes out and the width after it,
    // so a seeded run draws in the same order whatever the listeners do.
    world = RandomEligibleWorld();
    eventManager->FireEvent(
        NewUnlockedLevelAsPerScore{.unlockedWorldIDs = GetEligibleWorldTypes(record.highScore)});
    width = RandomStartingWidth();
  }
  FireBuild(world, width, isPreviewMode);
  uiEventManager->FireEvent(UpdatePlayLaterStatus{.isDataAvailable = !noPlayLaterDataFound});
}

void WorldManager::StartOrLoadGame(const StartOrLoadGameFromGameManager& record) {
  isPreviewMode = false;
  if (record.isLoadGame || noPlayLaterDataFound) {
    // The world on screen is the one to play.
    eventManager->FireEvent(SpawnPlayerForLoadOrStartGame{});
  } else {
    // The screen shows the saved game's world, but this start is a fresh game.
    const WorldData* world = RandomEligibleWorld();
    FireBuild(world, RandomStartingWidth(), false);
  }
  isPreviewMode = true;
}

void WorldManager::ShowPreviewWorlds(const ShowPreviewWorld& record) {
  FireBuild(GetWorldDataFromWorldID(record.worldID), record.previewGridX, true);
}

void WorldManager::LevelIsCompleted(const TargetScoreIsAchieved& record) {
  isPreviewMode = false;
  const int best = record.currentScore > record.highScore ? record.currentScore : record.highScore;
  // The run adds the ids it does not know yet to its live table inside this firing,
  // so the delayed build below can already draw them.
  eventManager->FireEvent(NewUnlockedLevelAsPerScore{.unlockedWorldIDs = GetEligibleWorldTypes(best)});
  StartCoroutine(BuildNewGridX(record.unlockedWorldsAndGridX));
}

engine::Routine WorldManager::BuildNewGridX(const UnlockedWorldsTable* table) {
  // The camera's area-change sweep runs meanwhile; the world changes while it is
  // off to the side.
  co_await engine::WaitForSeconds{buildNewWorldAfterSecs};
  if (!table || table->empty()) {
    spdlog::error("WorldManager: the run's table of unlocked worlds is empty; the next area is not built");
    co_return;
  }
  // A save from a version with more worlds names worlds this one cannot build: they
  // stay in the run's table (and so in its next save) for that version, but are never
  // drawn here.
  std::vector<UnlockedWorldsTable::const_iterator> buildable;
  buildable.reserve(table->size());
  for (auto it = table->begin(); it != table->end(); ++it)
    if (GetWorldDataFromWorldID(it->first)) buildable.push_back(it);
  if (buildable.empty()) {
    spdlog::error(
        "WorldManager: no world of the run's table has a WorldData record; the next area is not built");
    co_return;
  }
  engine::Random& random = GetScene().GetRandom();
  // The table keeps the order the run met the worlds in, so a position draws an id.
  const auto entry = buildable[static_cast<std::size_t>(random.Range(0, static_cast<int>(buildable.size())))];
  const std::vector<int>& widths = entry->second;
  if (widths.empty()) {
    spdlog::error("WorldManager: world {} has no unlocked width; the next area is not built", entry->first);
    co_return;
  }
  const WorldData* world = GetWorldDataFromWorldID(entry->first);
  const int width = widths[static_cast<std::size_t>(random.Range(0, static_cast<int>(widths.size())))];
  // Read now, not when the area was completed: a start, game over or end of a
  // preview during the wait turns the build back into a preview.
  FireBuild(world, width, isPreviewMode);
}

void WorldManager::SpawnSpecialObject(const PlatFormType& record) {
  if (!record.WorldData) return;
  const WorldData& world = *record.WorldData;
  uiEventManager->FireEvent(
      PostProcessingEffectChange{.worldIndex = GetWorldIndexFromWorldID(world.worldID)});
  // Every build removes the previous piece first, so at most one ever stands.
  if (engine::GameObject* old = specialWorldObject.Get()) GetScene().Destroy(*old);
  specialWorldObject.Reset();
  if (world.worldName != "Aqua") return;
  if (!world.specialObject) {
    spdlog::warn("World {} (Aqua) has no specialObject; add one to its WorldData", world.worldID);
    return;
  }
  // The template stands where the piece belongs.
  const engine::Transform& original = world.specialObject->GetTransform();
  engine::GameObject& piece =
      GetScene().Instantiate(*world.specialObject, original.Position(), engine::Quat::Identity());
  engine::Vec3 scale = original.LocalScale();
  scale.x = SpecialObjectScaleX(record.platFormTypeGridX, scale.x);
  piece.GetTransform().SetLocalScale(scale);
  specialWorldObject = engine::Ref<engine::GameObject>(piece);
}

void WorldManager::OnBackFromPreview(const BackFromPreview&) {
  isPreviewMode = true;
  eventManager->FireEvent(DeActivatePlayer{});
}

void WorldManager::OnGameOver(const GameOverUI&) {
  eventManager->FireEvent(DeActivatePlayer{});
  isPreviewMode = true;
}

void WorldManager::OnGoToHome(const GoToHome&) {
  // Heard before the run rebuilds the world on show, so that build is a preview too.
  isPreviewMode = true;
  // The manager's only routines are next-area builds waiting out their delay; one
  // built now would replace the home world with a world for play and an animal.
  StopAllCoroutines();
}

// ---- Helpers ----------------------------------------------------------------

const WorldData* WorldManager::RandomEligibleWorld() {
  if (eligibleWorldIds.empty()) {
    spdlog::error("WorldManager: no eligible world is known yet (the saved data has not been read)");
    return nullptr;
  }
  const int i = GetScene().GetRandom().Range(0, static_cast<int>(eligibleWorldIds.size()));
  return GetWorldDataFromWorldID(eligibleWorldIds[static_cast<std::size_t>(i)]);
}

int WorldManager::RandomStartingWidth() {
  return kStartingWidths[static_cast<std::size_t>(
      GetScene().GetRandom().Range(0, static_cast<int>(kStartingWidths.size())))];
}

void WorldManager::FireBuild(const WorldData* world, int width, bool preview) {
  if (!forcedWorldID.empty()) world = GetWorldDataFromWorldID(forcedWorldID);
  if (forcedGridX > 0) width = forcedGridX;
  // A world the scene lacks cannot be built: the generator would have nothing to
  // place. Say which record is missing and leave the current world standing.
  if (!world) {
    spdlog::error("WorldManager: the chosen world has no WorldData record; add one for every eligible id");
    return;
  }
  // Widths come from outside too (a script's preview request): one the game does not
  // build would leave a field the run cannot progress on, or a build that never ends.
  if (!IsBuiltGridWidth(width)) {
    spdlog::error(
        "WorldManager: a world {} blocks wide is not built (the game builds {}); the world on show stays",
        width, fmt::join(kBuiltGridWidths, ", "));
    return;
  }
  eventManager->FireEvent(
      ReadyToReGenerateWorld{.worldData = world, .eligibleGridX = width, .isPreviewMode = preview});
}

}  // namespace game
