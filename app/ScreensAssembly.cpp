// The screens part of the game scene (GameScene::AssembleScreens): one canvas holding,
// in drawing order, the shell's tint, every screen, the HUD, and on top the score and
// health bars and the alert banners. Layouts come from data/ui/; the components get
// their editor-set values from data/tunables.toml.

#include <array>
#include <string>

#include "GameScene.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"
#include "game/core/Constants.h"
#include "game/presentation/ComboScoreTextScript.h"
#include "game/presentation/HealthFillScript.h"
#include "game/presentation/LevelNameScript.h"
#include "game/presentation/RadarUI.h"
#include "game/presentation/ScoreFillScript.h"
#include "game/presentation/UIGenerator.h"
#include "game/presentation/UpdateTimerBar.h"
#include "game/services/ConfigStates.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/ui/GameOverScreenSript.h"
#include "game/ui/GameScreenScript.h"
#include "game/ui/HomeScreenScript.h"
#include "game/ui/PlaceholderScreenScript.h"
#include "game/ui/UIManager.h"

namespace app {

namespace {

using S = game::Constants::ScreenIDs;

// Screens that are still to come: a title and a way back.
struct Placeholder {
  int id;
  const char* title;
  bool backGoesHome;
};
constexpr std::array kPlaceholders = {
    Placeholder{S::WORLDS, "Worlds", false},
    Placeholder{S::ACHIEVEMENTS, "Achievements", false},
    Placeholder{S::QUALITY, "Quality", false},
    Placeholder{S::ABOUT, "About", false},
    Placeholder{S::LEADERBOARD, "Leaderboard", true},
    Placeholder{S::DIALOG, "Screenshot", true},
    Placeholder{S::PLUS, "News", false},
};

}  // namespace

// Keeps the radar picture's two heights right for the canvas the window gives: shown
// where its layout puts it, hidden above the top edge.
class RadarUiHeights final : public engine::Component {
 public:
  RadarUiHeights(game::RadarUI& radar, engine::RectTransform& picture)
      : radar(radar), picture(picture), layoutPosition(picture.anchoredPosition) {}

  void LateUpdate() override {
    // The canvas y the picture has at its layout place, from the shift its anchored
    // position has now (a tween may be moving it).
    const float shown = picture.CanvasPosition().y + (layoutPosition.y - picture.anchoredPosition.y);
    radar.MoveTopY = static_cast<int>(shown);
    radar.MoveBottomY = static_cast<int>(shown + hideLift);
  }

  float hideLift = 420;  // canvas units: the picture's height and a margin

 private:
  game::RadarUI& radar;
  engine::RectTransform& picture;
  engine::Vec2 layoutPosition;
};

std::optional<std::string> GameScene::AssembleScreens(const Tunables& t) {
  const std::filesystem::path ui = config.content / "ui";
  // Until remote settings are fetched, the built-in defaults are what the screens read.
  game::ConfigStates::ApplyBuiltInDefaults();
  analytics = std::make_unique<game::EmbeddedAnalyticsClient>(config.dataFolder);
  game::Constants::MyFireBaseLogger::SetClient(analytics.get());

  engine::GameObject& canvasObject = scene.CreateObject("Canvas");
  canvas = &canvasObject.AddComponent<engine::Canvas>();
  canvas->referenceResolution = {t.Float("Canvas.referenceWidth", 1, 16384),
                                 t.Float("Canvas.referenceHeight", 1, 16384)};
  canvas->matchWidthOrHeight = t.Float("Canvas.matchWidthOrHeight", 0, 1);
  canvas->fitWholeReference = t.Bool("Canvas.fitWholeReference");
  canvas->SetScreenSize(input.Screen().width, input.Screen().height);

  const auto load = [&](const char* file,
                        engine::GameObject* parent) -> std::variant<engine::GameObject*, std::string> {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ui / file, ec)) return (ui / file).string() + ": not a readable file";
    engine::LayoutResult layout = engine::LoadLayout(scene, ui / file, parent);
    if (!layout.root) return layout.error;
    return layout.root;
  };
#define FH_LOAD(var, file, parent)                                      \
  engine::GameObject* var = nullptr;                                    \
  {                                                                     \
    auto loaded = load(file, parent);                                   \
    if (auto* error = std::get_if<std::string>(&loaded)) return *error; \
    var = std::get<engine::GameObject*>(loaded);                        \
  }

  // The shell first: its tint lies under every screen. Built inactive; it shows home
  // when it becomes active, once every screen exists.
  FH_LOAD(shell, "shell.toml", &canvasObject)
  shell->SetActive(false);
  std::vector<engine::GameObject*> screens(10, nullptr);

  // Home.
  engine::GameObject& homeObject = scene.CreateObject("HomeScreen", &canvasObject, false);
  FH_LOAD(homeRoot, "home.toml", &homeObject)
  auto& home = homeObject.AddComponent<game::HomeScreenScript>();
  home.mainCamera = mainCamera;
  home.btnPlusColorNormal = t.OneColor("HomeScreenScript.btnPlusColorNormal");
  home.btnPlusColorWhileNewConfig = t.OneColor("HomeScreenScript.btnPlusColorWhileNewConfig");
  home.btnPlusColorWhileUpdate = t.OneColor("HomeScreenScript.btnPlusColorWhileUpdate");
  home.fullSoundSprite = t.String("HomeScreenScript.fullSoundSprite");
  home.effectOnlySprite = t.String("HomeScreenScript.effectOnlySprite");
  home.BindLayout(*homeRoot);
  screens[S::HOME] = &homeObject;

  // The in-play overlay: the game screen and the HUD, which stays on every screen.
  FH_LOAD(overlay, "game.toml", &canvasObject)
  engine::GameObject* gameObject = overlay->FindChild("GameScreen");
  if (!gameObject) return (ui / "game.toml").string() + ": the overlay needs a GameScreen node";
  gameObject->SetActive(false);
  gameScreen = &gameObject->AddComponent<game::GameScreenScript>();
  gameScreen->saveOptionAvailability = t.Int("GameScreenScript.saveOptionAvailability", 0, 600);
  gameScreen->BindLayout(*overlay);
  screens[S::GAME] = gameObject;
  if (engine::GameObject* picture = overlay->FindChild("imgRadarCamObj"))
    radarImage = picture->GetComponent<engine::Image>();
  if (engine::GameObject* radarFrame = overlay->FindChild("imgTopDown")) {
    if (auto* rect = radarFrame->GetComponent<engine::RectTransform>()) {
      auto& radarUi = radarFrame->AddComponent<game::RadarUI>();
      radarUi.imgRadar1 = rect;
      radarUi.MoveDuration = t.Float("RadarUI.MoveDuration", 0, 10);
      radarFrame->AddComponent<RadarUiHeights>(radarUi, *rect).hideLift =
          t.Float("RadarUI.hideLift", 0, 16384);
    }
  }

  // HUD widgets, each bound to its own part of the overlay.
  // A HUD part missing from the layout is broken content like any other.
  std::string missingPart;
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
    bar->SetActive(false);
    auto& timer = bar->AddComponent<game::UpdateTimerBar>();
    timer.offsetPosition = t.Vec3("UpdateTimerBar.offsetPosition");
    timer.colorArray = t.Colors("UpdateTimerBar.colorArray", 5);
    timer.BindLayout(*bar);
    auto& pool = overlay->AddComponent<game::UIGenerator>();
    pool.mainCanvas = canvas;
    pool.timerDisplayObject = bar;
    pool.numberOfTimerHUDNeeded = t.Int("UIGenerator.numberOfTimerHUDNeeded", 1, 64);
  }
  if (!missingPart.empty()) return (ui / "game.toml").string() + ": the overlay needs a " + missingPart + " node";

  // Game over.
  FH_LOAD(gameOverObject, "gameover.toml", &canvasObject)
  gameOverObject->SetActive(false);
  auto& gameOver = gameOverObject->AddComponent<game::GameOverScreenSript>();
  gameOver.BindLayout(*gameOverObject);
  screens[S::GAMEOVER] = gameOverObject;

  // The screens still to come.
  for (const Placeholder& p : kPlaceholders) {
    engine::GameObject& object = scene.CreateObject(std::string(p.title) + "Screen", &canvasObject, false);
    FH_LOAD(root, "placeholder.toml", &object)
    auto& placeholder = object.AddComponent<game::PlaceholderScreenScript>();
    placeholder.title = p.title;
    placeholder.screenID = p.id;
    placeholder.backGoesHome = p.backGoesHome;
    placeholder.BindLayout(*root);
    screens[p.id] = &object;
  }
#undef FH_LOAD

  // The shell binds the HUD's bars with its own parts, then the bars and banners move
  // to the end of the canvas so that they draw over every screen.
  std::vector<engine::GameObject*> onTop;
  for (const char* name : {"scoreBar", "healthBar"}) {
    engine::GameObject* bar = overlay->FindChild(name);
    if (!bar) return (ui / "game.toml").string() + ": the overlay needs a " + name + " node";
    bar->SetParent(shell, false);
    onTop.push_back(bar);
  }
  for (const char* name : {"btnAlert", "btnGreenAlert"})
    if (engine::GameObject* banner = shell->FindChild(name)) onTop.push_back(banner);
  auto& manager = shell->AddComponent<game::UIManager>();
  manager.allScreens = screens;
  manager.backgroundColors = t.Colors("UIManager.backgroundColors", content->Worlds().size());
  manager.healthBarUpPositionY = t.Int("UIManager.healthBarUpPositionY", -16384, 16384);
  manager.healthBarDownPositionY = t.Int("UIManager.healthBarDownPositionY", -16384, 16384);
  manager.BindLayout(*shell);
  for (engine::GameObject* object : onTop) object->SetParent(&canvasObject, false);
  uiManager = &manager;
  shell->SetActive(true);
  return std::nullopt;
}

}  // namespace app
