// The screens part of the game scene (GameScene::AssembleScreens): one canvas holding,
// in drawing order, the shell's tint, every screen, the HUD, and on top the score and
// health bars and the alert banners. Layouts come from data/ui/; the components get
// their editor-set values from data/tunables.toml.

#include <string>

#include "app/assembly/DesktopShareSheet.h"
#include "app/assembly/GameScene.h"
#include "app/content/TomlFile.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/sdl/DeviceInfo.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"
#include "game/core/constants/Constants.h"
#include "game/presentation/ComboScoreTextScript.h"
#include "game/presentation/HealthFillScript.h"
#include "game/presentation/LevelNameScript.h"
#include "game/presentation/RadarUI.h"
#include "game/presentation/RadarUiHeights.h"
#include "game/presentation/ScoreFillScript.h"
#include "game/presentation/UIGenerator.h"
#include "game/presentation/UpdateTimerBar.h"
#include "game/services/AnalyticsAndStuff.h"
#include "game/services/ConfigStates.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/services/MyRemoteConfigStateManager.h"
#include "game/services/ScreenShotManager.h"
#include "game/services/ScreenShotRecorder.h"
#include "game/services/ServiceClients.h"
#include "game/ui/AboutScreenSript.h"
#include "game/ui/AchievementScreenScript.h"
#include "game/ui/DialogScreenSript.h"
#include "game/ui/GameOverScreenSript.h"
#include "game/ui/GameResolutionInitializer.h"
#include "game/ui/GameScreenScript.h"
#include "game/ui/HomeScreenScript.h"
#include "game/ui/KeyboardNavigation.h"
#include "game/ui/LeaderboardScreenScript.h"
#include "game/ui/PlusScreenScript.h"
#include "game/ui/QualitySettingScreenScript.h"
#include "game/ui/UIManager.h"
#include "game/ui/WorldsScreenSript.h"
#include "game/world/WorldDetails.h"

namespace app {

namespace {

using S = game::Constants::ScreenIDs;

// Each screen's keys, by screen id, as the screens declare them.
std::vector<game::ScreenKeys> ScreenKeysById() {
  std::vector<game::ScreenKeys> keys(10);
  keys[S::HOME] = game::HomeScreenScript::kKeys;
  keys[S::GAME] = game::GameScreenScript::kKeys;
  keys[S::ACHIEVEMENTS] = game::AchievementScreenScript::kKeys;
  keys[S::WORLDS] = game::WorldsScreenSript::kKeys;
  keys[S::QUALITY] = game::QualitySettingScreenScript::kKeys;
  keys[S::ABOUT] = game::AboutScreenSript::kKeys;
  keys[S::PLUS] = game::PlusScreenScript::kKeys;
  keys[S::GAMEOVER] = game::GameOverScreenSript::kKeys;
  keys[S::LEADERBOARD] = game::LeaderboardScreenScript::kKeys;
  keys[S::DIALOG] = game::DialogScreenSript::kKeys;
  return keys;
}

}  // namespace

// What the screens' steps hand on to each other while the canvas fills.
struct GameScene::ScreenParts {
  // Set before the first layout is loaded, since the screens are created under it.
  engine::GameObject* canvas = nullptr;
  // Stays inactive from its loading until the last line of AddShell.
  engine::GameObject* shell = nullptr;
  engine::GameObject* overlay = nullptr;  // the game screen and the HUD
  // Indexed by ScreenIDs, so every id used must be below 10: operator[] neither checks the index
  // nor extends the vector. A slot no step has filled stays null.
  std::vector<engine::GameObject*> screens = std::vector<engine::GameObject*>(10, nullptr);
};

// The order of the steps matters. Services and remote configuration come first because later steps
// read their clients, and the layouts are loaded in the order they are drawn. The first step to
// return a problem ends the assembly; objects made up to then stay in the scene. Editor-set values
// out of order do not stop it, as t collects those.
std::optional<std::string> GameScene::AssembleScreens(const Tunables& t) {
  AddServices(t);
  AddRemoteConfig(t);
  AddGamesService(t);
  ScreenParts parts;
  parts.canvas = &AddCanvas(t);
  // The shell first: its tint lies under every screen. Built inactive; it shows home
  // when it becomes active, once every screen exists.
  std::string shellProblem;
  parts.shell = LoadUi("shell.toml", parts.canvas, shellProblem);
  if (!parts.shell) return shellProblem;
  parts.shell->SetActive(false);
  if (auto problem = AddHome(t, parts)) return problem;
  if (auto problem = AddGameScreen(t, parts)) return problem;
  if (auto problem = AddHud(t, parts)) return problem;
  if (auto problem = AddGameOver(parts)) return problem;
  if (auto problem = AddPlus(t, parts)) return problem;
  if (auto problem = AddAbout(t, parts)) return problem;
  if (auto problem = AddQuality(t, parts)) return problem;
  if (auto problem = AddWorlds(t, parts)) return problem;
  // ScreenParts is defined only in this file, so the step in the leaderboards' file is handed the
  // two members it needs.
  if (auto problem = AddLeaderboardScreens(t, parts.canvas, parts.screens)) return problem;
  // Last, because the shell copies the finished screen list and takes bars out of the overlay that
  // AddGameScreen loaded.
  return AddShell(t, parts);
}

void GameScene::AddServices(const Tunables& t) {
  // Until remote settings are fetched, the built-in defaults are what the screens read.
  game::ConfigStates::ApplyBuiltInDefaults();
  // The analytics client the services chose: the local file, with a networked service
  // also the outbox that sends to it.
  game::Constants::MyFireBaseLogger::SetClient(Services().analytics);
  // Screenshots: one file at a time in the data folder, shared to the desktop.
  game::ScreenShotRecorder::SetFolder(config.dataFolder);
  game::ScreenShotRecorder::SetStoreLink(t.String("ScreenShotRecorder.storeLinkBase"), config.app.id);
  scene.CreateObject("ScreenShotManager").AddComponent<game::Common::ScreenShotManager>();
  // The stored render resolution, before the first frame is drawn.
  scene.CreateObject("GameResolutionInitializer").AddComponent<game::GameResolutionInitializer>();
  // A scene service: the screenshot bar and the dialog share through it.
  shareSheet = std::make_unique<DesktopShareSheet>();
  // The scene and the services both refer to the sheet that the shareSheet member owns, so it must
  // not be replaced or released while either can still use it.
  scene.Provide<game::ShareSheet>(*shareSheet);
  // Done here so that it precedes AddPlus, which copies the share client from Services().
  services->SetShareSheet(shareSheet.get());
}

// Both components sit on one object that is inactive until the client, the platform and the delete
// flag are set. The manager is added first, and the comment at the end depends on that order.
void GameScene::AddRemoteConfig(const Tunables& t) {
  const game::ServiceClients& clients = Services();
  engine::GameObject& object = scene.CreateObject("RemoteConfig", nullptr, false);
  auto& manager = object.AddComponent<game::MyRemoteConfigStateManager>();
  manager.deleteRCData = t.Bool("MyRemoteConfigStateManager.deleteRCData");
  manager.remoteConfigClient = clients.remoteConfig;
  object.AddComponent<game::AnalyticsAndStuff>().platform = clients.platform;
  // Active now: the manager applies and decides before the readiness check can answer.
  object.SetActive(true);
}

// Takes the window size from input, so input must already know it. The size is set before any
// layout is loaded under the canvas.
engine::GameObject& GameScene::AddCanvas(const Tunables& t) {
  engine::GameObject& canvasObject = scene.CreateObject("Canvas");
  canvas = &canvasObject.AddComponent<engine::Canvas>();
  canvas->referenceResolution = {t.Float("Canvas.referenceWidth", 1, 16384),
                                 t.Float("Canvas.referenceHeight", 1, 16384)};
  canvas->matchWidthOrHeight = t.Float("Canvas.matchWidthOrHeight", 0, 1);
  canvas->fitWholeReference = t.Bool("Canvas.fitWholeReference");
  canvas->SetScreenSize(input.Screen().width, input.Screen().height);
  return canvasObject;
}

// Returns the layout's root under the given parent, or null with the reason in problem. On success
// problem is left untouched, so callers test the pointer and not the text.
engine::GameObject* GameScene::LoadUi(const char* file, engine::GameObject* parent, std::string& problem) {
  const std::filesystem::path path = config.content / "ui" / file;
  // Checked before loading, so a path that is not a file gets its own message rather than the
  // loader's.
  if (auto notAFile = NotAFile(path)) {
    problem = std::move(*notAFile);
    return nullptr;
  }
  engine::LayoutResult layout = engine::LoadLayout(scene, path, parent);
  if (!layout.root) problem = layout.error;
  return layout.root;
}

// The screen is an object of its own, created inactive, with the layout loaded beneath it. The
// layout therefore never hangs under an active screen, and no SetActive(false) is needed after
// loading as in AddGameOver. AddPlus and AddAbout are built the same way.
std::optional<std::string> GameScene::AddHome(const Tunables& t, ScreenParts& parts) {
  engine::GameObject& homeObject = scene.CreateObject("HomeScreen", parts.canvas, false);
  std::string problem;
  engine::GameObject* homeRoot = LoadUi("home.toml", &homeObject, problem);
  if (!homeRoot) return problem;
  auto& home = homeObject.AddComponent<game::HomeScreenScript>();
  home.mainCamera = mainCamera;
  home.btnPlusColorNormal = t.OneColor("HomeScreenScript.btnPlusColorNormal");
  home.btnPlusColorWhileNewConfig = t.OneColor("HomeScreenScript.btnPlusColorWhileNewConfig");
  home.btnPlusColorWhileUpdate = t.OneColor("HomeScreenScript.btnPlusColorWhileUpdate");
  home.fullSoundSprite = t.String("HomeScreenScript.fullSoundSprite");
  home.effectOnlySprite = t.String("HomeScreenScript.effectOnlySprite");
  home.BindLayout(*homeRoot);
  // The slot holds the outer object, which carries the script, and not the layout's root.
  parts.screens[S::HOME] = &homeObject;
  return std::nullopt;
}

// Only the GameScreen node becomes a screen in the list. The overlay around it is kept in parts
// for AddHud and AddShell, so switching the game screen off leaves the HUD alone.
std::optional<std::string> GameScene::AddGameScreen(const Tunables& t, ScreenParts& parts) {
  // The in-play overlay: the game screen and the HUD, which stays on every screen.
  std::string problem;
  parts.overlay = LoadUi("game.toml", parts.canvas, problem);
  if (!parts.overlay) return problem;
  engine::GameObject* gameObject = parts.overlay->FindChild("GameScreen");
  if (!gameObject)
    return (config.content / "ui" / "game.toml").string() + ": the overlay needs a GameScreen node";
  gameObject->SetActive(false);
  gameScreen = &gameObject->AddComponent<game::GameScreenScript>();
  gameScreen->saveOptionAvailability = t.Int("GameScreenScript.saveOptionAvailability", 0, 600);
  // Bound to the whole overlay, not just to the GameScreen node, so the script can also find parts
  // that lie outside its own node.
  gameScreen->BindLayout(*parts.overlay);
  parts.screens[S::GAME] = gameObject;
  // The radar nodes are optional, unlike the HUD parts in AddHud: a layout without them loads
  // without a message and simply has no radar picture or moving frame.
  if (engine::GameObject* picture = parts.overlay->FindChild("imgRadarCamObj"))
    radarImage = picture->GetComponent<engine::Image>();
  if (engine::GameObject* radarFrame = parts.overlay->FindChild("imgTopDown")) {
    // Both radar components work on the frame's rectangle, so a frame without one gets neither.
    if (auto* rect = radarFrame->GetComponent<engine::RectTransform>()) {
      auto& radarUi = radarFrame->AddComponent<game::RadarUI>();
      radarUi.imgRadar1 = rect;
      radarUi.MoveDuration = t.Float("RadarUI.MoveDuration", 0, 10);
      // Takes the RadarUI by reference, so that component has to be added first.
      radarFrame->AddComponent<game::RadarUiHeights>(radarUi, *rect).hideLift =
          t.Float("RadarUI.hideLift", 0, 16384);
    }
  }
  return std::nullopt;
}

// Returns a problem only at the end, after every part present has got its widget. AddGameScreen
// must have loaded the overlay before this runs.
std::optional<std::string> GameScene::AddHud(const Tunables& t, ScreenParts& parts) {
  // HUD widgets, each bound to its own part of the overlay.
  // A HUD part missing from the layout is broken content like any other.
  engine::GameObject* overlay = parts.overlay;
  std::string missingPart;
  // Looks a part up and remembers only the first name not found. If objHealth and timerBar are
  // both missing, the message names objHealth, and timerBar shows up once that is put right.
  const auto part = [&](const char* name) -> engine::GameObject* {
    engine::GameObject* object = overlay->FindChild(name);
    if (!object && missingPart.empty()) missingPart = name;
    return object;
  };
  if (auto* o = part("objScore")) o->AddComponent<game::ScoreFillScript>().BindLayout(*o);
  if (auto* o = part("objHealth")) o->AddComponent<game::HealthFillScript>().BindLayout(*o);
  if (auto* o = part("ComboTexts")) {
    auto& combo = o->AddComponent<game::ComboScoreTextScript>();
    combo.mainCamera = mainCamera;
    combo.offset = t.Vec3("ComboScoreTextScript.offset");
    combo.BindLayout(*o);
  }
  if (auto* o = part("LevelName")) {
    auto& caption = o->AddComponent<game::LevelNameScript>();
    caption.fadeInDuration = t.Float("LevelNameScript.fadeInDuration", 0, 60);
    caption.fadeOutDuration = t.Float("LevelNameScript.fadeOutDuration", 0, 60);
    caption.fadeInAlpha = t.Float("LevelNameScript.fadeInAlpha", 0, 1);
    caption.fadeOutAlpha = t.Float("LevelNameScript.fadeOutAlpha", 0, 1);
    caption.showLevelAfterSecs = t.Float("LevelNameScript.showLevelAfterSecs", 0, 60);
    caption.showLevelNameForSecs = t.Float("LevelNameScript.showLevelNameForSecs", 0, 60);
    caption.BindLayout(*o);
  }
  if (auto* bar = part("timerBar")) {
    // The bar is the pool's pattern and not a bar in use, so it is switched off before its timer
    // component is added.
    bar->SetActive(false);
    auto& timer = bar->AddComponent<game::UpdateTimerBar>();
    timer.offsetPosition = t.Vec3("UpdateTimerBar.offsetPosition");
    timer.colorArray = t.Colors("UpdateTimerBar.colorArray", 5);
    timer.BindLayout(*bar);
    // The pool goes on the overlay rather than on the bar, because the bar is inactive. It gets
    // the bar only after the offset, colours and bindings are set.
    auto& pool = overlay->AddComponent<game::UIGenerator>();
    pool.mainCanvas = canvas;
    pool.timerDisplayObject = bar;
    pool.numberOfTimerHUDNeeded = t.Int("UIGenerator.numberOfTimerHUDNeeded", 1, 64);
  }
  if (!missingPart.empty())
    return (config.content / "ui" / "game.toml").string() + ": the overlay needs a " + missingPart + " node";
  return std::nullopt;
}

// Needs no tunables, as this screen has no editor-set values. The layout's root is itself the
// screen here, so it is switched off by hand before the script is added.
std::optional<std::string> GameScene::AddGameOver(ScreenParts& parts) {
  std::string problem;
  engine::GameObject* gameOverObject = LoadUi("gameover.toml", parts.canvas, problem);
  if (!gameOverObject) return problem;
  gameOverObject->SetActive(false);
  auto& gameOver = gameOverObject->AddComponent<game::GameOverScreenSript>();
  gameOver.BindLayout(*gameOverObject);
  parts.screens[S::GAMEOVER] = gameOverObject;
  return std::nullopt;
}

std::optional<std::string> GameScene::AddPlus(const Tunables& t, ScreenParts& parts) {
  engine::GameObject& object = scene.CreateObject("PlusScreen", parts.canvas, false);
  std::string problem;
  engine::GameObject* root = LoadUi("plus.toml", &object, problem);
  if (!root) return problem;
  auto& plus = object.AddComponent<game::PlusScreenScript>();
  // The device is queried once, during assembly, and the screen keeps these values from then on.
  const engine::DeviceInfo device = engine::DeviceInfo::Query();
  plus.deviceModel = device.deviceModel;
  plus.processorType = device.processorType;
  plus.systemMemorySize = device.systemMemoryMb;
  plus.operatingSystem = device.operatingSystem;
  plus.shareSheet = Services().share;  // the desktop: the link goes on the clipboard
  plus.maxDescriptionLength = t.Int("PlusScreenScript.maxDescriptionLength", 1, 2000);
  plus.BindLayout(*root);
  parts.screens[S::PLUS] = &object;
  return std::nullopt;
}

// A missing privacy page does not end the assembly; it is reported through t. Only a layout that
// fails to load is returned as a problem.
std::optional<std::string> GameScene::AddAbout(const Tunables& t, ScreenParts& parts) {
  const std::filesystem::path page = config.content / t.String("AboutScreenSript.privacyPolicyPage");
  // Lets the file check below return false on a file-system error instead of throwing.
  std::error_code ec;
  // Reported with the other editor-set values' problems, after every value is read.
  t.Require(std::filesystem::is_regular_file(page, ec),
            "AboutScreenSript.privacyPolicyPage: " + page.string() +
                " is not a readable file in the content folder");
  // Must come before LocalPageUrl() is read below, so that the address the screen holds is that of
  // the page the opener was told to allow.
  urlOpener.AllowLocalPage(page);
  engine::GameObject& object = scene.CreateObject("AboutScreen", parts.canvas, false);
  std::string problem;
  engine::GameObject* root = LoadUi("about.toml", &object, problem);
  if (!root) return problem;
  auto& about = object.AddComponent<game::AboutScreenSript>();
  about.privacyPolicyUrl = urlOpener.LocalPageUrl();
  about.maxQuoteLength = t.Int("AboutScreenSript.maxQuoteLength", 1, 2000);
  about.BindLayout(*root);
  parts.screens[S::ABOUT] = &object;
  return std::nullopt;
}

std::optional<std::string> GameScene::AddQuality(const Tunables& t, ScreenParts& parts) {
  std::string problem;
  engine::GameObject* qualityObject = LoadUi("quality.toml", parts.canvas, problem);
  if (!qualityObject) return problem;
  qualityObject->SetActive(false);
  auto& quality = qualityObject->AddComponent<game::QualitySettingScreenScript>();
  quality.mainCamera = mainCamera;
  quality.enabledSprite = t.String("QualitySettingScreenScript.enabledSprite");
  quality.nonEnabledSprite = t.String("QualitySettingScreenScript.nonEnabledSprite");
  quality.BindLayout(*qualityObject);
  parts.screens[S::QUALITY] = qualityObject;
  return std::nullopt;
}

// Fills the world ids before BindLayout, so the list is complete when the layout is bound. The
// pictures come later, through SetWorldPictures.
std::optional<std::string> GameScene::AddWorlds(const Tunables& t, ScreenParts& parts) {
  std::string problem;
  engine::GameObject* worldsObject = LoadUi("worlds.toml", parts.canvas, problem);
  if (!worldsObject) return problem;
  worldsObject->SetActive(false);
  auto& worlds = worldsObject->AddComponent<game::WorldsScreenSript>();
  worlds.mainCamera = mainCamera;
  worlds.minDistanceForSwipe = t.Float("WorldsScreenSript.minDistanceForSwipe", 0, 16384);
  // The catalogue's ids in its order: entry i is shown with catalogue entry i.
  for (const auto& world : game::Constants::WorldDetails::allWorldData)
    worlds.worldIds.emplace_back(world.worldID);
  worlds.BindLayout(*worldsObject);
  // WorldPictureIds and SetWorldPictures work through this pointer and have nothing to act on
  // before it is set.
  worldsScreen = &worlds;
  parts.screens[S::WORLDS] = worldsObject;
  return std::nullopt;
}

// Returns a copy, in catalogue order, or an empty list when the worlds screen has not been built.
std::vector<std::string> GameScene::WorldPictureIds() const {
  return worldsScreen ? worldsScreen->worldIds : std::vector<std::string>{};
}

// Has no effect before the dialog is built, so call it after AssembleScreens. Only the pointer is
// handed over: the caller keeps the texture alive while the dialog uses it.
void GameScene::SetDialogPreviewTexture(engine::RenderTexture* texture) {
  if (dialogScreen) dialogScreen->previewTexture = texture;
}

// The pictures must come in the order of WorldPictureIds(), since entries are matched by position:
// picture 0 belongs to id 0. A call before the worlds screen exists is dropped, not kept for
// later. The textures stay the caller's.
void GameScene::SetWorldPictures(const std::vector<engine::RenderTexture*>& pictures) {
  if (worldsScreen) worldsScreen->worldPics = pictures;
}

std::optional<std::string> GameScene::AddShell(const Tunables& t, ScreenParts& parts) {
  // The shell binds the HUD's bars with its own parts, then the bars and banners move
  // to the end of the canvas so that they draw over every screen.
  engine::GameObject* shell = parts.shell;
  std::vector<engine::GameObject*> onTop;
  for (const char* name : {"scoreBar", "healthBar"}) {
    engine::GameObject* bar = parts.overlay->FindChild(name);
    if (!bar)
      return (config.content / "ui" / "game.toml").string() + ": the overlay needs a " + name + " node";
    bar->SetParent(shell, false);
    onTop.push_back(bar);
  }
  for (const char* name : {"btnAlert", "btnGreenAlert", "trnfScreenShotAvailContainer"})
    if (engine::GameObject* banner = shell->FindChild(name)) onTop.push_back(banner);
  auto& manager = shell->AddComponent<game::UIManager>();
  manager.allScreens = parts.screens;
  manager.backgroundColors = t.Colors("UIManager.backgroundColors", content->Worlds().size());
  manager.healthBarUpPositionY = t.Int("UIManager.healthBarUpPositionY", -16384, 16384);
  manager.healthBarDownPositionY = t.Int("UIManager.healthBarDownPositionY", -16384, 16384);
  manager.BindLayout(*shell);
  // Keys press the shown screen's buttons as a finger would; the screenshot bar, shown
  // over the screens, joins the focus after their own buttons.
  auto& keys = shell->AddComponent<game::KeyboardNavigation>();
  keys.screens = &manager;
  keys.screenKeys = ScreenKeysById();
  if (manager.trnfScreenShotAvailContainer)
    keys.sharedParts.push_back(&manager.trnfScreenShotAvailContainer->GetGameObject());
  for (engine::GameObject* object : onTop) object->SetParent(parts.canvas, false);
  uiManager = &manager;
  shell->SetActive(true);
  return std::nullopt;
}

}  // namespace app
