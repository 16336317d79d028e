#pragma once
// The Leaderboard screen (screen LEADERBOARD): the downloaded top players, ten rows a
// page, in columns of rank, name and score (a name too long for its column ends in "…";
// the player's own row is lit), with a page counter, with the podium raised behind it
// naming the page's players. Vertical swipes and the arrow keys turn the pages, each
// request locking the paging for 1.5 s; every turn after the first shakes the camera.
// Opened by the Dialog screen once the top players are loaded; its home button goes
// back to Achievements. A list (or its names) that arrives while the screen shows
// refreshes the page on show in place: the player stays on their page.

#include <array>
#include <string>
#include <vector>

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
class Input;
class Label;
class RectTransform;
class Settings;
class Transform;
class Tweens;
}  // namespace engine

namespace game {

class LeaderboardDataLoded;
class UIEventManager;
struct MyLeaderBoardData;

class LeaderboardScreenScript final : public engine::Component {
 public:
  // Escape: back (the arrow keys turn the pages).
  static constexpr ScreenKeys kKeys{.back = {"BtnBackClicked"}};

  static constexpr int kPageSize = 10;

  // Editor-set (data/ui/leaderboard.toml, data/tunables.toml); the camera by assembly.
  int screenID = 6;  // LEADERBOARD
  engine::Label* txtUserScores = nullptr;
  engine::GameObject* txtNoDataFound = nullptr;
  engine::Label* txtCount = nullptr;
  engine::Transform* txtHeading = nullptr;
  engine::Transform* txtSubH1 = nullptr;
  engine::Transform* txtSubH2 = nullptr;
  engine::Transform* txtSubH3 = nullptr;
  engine::Transform* btnHome = nullptr;
  engine::Image* imgDiv1 = nullptr;
  engine::Image* imgDiv2 = nullptr;
  engine::Image* imgDiv3 = nullptr;
  engine::Image* imgDiv4 = nullptr;
  engine::RectTransform* txtContent = nullptr;
  // The drawn table: the panel behind it and each row's band, rank, name and score.
  engine::RectTransform* panel = nullptr;
  std::array<engine::Image*, kPageSize> rows{};
  std::array<engine::Label*, kPageSize> rowRanks{};
  std::array<engine::Label*, kPageSize> rowNames{};
  std::array<engine::Label*, kPageSize> rowScores{};
  bool detectSwipeOnlyAfterRelease = true;
  float minDistanceForSwipe = 0;  // screen pixels
  // The table's height once grown on the reference canvas (1920 high; canvas units);
  // a taller canvas grows it in proportion, so a row keeps its share of the screen.
  float contentHeight = 400;
  engine::Camera* mainCamera = nullptr;

  void BindLayout(engine::GameObject& root);

  void OnEnable() override;
  void OnDisable() override;
  // Paging by keys and swipes.
  void Update() override;

  void BtnBackClicked();
  // On LeaderboardDataLoded, while the screen shows.
  void ListArrived(const LeaderboardDataLoded& record);
  // A paging request in a touch direction (UP, DOWN, LEFT, RIGHT).
  void ShowMore(int direction);

  // One row of the table: rank (1 = first), the name column and the score.
  [[nodiscard]] static std::string TableLine(int rank, const MyLeaderBoardData& row);
  // "< <b>F - L</b> of <b>N</b> >".
  [[nodiscard]] static std::string PageCounter(int first, int last, int count);
  // The table's height once grown on a canvas this many units high.
  [[nodiscard]] float GrownContentHeight(float canvasHeight) const noexcept;

  [[nodiscard]] int CurrentPage() const noexcept { return currentArrayIndex; }
  [[nodiscard]] bool IsCameraAnimationPlaying() const noexcept { return isCameraAnimationPlaying; }

 private:
  void StringAppendLogic(bool isForward);
  // The list, or what to say without one (activation, and a list arriving on an empty screen).
  void ShowList();
  // Fills the table, the counter and the podium for currentArrayIndex.
  void ShowPage(bool grow);
  void ShakeCamera();
  void EntryAnimation();
  void GrowContent();
  // The drawn rows of list rows first .. last - 1, and the panel's and letters' size.
  void FillRows(int first, int last);
  void FitTable();
  // The table's height once grown on the canvas FitTable last fitted it to.
  [[nodiscard]] float FittedContentHeight() const noexcept { return GrownContentHeight(fittedCanvasHeight); }
  void DetectSwipe();
  engine::Routine HintRoutine();
  engine::Routine UnlockPaging();

  UIEventManager* uiEventManager = nullptr;
  engine::Tweens* tweens = nullptr;
  engine::Input* input = nullptr;
  engine::Settings* settings = nullptr;
  engine::TweenSequence entry;
  engine::Tween contentTween;
  engine::Tween shake;
  engine::Vec2 fingerUpPosition;
  engine::Vec2 fingerDownPosition;
  bool isCameraAnimationPlaying = false;
  int currentArrayIndex = 0;
  int controlInstructionShowAt = 0;
  std::vector<std::string> pageNames;  // the podium's names for the page on show
  bool isAlreadyRegistered = false;
  // The layout's panel height and row letter sizes, which FitTable scales.
  float layoutPanelHeight = 0;
  float fittedCanvasHeight = 0;  // the canvas height FitTable last fitted the table to
  bool resizePending = false;    // the table waits to take a new height
  std::array<float, 3> layoutFontSizes{34, 34, 34};
  bool canSwipe = true;
  engine::RoutineHandle unlock;
};

}  // namespace game
