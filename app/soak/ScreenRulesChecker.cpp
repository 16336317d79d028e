/*
 * Finds the first active screen each frame and hands it to separate checks, each with its own
 * memory. The timed checks share a pattern: a start time of -1 means a stopped clock, the first
 * bad frame starts it, and passing the limit logs one line, with a flag holding back more until
 * the state recovers. The checks for movement and reopened screens instead compare with what the
 * previous frame left. The screenshot check reads the data folder on a timer of its own.
 */
#include "app/soak/ScreenRulesChecker.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "game/actors/EnemySpawner.h"
#include "game/core/constants/Constants.h"
#include "game/services/ConfigStates.h"
#include "game/ui/DialogScreenSript.h"
#include "game/ui/UIManager.h"

namespace app {

namespace {

using Screens = game::Constants::ScreenIDs;

// Anything closer than this between two frames counts as standing still.
constexpr float kStill = 1e-4f;
// Game seconds between two counts of the data folder's files.
constexpr double kFileCountEvery = 0.5;

bool Moved(engine::Vec3 a, engine::Vec3 b) { return engine::Distance(a, b) > kStill; }

}  // namespace

void ScreenRulesChecker::LateUpdate() {
  const double now = GetScene().GetTime().Now();
  // The id and the pointer are set together: -1 and null both mean that no screen is on show.
  int shownId = -1;
  const engine::GameObject* shown = nullptr;
  for (std::size_t id = 0; id < screens.allScreens.size(); ++id) {
    const engine::GameObject* screen = screens.allScreens[id];
    if (!screen || !screen->ActiveInHierarchy()) continue;
    // Two at once is RunLifecycleChecker's rule; the first one is watched here.
    if (!shown) shownId = static_cast<int>(id), shown = screen;
  }
  // The bounds come before the bit test, because std::bitset::test throws on an index past its
  // size. A screen with an id of 32 or more would still be checked, but not logged as visited.
  if (shownId >= 0 && static_cast<std::size_t>(shownId) < visited.size() && !visited.test(shownId)) {
    visited.set(shownId);
    spdlog::info("Screen {} on show", shownId);
  }
  // The dialog screen also serves other actions, so its id alone is not enough. The test for a
  // null dialog here is what lets CheckLoadingDialog use the pointer without a test of its own.
  const bool loadingShown =
      shownId == Screens::DIALOG && dialog &&
      dialog->TypeOfAction() == game::Constants::TypeOfActionsForDialogUI::LEADERBOARD_LOADING;
  CheckSomeScreen(now, shown != nullptr);
  CheckLoadingDialog(now, loadingShown);
  CheckWayOut(now, shownId, shown, loadingShown);
  CheckEnemiesStill(shownId == Screens::ABOUT || shownId == Screens::LEADERBOARD);
  // With no screen on show the id is -1, which must not count as a menu.
  CheckAnimalStill(shownId >= 0 && shownId != Screens::GAME);
  CheckScreenshotFiles(now);
  CheckNotReopened();
}

void ScreenRulesChecker::CheckNotReopened() {
  // The stack only grows while screens are shown (going home or back shortens it): a
  // screen pushed right after itself was shown again while it was on show.
  const std::vector<int>& stack = screens.ScreenStack();
  // Starts at last frame's length, so each push is judged once, and at 1 or later, since each
  // entry is compared with the one before it. With 2 seen and the stack now 0, 3, 3, only index 2
  // is looked at, and it is reported.
  for (std::size_t i = std::max<std::size_t>(stackSeen, 1); i < stack.size(); ++i)
    if (stack[i] == stack[i - 1])
      spdlog::error("Invariant broken: screen {} was opened over itself (it starts again from its beginning)",
                    stack[i]);
  // Also follows the stack down: after it shortens, the next pushes are judged from the new
  // length.
  stackSeen = stack.size();
}

bool ScreenRulesChecker::HasClickableButton(const engine::GameObject& root, std::string_view handler) {
  buttons.clear();
  root.GetComponentsInChildren(buttons);
  // An empty handler accepts any clickable button; otherwise the names must be equal.
  for (const engine::Button* b : buttons)
    if (b->IsClickable() && (handler.empty() || b->handler == handler)) return true;
  return false;
}

void ScreenRulesChecker::CheckSomeScreen(double now, bool anyShown) {
  if (anyShown) {
    noScreenSince = -1;
    noScreenReported = false;
    return;
  }
  // Only the first frame without a screen starts the clock; setting it each frame would keep the
  // waiting time at zero.
  if (noScreenSince < 0) noScreenSince = now;
  if (!noScreenReported && now - noScreenSince > kNoScreenGrace) {
    spdlog::error("Invariant broken: no screen on show for over {:.0f} s", kNoScreenGrace);
    noScreenReported = true;
  }
}

void ScreenRulesChecker::CheckLoadingDialog(double now, bool loadingShown) {
  if (!loadingShown) {
    loadingSince = -1;
    loadingReported = false;
    return;
  }
  if (loadingSince < 0) loadingSince = now;
  // The limit follows the dialog's own setting: a way out after 10 seconds gives 12 with the
  // margin.
  const double limit = static_cast<double>(dialog->loadingWayOutSeconds) + kWayOutMargin;
  if (!loadingReported && now - loadingSince > limit) {
    spdlog::error("Invariant broken: the loading dialog on show for over {:.1f} s, past its way out", limit);
    loadingReported = true;
  }
}

void ScreenRulesChecker::CheckWayOut(double now, int shownId, const engine::GameObject* shown,
                                     bool loadingShown) {
  // A forced update leaves the notices screen without a way back, on purpose, but never
  // without the way out of the game: its update button keeps the player where he is.
  const bool forcedUpdate =
      shownId == Screens::PLUS &&
      game::Constants::APP_VERSION_DETAILS::APP_VERSION_CODE < game::ConfigStates::forceUpdateAppVersionCode;
  // Any of these stops the clock: no screen, the loading dialog, which has its own check, or a
  // button that counts as a way out. During a forced update only the quit button counts, so
  // another clickable button does not hide its absence.
  if (!shown || loadingShown || HasClickableButton(*shown, forcedUpdate ? "BtnQuitClicked" : "")) {
    wayOutScreen = -1;
    noWayOutSince = -1;
    wayOutReported = false;
    return;
  }
  // Each screen gets the full grace: 5 seconds on one and then 5 on the next report nothing,
  // though 10 have passed without a way out.
  if (wayOutScreen != shownId) {
    wayOutScreen = shownId;
    noWayOutSince = now;
    wayOutReported = false;
  }
  if (!wayOutReported && now - noWayOutSince > kNoWayOutGrace) {
    if (forcedUpdate)
      spdlog::error("Invariant broken: a forced update on show for over {:.0f} s with no way to quit",
                    kNoWayOutGrace);
    else
      spdlog::error("Invariant broken: screen {} on show for over {:.0f} s with no way out", shownId,
                    kNoWayOutGrace);
    wayOutReported = true;
  }
}

void ScreenRulesChecker::CheckEnemiesStill(bool podiumUp) {
  const auto& list = enemies.spawnedEnemies;
  // Forgetting the positions here keeps a later podium screen from being compared with places from
  // before the enemies walked on.
  if (!podiumUp) {
    enemyPositions.clear();
    enemiesReported = false;
    return;
  }
  // A rebuild while the podium is up replaces the enemies: start again from them.
  const bool sameBuild = enemyPositions.size() == list.size();
  // On the podium's first frame the stored list is still empty, so with enemies about the sizes
  // differ and this frame only records. The flag in the condition ends the loop after the first
  // enemy that moved.
  for (std::size_t i = 0; sameBuild && !enemiesReported && i < list.size(); ++i)
    if (list[i]->ActiveInHierarchy() && Moved(list[i]->GetTransform().Position(), enemyPositions[i])) {
      spdlog::error("Invariant broken: an enemy moved while a podium screen is on show ({})",
                    list[i]->Name());
      enemiesReported = true;
    }
  // Inactive enemies are stored too, so that an index means the same enemy in both lists.
  enemyPositions.resize(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) enemyPositions[i] = list[i]->GetTransform().Position();
}

void ScreenRulesChecker::CheckAnimalStill(bool menuUp) {
  const engine::GameObject* onField = animal ? animal() : nullptr;
  // Losing the animal or leaving the menus drops the stored position, so an animal that comes back
  // elsewhere is not taken for one that moved.
  if (!menuUp || !onField || !onField->ActiveInHierarchy()) {
    hasAnimalPosition = false;
    animalReported = false;
    return;
  }
  const engine::Vec3 p = onField->GetTransform().Position();
  if (hasAnimalPosition && !animalReported && Moved(p, animalPosition)) {
    spdlog::error("Invariant broken: the animal moved while a menu screen is on show");
    animalReported = true;
  }
  // Renewed each frame, also after a report, so the comparison is with the previous frame and not
  // with where the animal stood when the menu opened.
  animalPosition = p;
  hasAnimalPosition = true;
}

void ScreenRulesChecker::CheckScreenshotFiles(double now) {
  // Reading a folder costs disk access, so it is done on a timer and not each frame; without a
  // folder there is nothing to count.
  if (dataFolder.empty() || now < nextFileCount) return;
  nextFileCount = now + kFileCountEvery;
  int count = 0;
  int empty = 0;
  // With an error code, a folder that cannot be opened gives an empty loop instead of an
  // exception, and both counts stay at zero.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dataFolder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("screenshot_") || entry.path().extension() != ".png") continue;
    ++count;
    // A file deleted between the listing and these calls sets this error instead of throwing, and
    // does not count as empty.
    std::error_code sizeError;
    // A capture that could not be written must leave nothing, not an empty picture.
    if (entry.is_regular_file(sizeError) && entry.file_size(sizeError) == 0 && !sizeError) ++empty;
  }
  if (count > 1 && !filesReported)
    spdlog::error("Invariant broken: {} screenshot files in the data folder", count);
  // Falling back to one file or none arms the report again, so a later second file gives a new
  // line.
  filesReported = count > 1;
  if (empty > 0 && !emptyReported)
    spdlog::error("Invariant broken: an empty screenshot file in the data folder");
  emptyReported = empty > 0;
}

}  // namespace app
