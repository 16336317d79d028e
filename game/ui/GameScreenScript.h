#pragma once
// The in-play overlay (screen GAME): pause and resume by the time scale, the save-for-
// later button with its limited time of availability, home, the sound toggle, the
// screenshot button and the radar frame, whose width follows the grid. It grows its
// controls in each time it opens and again after every completed area, hides three
// buttons for two seconds after each enemy hit, and keeps a smoothed frame rate whose
// per-area samples the game over screen averages. The screen stack activates and
// deactivates its object; its handlers are registered on the first activation and stay.

#include <string>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Routine.h"
#include "game/ui/ScreenKeys.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Transform;
class Tweens;
}  // namespace engine

namespace game {

class EnemyHit;
class PlatFormType;
class UpdateLevel;

class EventManager;
class UIEventManager;

class GameScreenScript final : public engine::Component {
 public:
  // Escape: pause, or resume; no main button (Space steers: stop).
  static constexpr ScreenKeys kKeys{.back = {"BtnPauseClicked", "BtnResumeClicked"}};

  // Editor-set (data/ui/game.toml; numbers in data/tunables.toml [GameScreenScript]).
  int screenID = 1;                              // GAME; not read here
  std::string fullSoundSprite = "soundOn";       // the toggle while sound is on
  std::string effectOnlySprite = "soundOff";     // the toggle while muted
  std::string muteSprite = "soundOff";           // never shown on this screen
  engine::Image* imgMute = nullptr;              // the sound toggle
  engine::Image* imgRadarOutline = nullptr;      // frame round the radar picture
  engine::GameObject* imgRadarCamObj = nullptr;  // the radar picture
  engine::GameObject* btnPauseObj = nullptr;
  engine::GameObject* btnResumeObj = nullptr;
  engine::GameObject* btnHomeObj = nullptr;
  engine::GameObject* btnSaveObj = nullptr;
  engine::Transform* imgTopDown = nullptr;
  engine::Transform* imgTopDownBG = nullptr;
  engine::Transform* imgPause = nullptr;
  engine::Transform* imgSound = nullptr;
  engine::Transform* imgHome = nullptr;
  engine::Transform* btnSaveGame = nullptr;
  engine::Transform* btnScreenShot = nullptr;
  engine::Transform* objControlInfo = nullptr;  // shown during the first area only
  engine::GameObject* objPaused = nullptr;      // the dim and "Paused" over the world while paused
  engine::Transform* objScore = nullptr;
  engine::RectTransform* objHealth = nullptr;
  // Seconds the save button stays offered after the screen opens or the grid changes.
  int saveOptionAvailability = 12;

  // Finds every reference above under root by its name and binds the six buttons by
  // handler name; a missing object is logged once and what needs it is skipped.
  void BindLayout(engine::GameObject& root);

  void OnEnable() override;
  // Smooths the real frame time into the frame rate.
  void Update() override;
  // Hands a requested screenshot over to the capture.
  void LateUpdate() override;

  // Button handlers.
  void BtnPauseClicked();
  void BtnResumeClicked();
  void btnHomeClicked();
  void BtnSaveClicked();
  void BtnMuteClicked();
  void btnTakeScreenShotClicked();

  // Game-bus handlers.
  void OnPlatFormType(const PlatFormType& record);
  void OnUpdateLevel(const UpdateLevel& record);
  void OnEnemyHit(const EnemyHit& record);

  // The radar frame's size for the grid width being played.
  [[nodiscard]] engine::Vec2 GetSize() const noexcept;
  [[nodiscard]] int GridX() const noexcept { return gridX; }
  [[nodiscard]] int CurrentFPS() const noexcept { return currentFPS; }

 private:
  void LevelChanged();
  void SaveOptionVisibility(bool active);
  engine::Routine HideSaveGameOptionAfterXSec();
  engine::Routine ReEnableOptions();
  // Captures this frame once it is drawn, then says so and shows the button again.
  engine::Routine RecordFrame();
  void MuteSettings();
  void FitSoundToggleBacking();
  void StartAnimation(float delay);
  void StartAnimation2();
  void StoreMute(bool muted);

  UIEventManager* uiEventManager = nullptr;
  EventManager* eventManager = nullptr;
  engine::Tweens* tweens = nullptr;
  int gridX = 0;
  float muteIconAlpha = 1;  // the toggle's own, restored when it has a picture again
  float deltaTime = 0;      // smoothed real frame time, seconds
  int currentFPS = 0;
  bool isTakeScreenShot = false;
  bool isAlreadyRegistered = false;
};

}  // namespace game
