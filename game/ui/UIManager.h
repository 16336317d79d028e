#pragma once
// The screen shell: owns which screen is shown. Every screen is a scene object that is
// active while shown; UIManager switches them on the UI-bus orders (ShowNewScreen,
// GoBack, GoToHome, StartNewGame, GameOverUI), keeps the stack of screen ids for going
// back, plays the red and green alert banners (one at a time; those that come meanwhile
// wait their turn in a short queue),
// slides the score and health bars in for the game screen and out for the others,
// tints the background for each world, offers a pending screenshot on its bar, and mirrors a few values into
// UiUpdatedStaticValues. One lives on the overlay's root for the app's lifetime.

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Routine.h"
#include "engine/tween/TweenSequence.h"

namespace engine {
class GameObject;
class Image;
class Label;
class RectTransform;
class Transform;
class Tweens;
}  // namespace engine

namespace game {

class EventManager;
class UIEventManager;
class ShowNewScreen;
class GoBack;
class GoToHome;
class StartNewGame;
class GameOverUI;
class UpdateBestScoreAndLevel;
class UpdatePlayLaterStatus;
class ShowGameMessage;
class ShowGameGreenMessage;
class PlatFormType;
class UpdateLevel;
class PostProcessingEffectChange;

class UIManager final : public engine::Component {
 public:
  // Editor-set: the screen objects indexed by screen id (Constants::ScreenIDs); a null
  // entry is a screen the scene lacks, and switching to it shows nothing.
  std::vector<engine::GameObject*> allScreens;
  // One tint per world, in the world manager's world order. The alpha is part of the
  // tint: the background lies over the world, which must stay visible through it.
  std::vector<engine::Color> backgroundColors;
  // Editor-set (data/ui/shell.toml).
  engine::Image* backgroundImage = nullptr;
  engine::RectTransform* btnAlert = nullptr;
  engine::RectTransform* btnGreenAlert = nullptr;
  engine::Label* txtAlertMessage = nullptr;
  engine::Label* txtGreenAlertMessage = nullptr;
  engine::RectTransform* scoreBar = nullptr;
  engine::RectTransform* healthBar = nullptr;
  engine::Image* imgScoreFill = nullptr;
  engine::Image* imgHealthFill = nullptr;
  // The screenshot bar: its panel, label and two buttons, grown from scale 0.
  engine::Transform* trnfScreenShotAvailContainer = nullptr;
  engine::Transform* txtScreenShotAvailability = nullptr;
  engine::Transform* btnSSShare = nullptr;
  engine::Transform* btnSSDelete = nullptr;
  // Anchored y of both bars when hidden (above the top edge) and shown; the bars are
  // anchored to the top of the canvas.
  int healthBarUpPositionY = 120;
  int healthBarDownPositionY = -70;

  // Last UpdatePlayLaterStatus: whether a saved game can be continued (the home
  // screen's continue button reads it).
  static inline bool isPlayLaterDataAvailable = false;

  // Finds the shell's objects under root by their field names; a missing one is logged
  // and what needs it is skipped. Binds the "QuitGame" button if the layout has one.
  void BindLayout(engine::GameObject& root);

  // Starts the stack at the home screen; registers the handlers on the first activation.
  void OnEnable() override;

  // The screen orders, as the buses deliver them (public so that tests and the
  // screens' own flows can call them directly).
  void ShowScreen(const ShowNewScreen& record);
  void GoToPreviousScreen(const GoBack& record);
  void GoHome(const GoToHome& record);
  void NewGame(const StartNewGame& record);
  void GameOver(const GameOverUI& record);
  // The red banner (2 s on screen between its grow and shrink) and the green one (5 s).
  // One banner shows at a time; a message that comes meanwhile waits its turn (see
  // kMostWaitingAlerts) and is then shown whole, with its own timing.
  void ShowAlerter(std::string_view message);
  void ShowGreenAlerter(std::string_view message);
  // Slides the score and health bars out (hide) or in; coming in, the fills play from
  // full score / empty health to empty score / the present health.
  void MoveScoreAndHealthBar(bool hide);
  // Asks the scene's runner to stop (Scene::RequestQuit): a ShowNewScreen to -1, or the
  // scene's quit button.
  void QuitGame();
  // Shows the screenshot bar (after a second) when a screenshot is pending and `hide`
  // is false; otherwise keeps it hidden.
  void showScreenShotAvailAnim(bool hide);
  // The bar's buttons: share the pending screenshot, or delete its file.
  void ShareSSClicked();
  void DeleteSSClicked();

  [[nodiscard]] const std::vector<int>& ScreenStack() const noexcept { return screenStack; }
  [[nodiscard]] int ActiveScreenID() const noexcept { return activeScreenID; }
  [[nodiscard]] bool IsAlertShowing() const noexcept { return isAlertShowing; }
  [[nodiscard]] std::size_t WaitingAlerts() const noexcept { return waitingAlerts.size(); }

  // How many messages may wait behind the banner on show. A burst longer than this loses
  // its successes (green) first, and only then its oldest failures: a failure is what
  // the player most needs to read.
  static constexpr std::size_t kMostWaitingAlerts = 4;

 private:
  void OnUpdateBestScoreAndLevel(const UpdateBestScoreAndLevel& record);
  void OnUpdatePlayLaterStatus(const UpdatePlayLaterStatus& record);
  void OnShowGameMessage(const ShowGameMessage& record);
  void OnShowGameGreenMessage(const ShowGameGreenMessage& record);
  void OnPlatFormType(const PlatFormType& record);
  void OnUpdateLevel(const UpdateLevel& record);
  void OnPostProcessingEffectChange(const PostProcessingEffectChange& record);

  void SetScreenActive(int screenID, bool active);
  // Makes this the active screen and shows it; false when its activation switched on
  // to another screen.
  bool ActivateScreen(int screenID);
  void FinishGoHome();
  engine::Routine GoHomeAfterDelay(float seconds);
  struct Alert {
    bool green = false;
    std::string message;
    friend bool operator==(const Alert&, const Alert&) = default;
  };
  void QueueAlert(Alert alert);
  void PlayAlert(const Alert& alert);
  void AlertEnded();

  UIEventManager* uiEventManager = nullptr;
  EventManager* eventManager = nullptr;
  engine::Tweens* tweens = nullptr;
  std::vector<int> screenStack;
  int activeScreenID = 0;
  bool isAlertShowing = false;
  Alert alertOnShow;
  std::deque<Alert> waitingAlerts;
  bool isAlreadyRegistered = false;
  engine::RoutineHandle pendingGoHome;
  engine::TweenSequence barsSequence;
  engine::TweenSequence screenShotBarSequence;
};

}  // namespace game
