#pragma once
// The game over screen (screen GAMEOVER): the result of the run that just ended
// (score, area reached, enemy hits taken, best score), each counted up from 0, with
// badges for a new best score and a new best area, and the ways on: a new run, home,
// achievements and sharing. Opening it also reports the run's average frame rate.
// The screen stack activates it once the run's end is recorded in
// UiUpdatedStaticValues; each activation replays the whole entry from scale 0.

#include <string>

#include "engine/runtime/Component.h"
#include "engine/runtime/Routine.h"
#include "engine/tween/TweenSequence.h"
#include "game/ui/ScreenKeys.h"

namespace engine {
class GameObject;
class Label;
class Transform;
class Tweens;
}  // namespace engine

namespace game {

class UIEventManager;

class GameOverScreenSript final : public engine::Component {
 public:
  // Escape: home; Enter, Space: a new game.
  static constexpr ScreenKeys kKeys{.back = {"btnHomeClicked"}, .main = "btnNewGameClicked"};

  // Editor-set (data/ui/gameover.toml).
  engine::Label* scoreText = nullptr;
  engine::Label* areaText = nullptr;
  engine::Label* bestScoreText = nullptr;
  engine::Label* rankText = nullptr;  // shows the enemy hits taken
  int screenID = 8;                   // GAMEOVER; sent as comingFrom
  engine::Transform* txtHeading = nullptr;
  // Captions and value labels of the four rows, in pairs: 1-2 score, 3-6 area and
  // hits, 7-8 best.
  engine::Transform* txtSubH1 = nullptr;
  engine::Transform* txtSubH2 = nullptr;
  engine::Transform* txtSubH3 = nullptr;
  engine::Transform* txtSubH4 = nullptr;
  engine::Transform* txtSubH5 = nullptr;
  engine::Transform* txtSubH6 = nullptr;
  engine::Transform* txtSubH7 = nullptr;
  engine::Transform* txtSubH8 = nullptr;
  engine::Transform* btn1 = nullptr;  // new game
  engine::Transform* btn2 = nullptr;  // achievements
  engine::Transform* btnHome = nullptr;
  engine::Transform* btnNewBest = nullptr;
  engine::Transform* btnNewBestArea = nullptr;
  engine::Transform* btnShare = nullptr;

  // Finds every reference above under root by its name and binds the four buttons by
  // handler name; a missing object is logged once and what needs it is skipped.
  void BindLayout(engine::GameObject& root);

  // Shows or hides the share button, then plays the entry.
  void OnEnable() override;
  // The achievements button only when the leaderboard is on (once per component life).
  void Start() override;
  // Hands a requested screenshot over to the capture.
  void LateUpdate() override;
  // Tells the camera holder to turn back; an unfinished entry stops here, so a badge
  // not yet fully shown keeps its new-best flag.
  void OnDisable() override;

  // Button handlers.
  void btnNewGameClicked();
  void btnHomeClicked();
  void BtnAchievementsClicked();
  void BtnShareClicked();

  // Each writes its number in decimal into its label; the counting tweens drive them.
  void SetScoreText(int value);
  void SetAreaText(int value);
  void SetTotalAttempts(int value);
  void SetBestScoreText(int value);

  // score / 100 rounded to a whole number, halves to the even neighbour, times 100.
  [[nodiscard]] static int RoundToHundredsHalfEven(int score) noexcept;

 private:
  void StartAnimation();
  // Captures this frame once it is drawn, then opens the dialog with its preview.
  engine::Routine RecordFrame();

  UIEventManager* uiEventManager = nullptr;
  engine::Tweens* tweens = nullptr;
  engine::TweenSequence entry;
  bool isTakeScreenShot = false;
};

}  // namespace game
