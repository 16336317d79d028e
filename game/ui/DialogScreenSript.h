#pragma once
// The modal dialog screen (screen DIALOG), in one of two states chosen by the DialogData
// it opens with: loading, which covers the wait for the games service (sign-in, upload,
// the top players) and moves on to the right screen when the answer comes; and
// screenshot, which previews a fresh capture and offers to share or delete it.
//
// Its handlers register on the first activation and stay for the program's life, also
// while the screen is hidden, so the state of the last opening (typeOfAction) outlives
// the dialog. A loading dialog that hears nothing for loadingWayOutSeconds moves on by
// itself (to the Leaderboard screen, or back to Achievements for an upload), so the
// player is never stuck on a screen without buttons.
//
// Each opening of the loading state waits for one answer: the sign-in and then the top
// players, or an upload. Only that answer, while the dialog shows, moves the screens on;
// an answer that comes after the dialog has gone (its way out, or another opening for
// something else) changes no screen and says nothing (the upload's record is still
// kept, through LeaderboardUploadResult).

#include <memory>
#include <string>

#include "engine/runtime/Bitmap.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Routine.h"
#include "engine/tween/Tween.h"
#include "game/ui/ScreenKeys.h"

namespace engine {
class GameObject;
class Image;
class RenderTexture;
class Label;
}  // namespace engine

namespace game {

class LeaderboardDataLoded;
class LeaderboardUploadSuccess;
class PrepareDialogScreen;
class ScoreUploadClicked;
class TopScoresUnavailable;
class UIEventManager;
class UserAuthenticated;

class DialogScreenSript final : public engine::Component {
 public:
  // Escape: back (only while the back button shows); Enter, Space: yes.
  static constexpr ScreenKeys kKeys{.back = {"BtnBackClicked"}, .main = "BtnYesClicked"};

  // Editor-set (data/ui/dialog.toml, data/tunables.toml).
  int screenID = 7;  // DIALOG
  engine::Label* txtTitle = nullptr;
  engine::Label* txtDescription = nullptr;
  engine::Image* imgLoading = nullptr;
  engine::Image* imgLoadingInner = nullptr;
  engine::GameObject* btnYes = nullptr;
  engine::GameObject* btnNo = nullptr;
  engine::GameObject* btnBack = nullptr;
  engine::Image* rImgScreenshot = nullptr;
  engine::Image* imgOutline = nullptr;
  // Where the preview's picture is uploaded to be drawn: given by a runner that draws
  // (it needs the GL context); null (headless): the picture is only kept. Not owned.
  engine::RenderTexture* previewTexture = nullptr;
  float loadingWayOutSeconds = 10;  // a loading dialog with no answer moves on after this

  // Finds the parts above under root by name and binds the three buttons.
  void BindLayout(engine::GameObject& root);

  void OnEnable() override;
  void OnDisable() override;

  // Handlers.
  void SetDescription(const PrepareDialogScreen& record);
  void LeaderboardUploadStatus(const LeaderboardUploadSuccess& record);
  void GotoLeaderboardScreen(const UserAuthenticated& record);
  void LeaderBoardDataAvailable(const LeaderboardDataLoded& record);
  void UploadStarted(const ScoreUploadClicked& record);
  void NoTopScores(const TopScoresUnavailable& record);

  // Buttons.
  void BtnYesClicked();
  void BtnNoClicked();
  void BtnBackClicked();

  [[nodiscard]] int TypeOfAction() const noexcept { return typeOfAction; }

 private:
  engine::Routine LoadingAnimation();
  engine::Routine LoadingWayOut();
  void MoveOn(int toScreen);
  // Shapes the preview's frame to the capture: the largest frame of its proportions that
  // fits in the layout's frame, so a landscape window's capture is not squeezed.
  void FitPreviewFrame();
  void DeleteScreenshot(std::string_view analyticsKey);
  [[nodiscard]] std::string AnalyticsValue() const;
  // Whether an answer may still move the screens on: only while the dialog shows, so a
  // late answer never pulls the player out of whatever they went on to.
  [[nodiscard]] bool Showing() const;
  // Whether the dialog shows and waits for the top players (or the sign-in before them).
  [[nodiscard]] bool AwaitingLeaderboard() const;
  // The top players (or word that none will come) for the dialog that waits for them:
  // it moves on to the Leaderboard screen.
  void LeaderboardAnswered();
  // The upload's message for the player.
  [[nodiscard]] static const char* UploadMessage(const LeaderboardUploadSuccess& record);

  UIEventManager* uiEventManager = nullptr;
  bool isFromGameOver = false;
  int typeOfAction = 1;  // LEADERBOARD_LOADING
  bool isAlreadyRegistered = false;
  // What this opening of the loading state waits for.
  enum class Awaiting { Nothing, SignIn, TopScores, Upload };
  Awaiting awaiting = Awaiting::Nothing;
  std::shared_ptr<const engine::Bitmap> preview;
  engine::Vec2 previewFrameBox;  // the frame's size in the layout: the most a preview takes
  engine::RoutineHandle loadingAnimation;
  engine::RoutineHandle wayOut;
  engine::Tween ringFill;
};

}  // namespace game
