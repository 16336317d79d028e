#pragma once
// Decides which world is built, how wide and when: the backdrop world behind the
// home screen after every reading of the saved data, the world of a new game, the
// next area's world after a completed area, and previews for the worlds screen. It
// is the only producer of ReadyToReGenerateWorld. One lives in the game scene; it
// also places the underwater world's special piece and takes the player off the
// field when a game ends or a preview is left. Outside play (after a game over,
// going home or leaving a preview) every build it orders is a preview.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/Routine.h"
#include "game/core/records/UnlockedWorldsTable.h"
#include "game/core/records/WorldData.h"

namespace game {

class BackFromPreview;
class DiskDataFetchOperationCompleted;
class GameOverUI;
class GoToHome;
class PlatFormType;
class ShowPreviewWorld;
class StartOrLoadGameFromGameManager;
class TargetScoreIsAchieved;

class EventManager;
class UIEventManager;

class WorldManager final : public engine::Component {
 public:
  // Editor-set values (data/tunables.toml, table WorldManager).
  // The content record of every world. Scene assembly owns the records and keeps
  // them in place (no reallocation) for the component's lifetime; events carry
  // pointers into them.
  std::span<const WorldData> worlds;
  int startFrom = 0;                    // record used when a saved game names a world `worlds` lacks
  float buildNewWorldAfterSecs = 2.5f;  // scaled seconds between a completed area and the rebuild
  // Copied into the requests built from the manager's own state: a build in preview
  // mode places no player.
  bool isPreviewMode = true;
  // True when the last reading of the saved data found no saved unfinished game.
  bool noPlayLaterDataFound = true;
  // For tests, screenshots and benchmarks (--world, --width): every build, for show
  // or for play, is this world and this width. Empty / 0: the game's own choice.
  std::string forcedWorldID;
  int forcedGridX = 0;

  void OnEnable() override;

  // Handlers, one per record heard.
  void UpdateUnlockedWorlds(const DiskDataFetchOperationCompleted& record);
  void LevelIsCompleted(const TargetScoreIsAchieved& record);
  void SpawnSpecialObject(const PlatFormType& record);
  void StartOrLoadGame(const StartOrLoadGameFromGameManager& record);
  void ShowPreviewWorlds(const ShowPreviewWorld& record);
  void OnBackFromPreview(const BackFromPreview& record);
  void OnGameOver(const GameOverUI& record);
  // Going home ends play: back to previews, and a next area's build still waiting
  // is dropped, so the world on show (the saved run's, if any) stays.
  void OnGoToHome(const GoToHome& record);

  // The ids eligible at this best score, from the last catalogue world to the
  // first; "x1" is always there, last.
  [[nodiscard]] std::vector<std::string> GetEligibleWorldTypes(int highScore) const;
  // The first record of `worlds` with this id, or null.
  [[nodiscard]] const WorldData* GetWorldDataFromWorldID(std::string_view worldId) const;
  // The index of the first record of `worlds` with this id; 0 when none has it
  // (indistinguishable from a match at index 0, which the screen shell relies on
  // only as "some colour").
  [[nodiscard]] int GetWorldIndexFromWorldID(std::string_view worldId) const;

  // X scale of the underwater world's special piece at this width, or the
  // template's own X scale for widths without an entry.
  [[nodiscard]] static float SpecialObjectScaleX(int width, float templateScaleX) noexcept;

  [[nodiscard]] const std::vector<std::string>& EligibleWorldIds() const noexcept { return eligibleWorldIds; }
  [[nodiscard]] engine::GameObject* SpecialWorldObject() const noexcept { return specialWorldObject.Get(); }

 private:
  engine::Routine BuildNewGridX(const UnlockedWorldsTable* table);
  // The record of an id drawn uniformly from eligibleWorldIds (null if there is none).
  [[nodiscard]] const WorldData* RandomEligibleWorld();
  // A width drawn uniformly from the starting widths 6, 8, 10.
  [[nodiscard]] int RandomStartingWidth();
  void FireBuild(const WorldData* world, int width, bool preview);

  std::vector<std::string> eligibleWorldIds;
  UIEventManager* uiEventManager = nullptr;
  EventManager* eventManager = nullptr;
  engine::Ref<engine::GameObject> specialWorldObject;
  bool isAlreadyRegistered = false;
};

}  // namespace game
