#pragma once
// The home screen: the first screen shown and where every return home leads, over the
// world of the next run. Starts or continues a run, opens the menu screens, toggles
// mute, quits on a second tap of the power button, and shows the best score against
// the leaderboard's top, the saved game, and (on the plus button) news or an update.
// Lives on the home screen object, which UIManager activates for every visit; each
// visit replays the entry animation and keeps the menu frozen for its first 2 s.

#include <string>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSequence.h"
#include "game/ui/ScreenKeys.h"

namespace engine {
class Camera;
class GameObject;
class Image;
class Label;
class RectTransform;
class Settings;
class Transform;
class Tweens;
}  // namespace engine

namespace game {

class UIEventManager;
class UpdateScoreAndLevelDataComingFromServer;

class HomeScreenScript final : public engine::Component {
 public:
  // Escape: the power button (twice quits); Enter, Space: start.
  static constexpr ScreenKeys kKeys{.back = {"BtnPowerClicked"}, .main = "BtnStartGameClicked"};

  // Editor-set (data/ui/home.toml).
  engine::Label* txtBest = nullptr;
  engine::Image* imgBestFill = nullptr;
  engine::RectTransform* objProgressAvail = nullptr;
  engine::Label* txtProgressContent = nullptr;
  engine::Image* imgMute = nullptr;
  engine::Transform* objScore = nullptr;
  engine::Transform* txtSubH1 = nullptr;
  engine::Transform* txtSubH2 = nullptr;
  engine::Transform* txtSubH3 = nullptr;
  engine::Transform* txtSubH4 = nullptr;
  engine::Transform* txtSubH5 = nullptr;
  engine::Transform* txtSubH6 = nullptr;
  engine::Transform* btnPower = nullptr;
  engine::Transform* btnSound = nullptr;
  engine::Transform* btnPlus = nullptr;
  engine::Image* imgBtnPlus = nullptr;
  // Pictures of the mute button (names in data/ui/pictures.toml).
  std::string fullSoundSprite = "soundOn";
  std::string effectOnlySprite = "soundOff";
  // Plus button: nothing new, news in a configuration not yet seen, an app update.
  engine::Color btnPlusColorNormal{0.063f, 0.141f, 0.227f, 0.7f};  // the dark glass of the other buttons
  engine::Color btnPlusColorWhileNewConfig{1.0f, 0.72f, 0.01f, 0.95f};
  engine::Color btnPlusColorWhileUpdate{0.9f, 0.22f, 0.27f, 0.95f};
  // The scene's main camera; looked up by name ("Main Camera") when not set.
  engine::Camera* mainCamera = nullptr;
  int screenID = 0;  // Constants::ScreenIDs::HOME

  // Finds the objects named like the fields under root and binds the nine buttons by
  // handler name; a missing one is logged and what needs it is skipped.
  void BindLayout(engine::GameObject& root);

  // Every visit: resets the best-score panel, zooms the camera out, plays the entry
  // animation, freezes the menu for 2 s and sets the plus button.
  void OnEnable() override;
  // First frame only: the stored mute choice, GameOpened, the new-version reminder.
  void Start() override;
  // Hides the saved-game panel.
  void OnDisable() override;

  // Buttons. The first six ignore taps while the menu is frozen.
  void BtnStartGameClicked();
  void BtnLoadGameClicked();
  void BtnWorldsClicked();
  void BtnAchievementsClicked();
  void BtnQualityClicked();
  void BtnAboutClicked();
  void BtnPlusClicked();
  // First tap arms it for 3 s (the hint follows after 1 s); a second tap quits.
  void BtnPowerClicked();
  void BtnMuteClicked();

  // Counts the best score up and fills it against the leaderboard's top score.
  void ShowBestScoreAnim();
  void ShowBestScoreAnim(const UpdateScoreAndLevelDataComingFromServer& record);

  [[nodiscard]] bool IsFreezeUI() const noexcept { return isFreezeUI; }
  [[nodiscard]] bool IsExitCommand() const noexcept { return isExitCommand; }
  [[nodiscard]] const std::string& LastSeenConfigVersion() const noexcept { return lastSeenConfigVersion; }

 private:
  void ShowScreen(int newScreenID);
  void StartRun(bool isLoadGame);
  void ShowAlert(std::string message);
  void ChangeCameraFoV(float fieldOfView);
  void EntryAnimation();
  void MuteSettings();
  void SetMutePicture();
  void PlusSignChanges();
  void ShowProgressIfAvailable();
  void StoreMute(int value);
  engine::Routine TitleRoutine();
  engine::Routine ExitHintRoutine();
  engine::Routine ExitDisarmRoutine();
  engine::Routine NewVersionReminder();

  UIEventManager* uiEventManager = nullptr;
  engine::Tweens* tweens = nullptr;
  engine::Settings* settings = nullptr;
  std::string lastSeenConfigVersion;
  bool isUpdateMessageShown = false;
  bool isFreezeUI = false;
  bool isExitCommand = false;
  bool isAlreadyRegistered = false;
  int countedBest = 0;  // the number the best-score count-up shows now
  engine::RoutineHandle exitHint;
  engine::Tween cameraTween;
  engine::TweenSequence bestScoreSequence;
};

}  // namespace game
