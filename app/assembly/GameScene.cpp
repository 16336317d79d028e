/*
 * Sets up the systems the scene's components share, then builds the scene in one fixed sequence of
 * steps. The constructor connects the clock, services and input to the frame; Assemble loads the
 * content and runs the steps, which hand pointers to one another through members. Broken content
 * ends the assembly at once, while bad editor-set values are gathered and reported together at the
 * end. The remaining methods serve the window and renderer, and cope with being called before the
 * objects they touch exist.
 */
#include "app/assembly/GameScene.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <future>

#include "app/content/TomlFile.h"
#include "app/services/HttpTransport.h"
#include "app/soak/RunLifecycleChecker.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SoundRecipes.h"
#include "engine/audio/SoundSynthesizer.h"
#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/sdl/OpenUrl.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/persistence/DataManager.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/services/ShareSheet.h"
#include "game/ui/GameScreenScript.h"

namespace app {

namespace {

// The service the game talks to: the command line's, else the player's setting, else
// the embedded one (an empty text).
std::string ChooseServicesUrl(const std::string& fromCommandLine, const engine::Settings& settings) {
  // Returned as given; the address test below is for the stored setting only.
  if (!fromCommandLine.empty()) return fromCommandLine;
  const std::string fromSetting = settings.GetString(GameServices::kUrlSetting, "");
  // An empty setting is a valid choice, so it passes without a warning; an unusable one is logged
  // by its name and replaced with the empty text.
  if (fromSetting.empty() || HttpTransport::IsUsableBaseUrl(fromSetting)) return fromSetting;
  spdlog::warn("The '{}' setting is not an http or https address the game can use; the local service is used",
               GameServices::kUrlSetting);
  return {};
}

}  // namespace

// The members are built in the order the header declares them, so settings and analytics exist
// before the services that take their pointers. The name seed is used when either seededNames or
// headless is set, and is left unset otherwise.
GameScene::GameScene(const GameSceneConfig& config)
    : config(config),
      display(config.display),
      settings(std::make_unique<engine::Settings>(config.dataFolder / "settings.toml", config.app)),
      analytics(std::make_unique<game::EmbeddedAnalyticsClient>(config.dataFolder)),
      services(std::make_unique<GameServices>(GameServicesConfig{
          .dataFolder = config.dataFolder,
          .url = ChooseServicesUrl(config.servicesUrl, *settings),
          .settings = settings.get(),
          .localAnalytics = analytics.get(),
          .localTicks = [this] { return localClock.NowTicks(); },
          .nameSeed = config.seededNames || config.headless ? std::optional<std::uint64_t>(config.seed)
                                                            : std::nullopt,
          .memoryOnly = config.scratchData})),
      scene(config.seed) {
  game::DataManager::SetPersistentDataPath(config.dataFolder);
  // Service answers first: whatever they change is there for the whole frame.
  scene.AddPhaseHook(engine::FramePhase::Input, [this] { services->Drain(); });
  scene.Provide(input);
  scene.Attach(tweens);
  scene.Provide(*settings);
  scene.Provide(look);
  // A given local time wins over the headless default. A windowed run without one keeps the clock
  // as it was constructed. Assigning to the same member also reaches the services, whose
  // localTicks reads it at each call.
  if (config.localTime || config.headless) {
    localClock = engine::LocalClock(config.localTime.value_or(kHeadlessLocalTime),
                                    [this] { return scene.GetTime().UnscaledNow(); });
  }
  scene.Provide(localClock);
  if (!config.headless) urlOpener = engine::UrlOpener(engine::OpenUrl, engine::OpenLocalPage);
  scene.Provide(urlOpener);
  // The base type is spelled out because deduction would provide the slot under its own type. The
  // slot stays put while the capture inside it is set and cleared.
  scene.Provide<engine::ScreenCapture>(screenCapture);
  scene.Provide(display);
  // Nothing draws particles in a headless run; the game plays the same without them.
  scene.SetVisualEffects(!config.headless);
  scene.AddPhaseHook(engine::FramePhase::Input, [this] {
    // Feeders come before BeginFrame, or their events would miss this frame. The canvas comes last
    // because it takes its size from the input's screen; it is null until the screens are
    // assembled.
    for (auto& feed : feeders) feed();
    input.BeginFrame();
    // The UI is laid out for the screen the frame's touches are measured on.
    if (canvas) canvas->SetScreenSize(input.Screen().width, input.Screen().height);
  });
}

// The logger's client is static and would outlive this object. The destructor's body runs before
// the members go, so the client is let go while analytics still exists.
GameScene::~GameScene() { game::Constants::MyFireBaseLogger::SetClient(nullptr); }

// Null for an unknown id, and also before LoadWorlds has filled the content.
const game::WorldData* GameScene::FindWorld(std::string_view worldID) const {
  return content ? content->Find(worldID) : nullptr;
}

// Returns nothing on success, or the first message that stops the assembly; later steps are then
// not run. The order also carries data: the spawners and the world come before the player, whose
// obstacles are fitted to both, and the podium before the camera rig that frames it.
std::optional<std::string> GameScene::Assemble(const Tunables& t) {
  SetClock(t);
  if (auto problem = LoadWorlds(t)) return problem;
  if (auto problem = LoadSounds()) return problem;
  AddBuses();
  AddStatus(t);
  AddAudioManager();
  AddRun(t);
  AddSpawners(t);
  AddWorld(t);
  AddPodium(t);
  if (auto problem = AddPlayer(t)) return problem;
  if (auto problem = AddWeather(t)) return problem;
  AddCameraRig(t);
  AddRadar(t);
  ConnectCountdownBars();
  AddInput(t);
  AddSoakTools();
  if (auto problem = AssembleScreens(t)) return problem;
  // Copies the pointer as it is now, so it has to wait until the screens are assembled.
  if (lifecycle) lifecycle->screens = uiManager;
  AddScreenRules();
  // Has to stay last: a value counts as unread until its step has run, so an earlier check would
  // report names that are perfectly good.
  return TunableProblems(t);
}

void GameScene::SetClock(const Tunables& t) {
  engine::Time& time = scene.GetTime();
  time.SetFixedDeltaTime(t.Float("Time.fixedDeltaTime", 0.001f, 0.1f));
  time.SetMaximumDeltaTime(t.Float("Time.maximumDeltaTime", 0.001f, 1));
  // Compares the values the clock now holds. Equal steps pass; a maximum of 0.01 with a fixed step
  // of 0.02 does not.
  t.Require(time.MaximumDeltaTime() >= time.FixedDeltaTime(),
            "Time.maximumDeltaTime must not be below Time.fixedDeltaTime");
  // Set in windowed runs too, despite the table's name, so the input has a screen size from the
  // start.
  input.SetScreen({t.Int("Headless.screenWidth", 16, 16384), t.Int("Headless.screenHeight", 16, 16384), 400});
}

std::optional<std::string> GameScene::LoadWorlds(const Tunables& t) {
  // All three files are checked up front, so a missing sounds or climate file is reported before
  // the worlds are loaded.
  for (const char* file : {"worlds.toml", "sounds.toml", "climate.toml"})
    if (auto problem = NotAFile(config.content / file)) return problem;
  auto loaded = WorldContent::Load(config.content / "worlds.toml", scene, t);
  if (auto* error = std::get_if<std::string>(&loaded)) return *error;
  // The error case has returned above; std::get would throw on it.
  content.emplace(std::get<WorldContent>(std::move(loaded)));
  std::vector<std::string> animals;
  // A world without a player adds no name, and worlds that share an animal repeat it.
  for (const game::WorldData& world : content->Worlds())
    if (world.player) animals.push_back(world.player->Name());
  services->SetAnimalNames(std::move(animals));
  // Can only be checked now that the worlds are known. An empty id leaves the choice to the game.
  if (!config.forcedWorldID.empty() && !content->Find(config.forcedWorldID))
    return "--world " + config.forcedWorldID + ": no such world (ids are x1..x14 without x4)";
  return std::nullopt;
}

std::optional<std::string> GameScene::LoadSounds() {
  // Sound: synthesized from data/sounds.toml; headless runs play into the null device.
  // A broken recipe is broken content like any other: the game does not start on it.
  const engine::SoundRecipeList sounds = engine::SoundRecipes::Load(config.content / "sounds.toml");
  // Shows the first error and counts the rest: three errors give the first one and "(and 2 more)",
  // a single one has no suffix.
  if (!sounds.errors.empty())
    return sounds.errors.front() +
           (sounds.errors.size() > 1 ? " (and " + std::to_string(sounds.errors.size() - 1) + " more)" : "");
  // Each recipe stands alone, and together they are a good part of a launch: each is
  // rendered on a thread of its own, the clips kept in the recipes' order.
  std::vector<std::future<engine::AudioClip>> rendering;
  rendering.reserve(sounds.recipes.size());
  // Each task refers to its recipe inside sounds, not to a copy. The futures are declared after
  // sounds and, coming from std::async, wait for their tasks when destroyed, so the recipes
  // outlast the threads even on an early exit.
  for (const auto& recipe : sounds.recipes)
    rendering.push_back(
        std::async(std::launch::async, [&recipe] { return engine::SoundSynthesizer::Render(recipe); }));
  // Waits in the order of starting, whichever finishes first. An exception thrown while rendering
  // comes out of get here.
  for (auto& clip : rendering) soundClips.push_back(clip.get());
  // The default device is opened only after the last clip is in: the device points into
  // soundClips, and a growing vector may move its elements.
  if (audioDevice) {
    // The caller's (UseAudioDevice).
  } else if (config.headless) {
    audioDevice = std::make_unique<engine::NullAudioDevice>();
  } else {
    audioDevice = std::make_unique<engine::SdlAudioDevice>();
  }
  return std::nullopt;
}

std::optional<std::string> GameScene::TunableProblems(const Tunables& t) {
  // Problems found while reading come first and unread names after them, so when the list is cut
  // short the unread names are the ones dropped.
  std::vector<std::string> problems = t.Problems();
  for (const std::string& name : t.Unread())
    problems.push_back(name + " in tunables.toml sets nothing the game has; remove it or correct its name");
  if (problems.empty()) return std::nullopt;
  // A file cut short would name every value after the cut; the first few say what happened.
  constexpr std::size_t kShown = 5;
  std::string message = "editor-set values the game cannot run with:";
  for (std::size_t i = 0; i < std::min(problems.size(), kShown); ++i) message += "\n  " + problems[i];
  // Seven problems show five and "... and 2 more"; exactly five show no such line.
  if (problems.size() > kShown)
    message += "\n  ... and " + std::to_string(problems.size() - kShown) + " more";
  return message;
}

// Camera and image get the same picture, so the screen shows what the camera drew. A picture given
// before they exist is not remembered, so call this after Assemble; null clears both.
void GameScene::SetRadarPicture(engine::RenderTexture* picture) {
  if (radarCamera) radarCamera->targetTexture = picture;
  if (radarImage) radarImage->texture = picture;
}

engine::Bitmap GameScene::CaptureSlot::CaptureToImage() {
  // Without a renderer's capture the caller gets an empty bitmap, not an error.
  return inner ? inner->CaptureToImage() : engine::Bitmap{};
}

bool GameScene::CaptureSlot::CaptureToFile(const std::filesystem::path& path) {
  if (inner) return inner->CaptureToFile(path);
  spdlog::warn("Nothing is drawn yet: the screenshot {} is not written", path.string());
  return false;
}

void GameScene::PauseForFocusLoss() {
  // The observer is told even when nothing gets paused, so it hears of every loss.
  if (focusLossObserver) focusLossObserver();
  // Goes through the pause button's own handler, and only while the game screen is showing and the
  // button is on; otherwise a focus loss changes nothing here.
  if (gameScreen && gameScreen->GetGameObject().ActiveInHierarchy() && gameScreen->btnPauseObj &&
      gameScreen->btnPauseObj->ActiveSelf())
    gameScreen->BtnPauseClicked();
}

}  // namespace app
