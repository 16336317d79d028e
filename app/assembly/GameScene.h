#pragma once
// The game scene as a scene editor would lay it out: which objects, in which
// order, with which components and editor-set values. Building it in this order
// fixes the order in which components register on the buses, which the game's
// rules depend on (see the comments in Assemble).
//
// Owns the engine systems the scene's components share (input, tweens, physics,
// stored settings) and the world content.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/content/ClimateContent.h"
#include "app/content/Tunables.h"
#include "app/content/WorldContent.h"
#include "app/services/GameServices.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/physics/Physics.h"
#include "engine/platform/AppName.h"
#include "engine/platform/Display.h"
#include "engine/platform/Input.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/platform/Settings.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "game/core/records/WorldData.h"
#include "game/services/EmbeddedAnalyticsClient.h"
#include "game/services/ServiceClients.h"

namespace engine {
class Camera;
class Canvas;
class GameObject;
class Image;
class RenderTexture;
}  // namespace engine
namespace game {
class EnemySpawner;
class GameManager;
class GooglePlayGamesServices;
class GameScreenScript;
class UIManager;
class WorldsScreenSript;
class DialogScreenSript;
class PlayerSpawner;
class StaticWorldGenerator;
class WorldGeneratorScript;
class ShareSheet;
}  // namespace game

namespace app {

class RunLifecycleChecker;

struct GameSceneConfig {
  engine::AppName app;  // the heading of settings.toml
  std::uint64_t seed = 1;
  std::filesystem::path dataFolder;  // saves and settings
  std::filesystem::path content;     // data/
  std::string forcedWorldID;         // every build is this world (empty: the game's choice)
  int forcedGridX = 0;               // every build is this wide (0: the game's choice)
  bool autoplay = false;             // a bot plays (see AutoPlayer)
  bool checkInvariants = false;      // log rules that break (see InvariantChecker)
  bool headless = true;              // no sound device (and, from the renderer on, no window)
  // Where the local clock starts (date-time ticks); it then runs with the game's unscaled
  // time. Unset: the system clock, except in headless runs, whose clock starts at
  // kHeadlessLocalTime so that their traces never depend on the wall clock.
  std::optional<std::int64_t> localTime;
  // The display the render resolutions are offered for: the window's size at start (the
  // --size option), in a headless run too.
  engine::PixelSize display{540, 960};
  std::string servicesUrl;  // a fernhollow-server (empty: the setting, else embedded)
  // A new player's generated name comes from the seed rather than the system's random
  // source, so the whole trace repeats (headless runs, recorded and replayed ones).
  bool seededNames = false;
  // The data folder is a scratch one, removed when the launch ends (a replay's playback,
  // a verification): the embedded service keeps its tables in memory.
  bool scratchData = false;
};

class GameScene {
 public:
  // 1 January 2026, noon: where a headless run's local clock starts unless told otherwise.
  static constexpr std::int64_t kHeadlessLocalTime = 639'028'656'000'000'000;

  explicit GameScene(const GameSceneConfig& config);
  ~GameScene();
  GameScene(const GameScene&) = delete;
  GameScene& operator=(const GameScene&) = delete;

  // Loads the content and builds the scene's objects; an error message for bad content.
  [[nodiscard]] std::optional<std::string> Assemble(const Tunables& tunables);
  // The sound device to play on, opened by the caller before Assemble (a window opens its
  // sound card before its loading threads start, whose library loading would hold it
  // up). Without one, Assemble opens the default: a null device when headless.
  void UseAudioDevice(std::unique_ptr<engine::AudioDevice> device) { audioDevice = std::move(device); }

  [[nodiscard]] engine::Scene& Scene() noexcept { return scene; }
  [[nodiscard]] engine::Input& Input() noexcept { return input; }
  [[nodiscard]] engine::Tweens& Tweens() noexcept { return tweens; }
  [[nodiscard]] engine::Settings& Settings() noexcept { return *settings; }
  // The render resolution, frame rate and vertical sync the game asks for.
  [[nodiscard]] engine::Display& Display() noexcept { return display; }
  // The world with this id, or null.
  [[nodiscard]] const game::WorldData* FindWorld(std::string_view worldID) const;
  [[nodiscard]] game::PlayerSpawner* PlayerSpawner() const noexcept { return playerSpawner; }
  [[nodiscard]] game::WorldGeneratorScript* Generator() const noexcept { return generator; }
  [[nodiscard]] engine::Camera* MainCamera() const noexcept { return mainCamera; }
  [[nodiscard]] engine::Camera* RadarCamera() const noexcept { return radarCamera; }
  [[nodiscard]] game::UIManager* Screens() const noexcept { return uiManager; }
  [[nodiscard]] game::EmbeddedAnalyticsClient* Analytics() const noexcept { return analytics.get(); }
  // The online services' clients, for the components the assembly steps build. Their
  // answers run at the start of a frame, before any component updates.
  [[nodiscard]] const game::ServiceClients& Services() const noexcept { return services->Clients(); }
  [[nodiscard]] GameServices& ServiceHost() noexcept { return *services; }
  // The picture the radar camera draws into and the game screen shows (null: none,
  // as in headless runs). Not owned; clear it before the picture goes.
  void SetRadarPicture(engine::RenderTexture* picture);
  // The texture the dialog uploads its screenshot preview into (null: none, headless).
  void SetDialogPreviewTexture(engine::RenderTexture* texture);
  // The capture the game's screenshots use (not owned; null: none). The runner sets it
  // once its renderer exists and clears it before the renderer goes.
  void SetScreenCapture(engine::ScreenCapture* capture) noexcept { screenCapture.inner = capture; }
  // The worlds screen's ids, in its order, and their pictures (one per id, null for a
  // missing one; none in headless runs). Not owned; clear them before the pictures go.
  [[nodiscard]] std::vector<std::string> WorldPictureIds() const;
  void SetWorldPictures(const std::vector<engine::RenderTexture*>& pictures);
  // The window lost the focus: a run in play pauses as its pause button would (the
  // player resumes it).
  void PauseForFocusLoss();

  // Feeders put this frame's input events in (the headless script, the window's
  // event pump); they run in the input step, before the events become the frame's state.
  void AddInputFeeder(std::function<void()> feeder) { feeders.push_back(std::move(feeder)); }
  void RunFrame(float unscaledDeltaTime) {
    lastFrameDt = unscaledDeltaTime;
    scene.RunFrame(unscaledDeltaTime);
  }
  // The time step the frame under way (or the last one) was run with, as given.
  [[nodiscard]] float LastFrameDt() const noexcept { return lastFrameDt; }
  // Told of every focus loss the window reports, before the game pauses for it (a
  // replay's recorder keeps it as input).
  void SetFocusLossObserver(std::function<void()> observer) { focusLossObserver = std::move(observer); }

 private:
  // The steps of Assemble, in its order, each one subsystem's objects. The order fixes
  // the order of registration on the buses. Defined beside their subsystem's kin:
  // GameScene.cpp (clock, content), RunAssembly.cpp, ActorsAssembly.cpp,
  // WorldAssembly.cpp, ViewAssembly.cpp and ScreensAssembly.cpp.
  void SetClock(const Tunables& t);
  [[nodiscard]] std::optional<std::string> LoadWorlds(const Tunables& t);
  [[nodiscard]] std::optional<std::string> LoadSounds();
  void AddBuses();
  void AddStatus(const Tunables& t);
  void AddAudioManager();
  void AddRun(const Tunables& t);
  void AddSpawners(const Tunables& t);
  void AddWorld(const Tunables& t);
  [[nodiscard]] std::optional<std::string> AddPlayer(const Tunables& t);
  [[nodiscard]] std::optional<std::string> AddWeather(const Tunables& t);
  void AddCameraRig(const Tunables& t);
  void AddRadar(const Tunables& t);
  void ConnectCountdownBars();
  void AddInput(const Tunables& t);
  void AddSoakTools();
  // The menu screens' rules (--check-invariants), once the screens exist.
  void AddScreenRules();

  // The canvas, the shell and every screen; last in Assemble, in steps of its own.
  struct ScreenParts;
  [[nodiscard]] std::optional<std::string> AssembleScreens(const Tunables& t);
  void AddServices(const Tunables& t);
  // The remote configuration's manager and the services' readiness check, before any
  // screen reads ConfigStates.
  void AddRemoteConfig(const Tunables& t);
  engine::GameObject& AddCanvas(const Tunables& t);
  // A layout of data/ui under `parent`; null and `problem` set when it cannot be built.
  engine::GameObject* LoadUi(const char* file, engine::GameObject* parent, std::string& problem);
  [[nodiscard]] std::optional<std::string> AddHome(const Tunables& t, ScreenParts& parts);
  [[nodiscard]] std::optional<std::string> AddGameScreen(const Tunables& t, ScreenParts& parts);
  [[nodiscard]] std::optional<std::string> AddHud(const Tunables& t, ScreenParts& parts);
  [[nodiscard]] std::optional<std::string> AddGameOver(ScreenParts& parts);
  [[nodiscard]] std::optional<std::string> AddPlus(const Tunables& t, ScreenParts& parts);
  [[nodiscard]] std::optional<std::string> AddAbout(const Tunables& t, ScreenParts& parts);
  [[nodiscard]] std::optional<std::string> AddQuality(const Tunables& t, ScreenParts& parts);
  [[nodiscard]] std::optional<std::string> AddWorlds(const Tunables& t, ScreenParts& parts);
  // The leaderboards (LeaderboardsAssembly.cpp): the games service, the podium and their screens.
  void AddGamesService(const Tunables& t);
  void AddPodium(const Tunables& t);
  // Puts each screen's object in screens (by screen id).
  [[nodiscard]] std::optional<std::string> AddLeaderboardScreens(const Tunables& t,
                                                                 engine::GameObject* canvasObject,
                                                                 std::vector<engine::GameObject*>& screens);
  [[nodiscard]] std::optional<std::string> AddShell(const Tunables& t, ScreenParts& parts);
  // Every problem the reads of the editor-set values found, or nothing when all is well.
  [[nodiscard]] static std::optional<std::string> TunableProblems(const Tunables& tunables);

  // What the scene's components find as their screen capture: the runner's, once set.
  struct CaptureSlot final : engine::ScreenCapture {
    engine::ScreenCapture* inner = nullptr;
    [[nodiscard]] engine::Bitmap CaptureToImage() override;
    bool CaptureToFile(const std::filesystem::path& path) override;
  };

  GameSceneConfig config;
  CaptureSlot screenCapture;
  engine::Display display;
  std::unique_ptr<game::ShareSheet> shareSheet;  // the bar's and the dialog's way to share
  // Declared before the scene: components may use them until the scene is gone.
  engine::Input input;
  engine::Tweens tweens;
  engine::LocalClock localClock;  // local date and time, for the remote configuration's fetch times
  engine::UrlOpener urlOpener;    // links go to the browser in a window, only to the log headless
  std::unique_ptr<engine::Settings> settings;
  std::vector<std::function<void()>> feeders;
  std::function<void()> focusLossObserver;
  float lastFrameDt = 0;
  std::optional<WorldContent> content;
  std::optional<ClimateContent> climate;
  std::unique_ptr<game::EmbeddedAnalyticsClient> analytics;  // usage reports; Fire lets go of it first
  std::unique_ptr<GameServices> services;                    // after analytics and settings, which it uses
  engine::RenderSettings look;  // ambient light and fog, read by the renderer each frame
  // The clips first: the device points into them, and goes before them, after the scene.
  std::vector<engine::AudioClip> soundClips;
  std::unique_ptr<engine::AudioDevice> audioDevice;
  engine::Scene scene;
  engine::Physics physics{scene};
  game::PlayerSpawner* playerSpawner = nullptr;
  game::WorldGeneratorScript* generator = nullptr;
  engine::Camera* mainCamera = nullptr;
  engine::Camera* radarCamera = nullptr;
  engine::Image* radarImage = nullptr;
  engine::Canvas* canvas = nullptr;  // the one canvas, sized to the screen every frame
  game::GameScreenScript* gameScreen = nullptr;
  game::UIManager* uiManager = nullptr;
  game::WorldsScreenSript* worldsScreen = nullptr;
  game::DialogScreenSript* dialogScreen = nullptr;
  game::GooglePlayGamesServices* gamesService = nullptr;
  std::deque<engine::Material> podiumMaterials;  // stable addresses: the podium's blocks point here
  // Handed from one assembly step to the next.
  game::GameManager* gameManager = nullptr;
  game::EnemySpawner* enemySpawner = nullptr;
  game::StaticWorldGenerator* podiumGenerator = nullptr;                  // the camera rig frames its middle
  std::vector<const std::vector<engine::GameObject*>*> collectablePools;  // every kind's
  RunLifecycleChecker* lifecycle = nullptr;                               // with --check-invariants only
};

}  // namespace app
