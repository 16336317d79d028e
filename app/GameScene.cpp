#include "GameScene.h"

#include <algorithm>

#include "AppIdentity.h"
#include "AutoPlayer.h"
#include "InvariantChecker.h"
#include "Options.h"
#include "RadarFraming.h"
#include "RunLifecycleChecker.h"
#include "UiTouches.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/audio/SoundRecipes.h"
#include "engine/audio/SoundSynthesizer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/actors/CollectableSpawner.h"
#include "game/actors/ControllerInput.h"
#include "game/actors/EnemySpawner.h"
#include "game/actors/PlayerSpawner.h"
#include "game/actors/SwipeInputDetector.h"
#include "game/actors/TimedCollectableScript.h"
#include "game/actors/TimedCollectableSpawner.h"
#include "game/core/Constants.h"
#include "game/core/EventManager.h"
#include "game/core/UIEventManager.h"
#include "game/core/UiUpdatedStaticValues.h"
#include "game/persistence/DataManager.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraHolderScript.h"
#include "game/presentation/PlayerFollower.h"
#include "game/presentation/RadarCameras.h"
#include "game/run/GameManager.h"
#include "game/run/MainObjectsStatusScript.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/ui/GameScreenScript.h"
#include "game/world/WorldGeneratorScript.h"
#include "game/world/WorldManager.h"

namespace app {

namespace {

// A folder or a device where a content file should be would read as an empty file and
// be reported as missing everything; this says what is wrong.
std::optional<std::string> NotAFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file.string() + ": not a readable file";
}

// Health is drawn as a bar of maxHealth parts and kept in a save's small counter.
constexpr int kMostHealth = 99;

// One timed kind: its spawner, fed with its template and editor-set values.
template <int Kind>
void AddTimedSpawner(engine::Scene& scene, const Tunables& t, engine::GameObject* templ,
                     std::vector<const std::vector<engine::GameObject*>*>& pools) {
  const std::string table = "Collectable" + std::to_string(Kind) + "Spawner.";
  // Inactive while its values go in: activation draws the first mark from them.
  engine::GameObject& object =
      scene.CreateObject("Collectable" + std::to_string(Kind) + "Spawner", nullptr, false);
  auto& spawner = object.AddComponent<game::TimedCollectableSpawner<Kind>>();
  spawner.carrot = templ;
  spawner.safeNumber = t.Int(table + "safeNumber", 0, 10);
  spawner.elevationY = t.Float(table + "elevationY", -50, 50);
  spawner.minFrequencyValue = t.Int(table + "minFrequencyValue", 1, 1000);
  spawner.maxFrequencyValue = t.Int(table + "maxFrequencyValue", 1, 1000);
  spawner.spawnDelay = t.Int(table + "spawnDelay", 0, 60);
  if constexpr (Kind != 5) spawner.spawnFromIndex = t.Int(table + "spawnFromIndex", 0, 50);
  t.Require(spawner.minFrequencyValue <= spawner.maxFrequencyValue,
            table + "minFrequencyValue must not be above " + table + "maxFrequencyValue");
  object.SetActive(true);
  pools.push_back(&spawner.spawnedCarrots);
}

}  // namespace

GameScene::GameScene(const GameSceneConfig& config)
    : config(config),
      settings(std::make_unique<engine::Settings>(config.dataFolder / "settings.toml", kAppName)),
      scene(config.seed) {
  game::DataManager::SetPersistentDataPath(config.dataFolder);
  scene.Provide(input);
  scene.Attach(tweens);
  scene.Provide(*settings);
  scene.Provide(look);
  // Nothing draws particles in a headless run; the game plays the same without them.
  scene.SetVisualEffects(!config.headless);
  scene.AddPhaseHook(engine::FramePhase::Input, [this] {
    for (auto& feed : feeders) feed();
    input.BeginFrame();
    // The UI is laid out for the screen the frame's touches are measured on.
    if (canvas) canvas->SetScreenSize(input.Screen().width, input.Screen().height);
  });
}

GameScene::~GameScene() { game::Constants::MyFireBaseLogger::SetClient(nullptr); }

const game::WorldData* GameScene::FindWorld(std::string_view worldID) const {
  return content ? content->Find(worldID) : nullptr;
}

std::optional<std::string> GameScene::Assemble(const Tunables& t) {
  engine::Time& time = scene.GetTime();
  time.SetFixedDeltaTime(t.Float("Time.fixedDeltaTime", 0.001f, 0.1f));
  time.SetMaximumDeltaTime(t.Float("Time.maximumDeltaTime", 0.001f, 1));
  t.Require(time.MaximumDeltaTime() >= time.FixedDeltaTime(),
            "Time.maximumDeltaTime must not be below Time.fixedDeltaTime");
  input.SetScreen({t.Int("Headless.screenWidth", 16, 16384), t.Int("Headless.screenHeight", 16, 16384), 400});

  for (const char* file : {"worlds.toml", "sounds.toml", "climate.toml"})
    if (auto problem = NotAFile(config.content / file)) return problem;
  auto loaded = WorldContent::Load(config.content / "worlds.toml", scene, t);
  if (auto* error = std::get_if<std::string>(&loaded)) return *error;
  content.emplace(std::get<WorldContent>(std::move(loaded)));
  const Layers& layers = content->GetLayers();
  if (!config.forcedWorldID.empty() && !content->Find(config.forcedWorldID))
    return "--world " + config.forcedWorldID + ": no such world (ids are x1..x14 without x4)";

  // Sound: synthesized from data/sounds.toml; headless runs play into the null device.
  // A broken recipe is broken content like any other: the game does not start on it.
  const engine::SoundRecipeList sounds = engine::SoundRecipes::Load(config.content / "sounds.toml");
  if (!sounds.errors.empty())
    return sounds.errors.front() +
           (sounds.errors.size() > 1 ? " (and " + std::to_string(sounds.errors.size() - 1) + " more)" : "");
  for (const auto& recipe : sounds.recipes) soundClips.push_back(engine::SoundSynthesizer::Render(recipe));
  if (config.headless) {
    audioDevice = std::make_unique<engine::NullAudioDevice>();
  } else {
    audioDevice = std::make_unique<engine::SdlAudioDevice>();
  }

  // The two buses come first, so that every later component finds them when it
  // becomes active and registers its handlers.
  scene.CreateObject("EventManager").AddComponent<game::EventManager>();
  scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
  // Right after the buses: it must hear each record before anyone answers it.
  RunLifecycleChecker* lifecycle =
      config.checkInvariants ? &scene.CreateObject("RunLifecycleChecker").AddComponent<RunLifecycleChecker>()
                             : nullptr;

  auto& status = scene.CreateObject("MainObjectsStatus").AddComponent<game::MainObjectsStatusScript>();
  status.isAllSccriptsAreActive = t.Bool("MainObjectsStatusScript.isAllSccriptsAreActive");

  // Before anything that opens the game or starts a run, so that its sounds are heard.
  scene.CreateObject("AudioManager")
      .AddComponent<game::AudioManager>(*audioDevice, game::AudioManager::SoundsFor(soundClips));

  // Objects whose editor-set values must be in place before they become active
  // (activation registers handlers and may start the run) are built inactive.
  engine::GameObject& gmObject = scene.CreateObject("GameManager", nullptr, false);
  auto& gm = gmObject.AddComponent<game::GameManager>();
  gm.initialhealth = t.Int("GameManager.initialhealth", 1, kMostHealth);
  gm.maxHealth = t.Int("GameManager.maxHealth", 1, kMostHealth);
  gm.bonusForSpecial3 = t.Int("GameManager.bonusForSpecial3", 1, 600);
  gm.comboPeriod = t.Float("GameManager.comboPeriod", 0.05f, 60);
  gm.defaultGridX = t.IntOf("GameManager.defaultGridX", kGridWidths);
  t.Require(gm.initialhealth <= gm.maxHealth,
            "GameManager.initialhealth must not be above GameManager.maxHealth");
  gm.erasePlayLaterData = t.Bool("GameManager.erasePlayLaterData");
  gm.eraseScoreData = t.Bool("GameManager.eraseScoreData");
  gmObject.SetActive(true);

  engine::GameObject& wmObject = scene.CreateObject("WorldManager", nullptr, false);
  auto& wm = wmObject.AddComponent<game::WorldManager>();
  wm.worlds = content->Worlds();
  wm.startFrom = t.Int("WorldManager.startFrom", 0, static_cast<int>(wm.worlds.size()) - 1);
  wm.buildNewWorldAfterSecs = t.Float("WorldManager.buildNewWorldAfterSecs", 0, 60);
  wm.isPreviewMode = t.Bool("WorldManager.isPreviewMode");
  wm.noPlayLaterDataFound = t.Bool("WorldManager.noPlayLaterDataFound");
  wm.forcedWorldID = config.forcedWorldID;
  wm.forcedGridX = config.forcedGridX;
  wmObject.SetActive(true);

  // The spawners must hear ReadyToReGenerateWorld before the generator does: they
  // clear the old build's enemies and collectables; after it, they would clear the
  // new world's.
  engine::GameObject& enemiesObject = scene.CreateObject("EnemySpawner", nullptr, false);
  auto& enemies = enemiesObject.AddComponent<game::EnemySpawner>();
  enemies.spawnEnemyFrom = t.Int("EnemySpawner.spawnEnemyFrom", 0, 50);
  enemies.elevatedHeightY = t.Float("EnemySpawner.elevatedHeightY", -50, 50);
  enemiesObject.SetActive(true);

  engine::GameObject& carrotsObject = scene.CreateObject("CollectableSpawner", nullptr, false);
  auto& carrots = carrotsObject.AddComponent<game::CollectableSpawner>();
  carrots.carrot = content->carrot;
  carrots.maxCarrotsAtSameTime = t.Int("CollectableSpawner.maxCarrotsAtSameTime", 1, 20);
  carrots.minCarrotsAtSameTime = t.Int("CollectableSpawner.minCarrotsAtSameTime", 1, 20);
  carrots.safeNumber = t.Int("CollectableSpawner.safeNumber", 0, 20);
  carrots.elevationY = t.Float("CollectableSpawner.elevationY", -50, 50);
  t.Require(
      carrots.minCarrotsAtSameTime <= carrots.maxCarrotsAtSameTime,
      "CollectableSpawner.minCarrotsAtSameTime must not be above CollectableSpawner.maxCarrotsAtSameTime");
  carrotsObject.SetActive(true);

  std::vector<const std::vector<engine::GameObject*>*> pools = {&carrots.spawnedCarrots};
  AddTimedSpawner<2>(scene, t, content->special[0], pools);
  AddTimedSpawner<3>(scene, t, content->special[1], pools);
  AddTimedSpawner<4>(scene, t, content->special[2], pools);
  AddTimedSpawner<5>(scene, t, content->special[3], pools);

  engine::GameObject& backdrop = scene.CreateObject("Backdrop");
  backdrop.AddComponent<engine::MeshRenderer>("backdrop", nullptr);
  engine::GameObject& generatorObject = scene.CreateObject("WorldGenerator", nullptr, false);
  generator = &generatorObject.AddComponent<game::WorldGeneratorScript>();
  generator->tileTemplate = content->groundBlock;
  generator->backdrop = &backdrop;
  generator->patternArrayMultiplier = t.Int("WorldGeneratorScript.patternArrayMultiplier", 0, 4);
  generator->gridX = t.Int("WorldGeneratorScript.gridX", 0, kGridWidths.back());
  t.Require(generator->gridX == 0 || std::ranges::find(kGridWidths, generator->gridX) != kGridWidths.end(),
            "WorldGeneratorScript.gridX must be 0 (set by the first build) or a width the game builds");
  generator->TreePosY = t.Float("WorldGeneratorScript.TreePosY", -50, 50);
  generator->gridOrigin = t.Vec3("WorldGeneratorScript.gridOrigin");
  generator->groundBlockMinimalElevationList =
      t.Floats("WorldGeneratorScript.groundBlockMinimalElevationList", 0, 1);
  generatorObject.SetActive(true);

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
    if (auto problem = content->FitObstacles({.placedAtY = generator->TreePosY,
                                              .blockElevations = generator->groundBlockMinimalElevationList,
                                              .playerY = playerSpawner->playerSpawnPosition.y,
                                              .enemyY = enemies.elevatedHeightY}))
      return *problem;
  }
  if (lifecycle) lifecycle->spawner = playerSpawner;

  // The view: a sun, and the camera rig over the backdrop's colour. The holder turns the
  // whole rig for the game-over view; the rig pans after the animal (world x); the
  // camera sits on the rig, offset to the right and tilted down along the rows, so that
  // the rig's framing stops show the animal's part of the grid.
  engine::GameObject& sun = scene.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({50, -30, 0});
  auto& sunLight = sun.AddComponent<engine::Light>();
  sunLight.intensity = t.Float("Light.intensity", 0, 10);
  // Weather and effects: the particle manager hears a build before the climate manager.
  auto climateLoaded = ClimateContent::Load(config.content / "climate.toml", scene);
  if (auto* error = std::get_if<std::string>(&climateLoaded)) return *error;
  climate.emplace(std::get<ClimateContent>(std::move(climateLoaded)));
  // The glow and the sandstorms are laid out on the ground blocks' spacing (the
  // generator's: twice the block's scale).
  AddClimate(scene, t, *climate, sunLight, 2 * content->groundBlock->GetTransform().LocalScale().x);

  engine::GameObject& holderObject = scene.CreateObject("CameraHolder", nullptr, false);
  engine::GameObject& rigObject = scene.CreateObject("CameraRig", &holderObject);
  const engine::Vec3 rigHome = t.Vec3("PlayerFollower.cameraOriginalPosition");
  rigObject.GetTransform().SetPosition(rigHome);
  engine::GameObject& cameraObject = scene.CreateObject("Main Camera", &rigObject);
  cameraObject.GetTransform().SetLocalPosition(t.Vec3("Camera.offsetOnRig"));
  cameraObject.GetTransform().SetLocalEulerAngles({t.Float("Camera.pitch", -90, 90), 0, 0});
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = static_cast<float>(t.Int("PlayerFollower.normalFoV", 1, 179));
  camera.farClip = t.Float("Camera.farClip", 1, Tunables::kFar);
  camera.backdrop = &generator->BackdropMaterial();
  mainCamera = &camera;

  engine::GameObject& placeholder = scene.CreateObject("PlayerPlaceHolder");
  placeholder.GetTransform().SetPosition(t.Vec3("PlayerFollower.placeHolderPosition"));
  auto& follower = rigObject.AddComponent<game::PlayerFollower>();
  follower.dummyPlayerPlaceHolder = &placeholder;
  follower.cameraSmoothing = t.Float("PlayerFollower.cameraSmoothing", 0.01f, 60);
  follower.moveCameraDelayAfterLevelComplete =
      t.Float("PlayerFollower.moveCameraDelayAfterLevelComplete", 0, 60);
  follower.cameraOriginalPosition = rigHome;
  follower.cameraLeftFarEnd = t.Float("PlayerFollower.cameraLeftFarEnd", -Tunables::kFar, Tunables::kFar);
  follower.cameraRightFarEnd = t.Float("PlayerFollower.cameraRightFarEnd", -Tunables::kFar, Tunables::kFar);
  t.Require(follower.cameraLeftFarEnd < follower.cameraRightFarEnd,
            "PlayerFollower.cameraLeftFarEnd must be left of PlayerFollower.cameraRightFarEnd");
  follower.mainCamera = &camera;
  follower.normalFoV = t.Int("PlayerFollower.normalFoV", 1, 179);
  follower.elevatedFoV = t.Int("PlayerFollower.elevatedFoV", 1, 179);
  follower.bandScale = t.Float("PlayerFollower.bandScale", 0.01f, 100);
  follower.blockSize = generator->GridSpacingOffsetX();
  follower.gridOrigin = generator->gridOrigin;
  follower.gridRows = game::WorldGeneratorScript::gridZ;
  follower.framingMargin = t.Float("PlayerFollower.framingMargin", 0, 20);
  follower.framedTopY = t.Float("PlayerFollower.framedTopY", 0, 20);
  follower.sweepOutMargin = t.Float("PlayerFollower.sweepOutMargin", 0, 100);
  follower.sweepInLead = t.Float("PlayerFollower.sweepInLead", 0, 0.9f);
  const std::string sweepEase = t.String("PlayerFollower.easeType");
  const std::optional<engine::Ease> ease = engine::EaseNamed(sweepEase);
  t.Require(ease.has_value() || !t.Has("PlayerFollower.easeType"),
            "PlayerFollower.easeType \"" + sweepEase +
                "\" is not an easing; name one of engine/tween/Ease.h (\"OutBack\", \"InCubic\", ...)");
  if (ease) follower.easeType = *ease;

  auto& holder = holderObject.AddComponent<game::CameraHolderScript>();
  holder.ChildCam = &rigObject.GetTransform();
  holder.childCamPosition = rigHome;
  holder.staticWorldOriginZ = t.Int("CameraHolderScript.staticWorldOriginZ", -10000, 10000);
  holder.staticWorldCameraUpY = t.Int("CameraHolderScript.staticWorldCameraUpY", -10000, 10000);
  holder.staticWorldCameraNormalY = t.Int("CameraHolderScript.staticWorldCameraNormalY", -10000, 10000);
  holderObject.SetActive(true);

  // The radar: a second camera straight above the grid, drawing the world's layers into
  // a picture the game screen shows (the window's loop gives it the picture). It draws
  // before the main camera, and blanks while the world is rebuilt.
  engine::GameObject& radarObject = scene.CreateObject("RadarCamera");
  radarCamera = &radarObject.AddComponent<engine::Camera>();
  radarCamera->fieldOfView = t.Float("RadarCamera.fieldOfView", 1, 179);
  radarCamera->farClip = t.Float("RadarCamera.farClip", 1, Tunables::kFar);
  radarCamera->depth = -1;
  radarCamera->drawInterval = t.Int("RadarCamera.drawInterval", 1, 60);
  radarCamera->backdrop = &generator->BackdropMaterial();
  radarCamera->cullingMask = (engine::LayerMask::Of(layers.ground) | engine::LayerMask::Of(layers.obstacle) |
                              engine::LayerMask::Of(layers.player) | engine::LayerMask::Of(layers.enemy) |
                              engine::LayerMask::Of(layers.collectable))
                                 .Bits();
  radarObject.AddComponent<RadarFraming>(*radarCamera, *generator).pictureHeight =
      t.Int("RadarCamera.pictureHeight", 16, 4096);
  auto& radarBlank = radarObject.AddComponent<game::RadarCameras>();
  radarBlank.radarCamera1 = radarCamera;
  radarBlank.nothingLayer = layers.nothing;

  // Timed collectables tell their countdown bars where they are on the screen.
  for (engine::GameObject* templ : content->special) {
    if (auto* timed = templ ? templ->GetComponent<game::TimedCollectableScriptBase>() : nullptr)
      timed->mainCamera = [&camera](engine::Vec3 world) { return camera.WorldToScreenPoint(world); };
  }

  engine::GameObject& inputObject = scene.CreateObject("Input");
  inputObject.AddComponent<game::SwipeInputDetector>().minDistanceForSwipe =
      t.Float("SwipeInputDetector.minDistanceForSwipe", 1, 2000);
  inputObject.AddComponent<game::ControllerInput>();
  inputObject.AddComponent<UiTouches>(input);

  if (config.checkInvariants) {
    auto& checker = scene.CreateObject("InvariantChecker").AddComponent<InvariantChecker>(gm, enemies, *generator);
    checker.playerSpawner = playerSpawner;
  }
  if (config.autoplay) {
    scene.CreateObject("AutoPlayer")
        .AddComponent<AutoPlayer>(input, AutoPlayer::Sources{playerSpawner, pools, &enemies.spawnedEnemies,
                                                             &game::UiUpdatedStaticValues::currentHealth, generator});
  }
  if (auto problem = AssembleScreens(t)) return problem;
  if (lifecycle) lifecycle->screens = uiManager;
  return TunableProblems(t);
}

std::optional<std::string> GameScene::TunableProblems(const Tunables& t) {
  std::vector<std::string> problems = t.Problems();
  for (const std::string& name : t.Unread())
    problems.push_back(name + " in tunables.toml sets nothing the game has; remove it or correct its name");
  if (problems.empty()) return std::nullopt;
  // A file cut short would name every value after the cut; the first few say what happened.
  constexpr std::size_t kShown = 5;
  std::string message = "editor-set values the game cannot run with:";
  for (std::size_t i = 0; i < std::min(problems.size(), kShown); ++i) message += "\n  " + problems[i];
  if (problems.size() > kShown)
    message += "\n  ... and " + std::to_string(problems.size() - kShown) + " more";
  return message;
}

void GameScene::SetRadarPicture(engine::RenderTexture* picture) {
  if (radarCamera) radarCamera->targetTexture = picture;
  if (radarImage) radarImage->texture = picture;
}

void GameScene::PauseForFocusLoss() {
  if (gameScreen && gameScreen->GetGameObject().ActiveInHierarchy() && gameScreen->btnPauseObj &&
      gameScreen->btnPauseObj->ActiveSelf())
    gameScreen->BtnPauseClicked();
}

}  // namespace app
