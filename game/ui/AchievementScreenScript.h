#pragma once
// The Achievements screen (screen ACHIEVEMENTS): the local best score, best area and
// leaderboard rank as counters with fill bars against the world record, "new" badges
// for values not yet uploaded, the world record itself, and four ways on: upload,
// the leaderboard (both through the Dialog screen's loading state), a screenshot and
// home. Reached from home and from game over; each activation replays the entry, and
// the buttons answer only once it has finished.
//
// Its three handlers register on the first activation and stay while it is hidden: the
// upload's result arrives while the Dialog screen is in front.

#include <cstdint>
#include <string>

#include "engine/runtime/Component.h"
#include "engine/runtime/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSequence.h"
#include "game/ui/ScreenKeys.h"

namespace engine {
class Camera;
class GameObject;
class Image;
class Label;
class Transform;
class Tweens;
}  // namespace engine

namespace game {

class LeaderboardDataLoded;
class LeaderboardUploadResult;
class UIEventManager;
class UpdateRank;

class AchievementScreenScript final : public engine::Component {
 public:
  // Escape: back home.
  static constexpr ScreenKeys kKeys{.back = {"BtnBackClicked"}};

  // Editor-set (data/ui/achievements.toml); the camera and renderer by assembly.
  int screenID = 3;  // ACHIEVEMENTS
  engine::Label* scoreText = nullptr;
  engine::Label* levelText = nullptr;
  engine::Label* rankText = nullptr;
  engine::Image* imgScoreFill = nullptr;
  engine::Image* imgLevelFill = nullptr;
  engine::Image* imgRankFill = nullptr;
  engine::Transform* btnNewScoreObj = nullptr;
  engine::Transform* btnNewAreaObj = nullptr;
  engine::Label* txtCurrentWorldRecord = nullptr;
  engine::Transform* txtHeading = nullptr;
  engine::Transform* objBest = nullptr;
  engine::Transform* objMaxLevel = nullptr;
  engine::Transform* objRank = nullptr;
  engine::Transform* btnHome = nullptr;
  engine::Transform* btnUpload = nullptr;
  engine::Transform* BtnLeaderBoard = nullptr;
  engine::Transform* txtWorldRecord = nullptr;
  engine::Transform* btnShare = nullptr;
  bool eraseLBData = false;  // set: the leaderboard file is deleted at the next activation
  engine::Camera* mainCamera = nullptr;

  void BindLayout(engine::GameObject& root);

  void OnEnable() override;
  void OnDisable() override;
  // Hands a requested screenshot over to the capture.
  void LateUpdate() override;

  // Handlers.
  void LeaderBoardResult(const LeaderboardUploadResult& record);
  void UpdateWorldRecord(const LeaderboardDataLoded& record);
  void RankAnimation(const UpdateRank& record);

  // Buttons.
  void BtnUploadClicked();
  void BtnLeaderBoardClicked();
  void BtnShareClicked();
  void BtnBackClicked();

  // Counter setters the count-up tweens drive.
  void SetScoreText(int value);
  void SetLevelText(int value);
  void SetRankText(int value);

  // What the bars fill to: value / record (0 when either is 0), and (101 - rank) / 100
  // for ranks 1..100, else 0.
  [[nodiscard]] static float Ratio(std::int64_t value, std::int64_t record) noexcept;
  [[nodiscard]] static float RankFill(int rank) noexcept;
  // The world-record text for the shared leaderboard values.
  [[nodiscard]] static std::string WorldRecordText();

  [[nodiscard]] bool IsAnimationCompleted() const noexcept { return isAnimationCompleted; }

 private:
  void EntryAnimation();
  void NewValueBadges();
  void ShowWorldRecord();
  void OpenLoadingDialog();
  // At the end of the frame: the capture into a file named by the screen's prefix and the
  // time, ScreenShotCaptured, then the Dialog screen with the picture. Without the scene's
  // screen capture a press only brings the share button back.
  engine::Routine RecordFrame();

  UIEventManager* uiEventManager = nullptr;
  engine::Tweens* tweens = nullptr;
  engine::TweenSequence entry;
  engine::TweenSequence rankSequence;
  engine::TweenSequence badges;
  engine::Tween worldRecordTween;
  engine::Tween cameraTween;
  int uploadedScore = 0;
  int uploadedMaxArea = 0;
  bool isNewScoreFound = false;
  bool isNewMaxLevelFound = false;
  bool isTakeScreenShot = false;
  bool isAnimationCompleted = false;
  bool isAlreadyRegistered = false;
};

}  // namespace game
