// The leaderboards' part of the game scene: the games-service component and the score
// merge, the podium behind the Leaderboard and About screens, and the Achievements,
// Leaderboard and Dialog screens with the podium's name labels. Layouts come from
// data/ui/; the editor-set values from data/tunables.toml.

#include <sstream>
#include <string>

#include "app/assembly/GameScene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Ease.h"
#include "engine/ui/UiLayout.h"
#include "game/core/constants/Constants.h"
#include "game/services/GooglePlayGamesServices.h"
#include "game/services/ScoreSync.h"
#include "game/ui/AchievementScreenScript.h"
#include "game/ui/DialogScreenSript.h"
#include "game/ui/LeaderboardPlayerNameSpawner.h"
#include "game/ui/LeaderboardScreenScript.h"
#include "game/world/StaticWorldGenerator.h"

namespace app {

namespace {

using S = game::Constants::ScreenIDs;

}  // namespace

// Adds the games-service component and ScoreSync to one object that is built inactive and switched
// on last, so both exist, with client and board ids in place, when activation reaches them.
// AssembleScreens calls this before any canvas or screen is made.
void GameScene::AddGamesService(const Tunables& t) {
  engine::GameObject& object = scene.CreateObject("GooglePlayGamesServices", nullptr, false);
  auto& games = object.AddComponent<game::GooglePlayGamesServices>();
  games.client = Services().games;
  games.bestScoreBoardId = t.String("GooglePlayGamesServices.bestScoreBoardId");
  games.maxAreaBoardId = t.String("GooglePlayGamesServices.maxAreaBoardId");
  games.flowSeconds = t.Float("GooglePlayGamesServices.flowSeconds", 0.1f, 600);
  // Two equal ids would name one board for both values. Require notes the problem and the assembly
  // carries on, so one start can report several bad values.
  t.Require(!games.bestScoreBoardId.empty() && !games.maxAreaBoardId.empty() &&
                games.bestScoreBoardId != games.maxAreaBoardId,
            "GooglePlayGamesServices: the two board ids must be given and differ");
  object.AddComponent<game::ScoreSync>();
  gamesService = &games;
  object.SetActive(true);
}

// Builds the podium's generator inactive, fills it from the tunables and activates it last.
// Templates are made only for figures whose model file exists. The content must already be loaded,
// since its ground block is the tile template.
void GameScene::AddPodium(const Tunables& t) {
  // A figure whose model is missing would stand invisible; it is reported with the
  // other problems of the values.
  const auto model = [this, &t](const std::string& mesh, const char* key) {
    // With an error code the check does not throw: a path that cannot be examined simply counts as
    // not found.
    std::error_code ec;
    const bool found = std::filesystem::is_regular_file(config.content / "models" / (mesh + ".vox.txt"), ec);
    // The model is only blamed when the key is present; an absent key has no model name to
    // complain about.
    t.Require(found || !t.Has(std::string("StaticWorldGenerator.") + key),
              std::string("StaticWorldGenerator.") + key + ": no model '" + mesh + "' in data/models/");
    return found;
  };
  const auto figureTemplate = [this](const std::string& mesh) -> engine::GameObject& {
    engine::GameObject& figure = scene.CreateTemplate("Figure " + mesh);
    figure.AddComponent<engine::MeshRenderer>(mesh, nullptr);
    return figure;
  };
  // Returns pointers into podiumMaterials, one per colour in the key's order. Both calls append to
  // that same container, so its elements must keep their addresses for as long as the podium uses
  // them.
  const auto materials = [this, &t](const char* key) {
    std::vector<const engine::Material*> list;
    for (const engine::Color& colour : t.Colors(std::string("StaticWorldGenerator.") + key))
      list.push_back(&podiumMaterials.emplace_back(engine::Material{.name = key, .color = colour}));
    return list;
  };

  engine::GameObject& object = scene.CreateObject("StaticWorldGenerator", nullptr, false);
  auto& podium = object.AddComponent<game::StaticWorldGenerator>();
  podiumGenerator = &podium;
  podium.tileTemplate = content->groundBlock;
  podium.gridX = t.Int("StaticWorldGenerator.gridX", 1, 64);
  podium.gridZ = t.Int("StaticWorldGenerator.gridZ", 1, 64);
  podium.posIndex = t.Int("StaticWorldGenerator.posIndex", 1, 4096);
  podium.groundBlockOrigin = t.Vec3("StaticWorldGenerator.groundBlockOrigin");
  podium.TreePosY = t.Float("StaticWorldGenerator.TreePosY", -50, 50);
  podium.textOffset = t.Vec3("StaticWorldGenerator.textOffset");
  std::istringstream figures(t.String("StaticWorldGenerator.figures"));
  // Names are split at whitespace, so line breaks or double spaces between them do no harm. A name
  // given twice gets two templates.
  for (std::string mesh; figures >> mesh;) {
    if (model(mesh, "figures")) podium.staticObjectsFoCredits.push_back(&figureTemplate(mesh));
  }
  // Counts the figures whose model was found, not the names listed: ten names with one model
  // missing give 9, and both problems are reported.
  t.Require(podium.staticObjectsFoCredits.size() >=
                    static_cast<std::size_t>(game::LeaderboardScreenScript::kPageSize) ||
                !t.Has("StaticWorldGenerator.figures"),
            "StaticWorldGenerator.figures must name at least one figure per row of a leaderboard page (10)");
  const std::string developer = t.String("StaticWorldGenerator.developer");
  // Without its model the developer figure is left unset, and the problem is already noted.
  if (model(developer, "developer")) podium.Objdeveloper = &figureTemplate(developer);
  podium.groundBlockMaterials = materials("groundBlockMaterials");
  podium.groundBlockMaterials2 = materials("groundBlockMaterials2");
  object.SetActive(true);
}

// Loads four layouts under the canvas, and their order is their drawing order, with the dialog
// last. A layout that fails to load ends the work at once and its problem is returned; bad
// tunables go through Require instead. The caller must size screens to hold every screen id, as
// the slots are assigned by index.
std::optional<std::string> GameScene::AddLeaderboardScreens(const Tunables& t,
                                                            engine::GameObject* canvasObject,
                                                            std::vector<engine::GameObject*>& screens) {
  std::string problem;
  engine::GameObject* achievementsObject = LoadUi("achievements.toml", canvasObject, problem);
  if (!achievementsObject) return problem;
  // Switched off before the script is added, so that the script does not become active before its
  // camera and layout are bound.
  achievementsObject->SetActive(false);
  auto& achievements = achievementsObject->AddComponent<game::AchievementScreenScript>();
  achievements.mainCamera = mainCamera;
  achievements.BindLayout(*achievementsObject);
  screens[S::ACHIEVEMENTS] = achievementsObject;

  // The names float over the podium, under the table and its buttons.
  engine::GameObject* namesObject = LoadUi("podium.toml", canvasObject, problem);
  if (!namesObject) return problem;
  // The labels are no screen of their own, so they get no slot in screens.
  auto& names = namesObject->AddComponent<game::LeaderboardPlayerNameSpawner>();
  names.mainCamera = mainCamera;
  const std::string ease = t.String("LeaderboardPlayerNameSpawner.easetype");
  const std::optional<engine::Ease> easetype = engine::EaseNamed(ease);
  t.Require(easetype.has_value(), "LeaderboardPlayerNameSpawner.easetype \"" + ease + "\" is no easing");
  // An unknown name falls back to OutBack, which lets the remaining values still be read and
  // checked.
  names.easetype = easetype.value_or(engine::Ease::OutBack);
  // The same page size is the least number of figures AddPodium accepts, so a full page has a
  // figure for each label.
  names.BindLayout(*namesObject, game::LeaderboardScreenScript::kPageSize);

  engine::GameObject* leaderboardObject = LoadUi("leaderboard.toml", canvasObject, problem);
  if (!leaderboardObject) return problem;
  leaderboardObject->SetActive(false);
  auto& leaderboard = leaderboardObject->AddComponent<game::LeaderboardScreenScript>();
  leaderboard.mainCamera = mainCamera;
  leaderboard.minDistanceForSwipe = t.Float("LeaderboardScreenScript.minDistanceForSwipe", 0, 4096);
  leaderboard.detectSwipeOnlyAfterRelease = t.Bool("LeaderboardScreenScript.detectSwipeOnlyAfterRelease");
  leaderboard.contentHeight = t.Float("LeaderboardScreenScript.contentHeight", 0, 4096);
  leaderboard.BindLayout(*leaderboardObject);
  screens[S::LEADERBOARD] = leaderboardObject;

  engine::GameObject* dialogObject = LoadUi("dialog.toml", canvasObject, problem);
  if (!dialogObject) return problem;
  dialogObject->SetActive(false);
  auto& dialog = dialogObject->AddComponent<game::DialogScreenSript>();
  dialog.loadingWayOutSeconds = t.Float("DialogScreenSript.loadingWayOutSeconds", 0.1f, 600);
  // Kept for SetDialogPreviewTexture and AddScreenRules, which run outside this method. It stays
  // unset if an earlier layout fails.
  dialogScreen = &dialog;
  dialog.BindLayout(*dialogObject);
  screens[S::DIALOG] = dialogObject;
  return std::nullopt;
}

}  // namespace app
