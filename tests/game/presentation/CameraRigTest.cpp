#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsCollectables.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsPodium.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/WorldData.h"
#include "game/presentation/CameraHolderScript.h"
#include "game/presentation/PlayerFollower.h"

namespace {

constexpr engine::Vec3 kHome{-2, 10, -8};

// Holder -> rig (PlayerFollower, camera) with a followed animal, both buses and tweens.
class RigScene {
 public:
  RigScene() {
    scene.Attach(tweens);
    bus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
    ui = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    placeholder = &scene.CreateObject("Placeholder");
    animal = &scene.CreateObject("Animal");
    holderObject = &scene.CreateObject("CameraHolder", nullptr, false);
    holder = &holderObject->AddComponent<game::CameraHolderScript>();
    rigObject = &scene.CreateObject("Rig", holderObject, false);
    rigObject->GetTransform().SetPosition(kHome);
    camera = &rigObject->AddComponent<engine::Camera>();
    follower = &rigObject->AddComponent<game::PlayerFollower>();
    follower->dummyPlayerPlaceHolder = placeholder;
    follower->cameraOriginalPosition = kHome;
    follower->moveCameraDelayAfterLevelComplete = 1;
    follower->mainCamera = camera;
    follower->normalFoV = 85;
    follower->elevatedFoV = 90;
    camera->fieldOfView = 85;
    holder->ChildCam = &rigObject->GetTransform();
    holder->childCamPosition = kHome;
    holder->staticWorldOriginZ = 30;
    holder->staticWorldCameraUpY = 4;
    holder->staticWorldCameraNormalY = 0;
    rigObject->SetActive(true);
    holderObject->SetActive(true);
    bus->RegisterListener<game::NewAreaReached>(
        this, nullptr, [this](const game::NewAreaReached&) { newAreaAt = scene.GetTime().Now(); });
  }

  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) scene.RunFrame(0.02f);
  }
  [[nodiscard]] engine::Vec3 Rig() const { return rigObject->GetTransform().Position(); }
  void Follow(float x) {
    animal->GetTransform().SetPosition({x, 1, 4});
    bus->FireEvent(game::PlayerSpawned{.player = animal});
  }

  engine::Scene scene{3};
  engine::Tweens tweens;
  game::EventManager* bus = nullptr;
  game::UIEventManager* ui = nullptr;
  engine::GameObject* placeholder = nullptr;
  engine::GameObject* animal = nullptr;
  engine::GameObject* holderObject = nullptr;
  engine::GameObject* rigObject = nullptr;
  engine::Camera* camera = nullptr;
  game::PlayerFollower* follower = nullptr;
  game::CameraHolderScript* holder = nullptr;
  double newAreaAt = -1;
};

TEST(PlayerFollower, FramingBandsAreStrict) {
  game::PlayerFollower follower;
  follower.cameraOriginalPosition = kHome;
  struct Case {
    double x;
    float rigX;
    engine::Ease ease;
  };
  const Case cases[] = {{13.41, 5, engine::Ease::Linear},     {13.4, 3.5f, engine::Ease::Linear},
                        {10.4, 1.6f, engine::Ease::Linear},   {7.8, -0.6f, engine::Ease::Default},
                        {6.7, kHome.x, engine::Ease::Linear}, {-3, kHome.x, engine::Ease::Linear}};
  for (const Case& c : cases) {
    const auto band = follower.FramingFor(c.x);
    EXPECT_FLOAT_EQ(band.rigX, c.rigX) << "player x " << c.x;
    EXPECT_EQ(band.ease, c.ease) << "player x " << c.x;
  }
  // A world with blocks twice as large stretches thresholds and targets alike.
  follower.bandScale = 2;
  EXPECT_FLOAT_EQ(follower.FramingFor(26.8).rigX, 7);
  EXPECT_FLOAT_EQ(follower.FramingFor(26.81).rigX, 10);
}

TEST(PlayerFollower, PansOnlyAlongXAfterTheAnimal) {
  RigScene rig;
  rig.Follow(12);  // band of 3.5
  rig.Run(2.1f);
  EXPECT_NEAR(rig.Rig().x, 3.5f, 0.05f);
  EXPECT_FLOAT_EQ(rig.Rig().y, kHome.y);
  EXPECT_FLOAT_EQ(rig.Rig().z, kHome.z);
  rig.Run(2.0f);  // the repeated pan in the same band holds it there
  EXPECT_NEAR(rig.Rig().x, 3.5f, 0.05f);
}

TEST(PlayerFollower, AreaChangeSweepsRightThenReentersFromTheLeft) {
  RigScene rig;
  rig.Follow(12);
  rig.Run(0.5f);  // a framing pan is under way when the area is completed
  rig.bus->FireEvent(game::TargetScoreIsAchieved{});
  EXPECT_TRUE(rig.follower->isLevelBeaten);
  EXPECT_EQ(rig.follower->player, rig.placeholder);
  rig.Run(1.1f);
  EXPECT_NEAR(rig.newAreaAt, 1.5, 0.05) << "fired when the sweep starts, after the delay";
  rig.Run(2.0f);  // 2 s to the right far end, then placed at the left far end
  EXPECT_LT(rig.Rig().x, -20);
  EXPECT_FLOAT_EQ(rig.Rig().y, kHome.y);
  rig.Follow(12);                        // the next animal, heard during the sweep
  rig.bus->FireEvent(game::EnemyHit{});  // shakes even now
  rig.Run(2.1f);
  EXPECT_FALSE(rig.follower->isLevelBeaten);
  EXPECT_NEAR(rig.Rig().x, kHome.x + 1, 0.6f) << "re-entered next to the home x (shake aside)";
  rig.Run(2.5f);
  EXPECT_NEAR(rig.Rig().x, 3.5f, 0.05f) << "framing resumed with the new animal";
}

TEST(PlayerFollower, TheWayBackInEndsAtTheStopOfTheWorldRebuiltMeanwhile) {
  RigScene rig;
  rig.camera->SetPixelSize(1920, 1080);
  rig.follower->blockSize = 2;
  game::WorldData world;
  const auto build = [&](int width) {
    rig.bus->FireEvent(game::PlatFormType{.WorldData = &world, .platFormTypeGridX = width});
  };
  build(20);
  const float wideStop = rig.follower->FramingFor(0).rigX;
  build(6);
  const float narrowStop = rig.follower->FramingFor(0).rigX;
  ASSERT_GT(std::abs(wideStop - narrowStop), 1) << "a grid that fits is centred, a wide one is not";

  rig.bus->FireEvent(game::TargetScoreIsAchieved{});
  rig.Run(3.1f);  // the delay, the way out, and a moment of the way back
  EXPECT_TRUE(rig.follower->isLevelBeaten);
  EXPECT_LT(rig.Rig().x, narrowStop - 10) << "coming back from the left";
  build(20);  // the next area's world, wider
  rig.Run(2.0f);
  EXPECT_FALSE(rig.follower->isLevelBeaten) << "the way back keeps its time";
  EXPECT_NEAR(rig.Rig().x, wideStop, 0.05f);
}

// Behind the about and leaderboard screens the rig frames the podium, whatever stop the
// world behind home had, and goes back to that stop when the podium goes.
TEST(PlayerFollower, FramesThePodiumWhileItShowsAndTheHomeWorldAfter) {
  RigScene rig;
  rig.follower->podiumCenterX = 40;
  rig.Run(3);
  const float homeStop = rig.Rig().x;
  rig.ui->FireEvent(
      game::BuildStaticWorld{.screenId = game::Constants::ScreenIDs::LEADERBOARD, .isBuild = true});
  rig.Run(5);
  EXPECT_NEAR(rig.Rig().x, 40, 1e-3f);
  rig.ui->FireEvent(
      game::BuildStaticWorld{.screenId = game::Constants::ScreenIDs::LEADERBOARD, .isBuild = false});
  rig.Run(5);
  EXPECT_NEAR(rig.Rig().x, homeStop, 1e-3f);
}

TEST(PlayerFollower, PickUpZoomsOutAndBackAndShakeEndsWhereItStarted) {
  RigScene rig;
  rig.bus->FireEvent(game::Collectable3Collected{});
  rig.Run(0.22f);
  EXPECT_NEAR(rig.camera->fieldOfView, 90, 0.3f);
  rig.Run(0.22f);
  EXPECT_NEAR(rig.camera->fieldOfView, 85, 0.3f);

  rig.follower->MovePlayer = false;  // keep framing out of the way
  const engine::Vec3 before = rig.Rig();
  rig.bus->FireEvent(game::EnemyHit{});
  rig.Run(0.2f);
  EXPECT_GT((rig.Rig() - before).Length(), 0.01f);
  rig.Run(0.4f);
  EXPECT_NEAR((rig.Rig() - before).Length(), 0, 1e-4f);
}

TEST(PlayerFollower, TheShakeDrawsOnlyFromTheEffectsStream) {
  RigScene rig;
  const engine::Random effectsBefore = rig.scene.GetEffectsRandom();
  rig.bus->FireEvent(game::EnemyHit{});
  rig.Run(0.6f);
  EXPECT_TRUE(rig.scene.GetRandom() == engine::Random{3}) << "the game's stream is untouched";
  EXPECT_FALSE(rig.scene.GetEffectsRandom() == effectsBefore) << "the shake drew";
}

TEST(CameraHolderScript, GameOverViewTurnsAwayAndBack) {
  RigScene rig;
  rig.follower->MovePlayer = false;
  rig.holderObject->SetActive(false);
  rig.ui->FireEvent(game::GameOverUI{});  // holder inactive: nothing
  rig.holderObject->SetActive(true);
  rig.Run(2.1f);
  EXPECT_FLOAT_EQ(rig.holderObject->GetTransform().Position().y, 0);

  rig.ui->FireEvent(game::GameOverUI{});
  rig.Run(2.1f);
  const engine::Transform& holder = rig.holderObject->GetTransform();
  EXPECT_NEAR((holder.Position() - engine::Vec3{0, 5, -2}).Length(), 0, 1e-3f);
  const engine::Vec3 angles = holder.EulerAngles();
  EXPECT_NEAR(angles.x, 15, 0.05f);
  EXPECT_NEAR(std::remainder(angles.y, 360.0f), -15, 0.05f);

  rig.rigObject->GetTransform().SetPosition({9, 9, 9});
  rig.ui->FireEvent(game::GameOverUIClosed{});
  rig.Run(0.75f);
  EXPECT_NEAR(holder.Position().Length(), 0, 1e-3f);
  rig.Run(0.65f);
  EXPECT_NEAR((rig.Rig() - kHome).Length(), 0, 1e-3f) << "the camera back in place after the level move";
}

TEST(PlayerFollower, HitsInQuickSuccessionShakeBackToWhereTheFirstStarted) {
  RigScene rig;
  rig.follower->MovePlayer = false;
  const engine::Vec3 before = rig.Rig();
  rig.bus->FireEvent(game::EnemyHit{});
  rig.Run(0.1f);
  rig.bus->FireEvent(game::EnemyHit{});  // mid-shake: the second must not start from a shaken rig
  rig.Run(0.6f);
  EXPECT_NEAR((rig.Rig() - before).Length(), 0, 1e-4f);
}

TEST(CameraHolderScript, TheRigKeepsItsPlaceOnTheHolderThroughTheGameOverView) {
  // A run ends mid-pan with the last hit still shaking: the rig neither pans nor stays
  // put in the world while the holder turns and lifts, so it is at its home height and
  // depth when the holder is level again.
  RigScene rig;
  rig.Follow(20);  // the far band: a long pan to the right
  rig.Run(0.3f);
  ASSERT_FALSE(rig.follower->MovePlayer) << "a pan runs";
  const float panX = rig.rigObject->GetTransform().LocalPosition().x;
  rig.animal->SetActive(false);
  rig.bus->FireEvent(game::EnemyHit{});
  rig.ui->FireEvent(game::GameOverUI{});
  rig.Run(2.1f);
  const engine::Vec3 onHolder = rig.rigObject->GetTransform().LocalPosition();
  EXPECT_NEAR(onHolder.x, panX, 0.1f) << "no pan in the game-over view";
  EXPECT_NEAR(onHolder.y, kHome.y, 0.05f);
  EXPECT_NEAR(onHolder.z, kHome.z, 0.05f);
  rig.ui->FireEvent(game::GameOverUIClosed{});
  rig.Run(1.4f);
  EXPECT_NEAR(rig.Rig().y, kHome.y, 1e-3f);
  EXPECT_NEAR(rig.Rig().z, kHome.z, 1e-3f);
}

TEST(CameraHolderScript, PodiumMovesOnlyLiftForTheAboutScreen) {
  using S = game::Constants::ScreenIDs;
  for (const int screen : {S::LEADERBOARD, S::ABOUT}) {
    RigScene rig;
    rig.follower->MovePlayer = false;
    rig.ui->FireEvent(game::BuildStaticWorld{.screenId = screen, .isBuild = true});
    rig.Run(1.1f);
    EXPECT_FLOAT_EQ(rig.holderObject->GetTransform().Position().z, 0) << "waits 1.2 s";
    rig.Run(2.2f);
    const engine::Vec3 at = rig.holderObject->GetTransform().Position();
    EXPECT_NEAR(at.z, 30, 1e-3f);
    EXPECT_NEAR(at.y, screen == S::ABOUT ? 4 : 0, 1e-3f) << "screen " << screen;
  }
}

// The podium's columns keep the width they have on a screen 0.62 as wide as high: on a
// narrower one the vertical view widens just enough; on a wider one it stays.
TEST(CameraHolderScript, ThePodiumViewWidensOnlyOnScreensNarrowerThanItsWidest) {
  struct Case {
    float aspect;
    float fieldOfView;
  };
  for (const Case c : {Case{0.8f, 85}, Case{0.62f, 85}, Case{0, 85}, Case{0.5625f, 90.57f},
                       Case{1080.0f / 2340.0f, 101.82f}}) {
    const float fov = game::CameraHolderScript::PodiumFieldOfView(85, c.aspect, 0.62f);
    EXPECT_NEAR(fov, c.fieldOfView, 0.01f) << "aspect " << c.aspect;
  }
}

// On a tall phone the leaderboard's podium widens the view and gives back the view it
// found (the home screen's closer one), and the about screen's podium leaves it alone.
TEST(CameraHolderScript, OnlyTheLeaderboardsPodiumWidensTheViewAndItGivesItBack) {
  RigScene rig;
  rig.holder->mainCamera = rig.camera;
  rig.holder->normalFoV = 85;
  rig.holder->podiumWidestAspect = 0.62f;
  rig.camera->SetPixelSize(1080, 2340);
  rig.camera->fieldOfView = 70;
  using S = game::Constants::ScreenIDs;
  for (const int screen : {S::LEADERBOARD, S::ABOUT}) {
    SCOPED_TRACE(screen);
    rig.ui->FireEvent(game::BuildStaticWorld{.screenId = screen, .isBuild = true});
    rig.Run(3);
    EXPECT_NEAR(rig.camera->fieldOfView, screen == S::LEADERBOARD ? 101.82f : 70.0f, 0.01f);
    rig.ui->FireEvent(game::BuildStaticWorld{.screenId = screen, .isBuild = false});
    rig.Run(3);
    EXPECT_NEAR(rig.camera->fieldOfView, 70.0f, 0.01f);
  }
}

}  // namespace
