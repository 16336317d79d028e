/*
 * Drives the radar's camera blanking and its picture's slide with the events of a run, fired by
 * hand on an EventManager, and steps the scene in frames of 0.02 s so that delays can be checked
 * from both sides. RadarScene serves the camera tests; the slide test builds its own canvas and
 * tweens. In both, one frame has to run before the first event, because the handlers are
 * registered during it.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/presentation/RadarCameras.h"
#include "game/presentation/RadarUI.h"

namespace {

// Bits 8 to 12. kNothing is bit 13, outside this mask, so a blanked camera shares no layer with
// the world.
constexpr std::uint32_t kWorldLayers = 0x1F00;  // ground .. collectables
constexpr int kNothing = 13;

class RadarScene {
 public:
  RadarScene() {
    bus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
    engine::GameObject& object = scene.CreateObject("RadarCamera");
    camera = &object.AddComponent<engine::Camera>();
    camera->cullingMask = kWorldLayers;
    radar = &object.AddComponent<game::RadarCameras>();
    radar->radarCamera1 = camera;
    radar->nothingLayer = kNothing;
    scene.RunFrame(0.02f);  // first frame: the mask is noted and the handlers registered
  }
  void Run(float seconds) {
    // The added half rounds to the nearest frame: 0.9 s gives 45 frames even if the float division
    // lands just under 45.
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) scene.RunFrame(0.02f);
  }

  engine::Scene scene;
  game::EventManager* bus = nullptr;
  engine::Camera* camera = nullptr;
  game::RadarCameras* radar = nullptr;
};

TEST(RadarCameras, BlanksASecondAfterTheAreaAndShowsTheNextWorld) {
  RadarScene radar;
  radar.bus->FireEvent(game::PlayerSpawned{});  // the first of a run: the mask stays as it was
  EXPECT_EQ(radar.camera->cullingMask, kWorldLayers);

  radar.bus->FireEvent(game::TargetScoreIsAchieved{});
  radar.Run(0.9f);
  EXPECT_EQ(radar.camera->cullingMask, kWorldLayers);
  // 1.1 s after the event in all. The two checks hold the blanking between 0.9 s and 1.1 s.
  radar.Run(0.2f);
  EXPECT_EQ(radar.camera->cullingMask, 1u << kNothing);
  radar.bus->FireEvent(game::PlayerSpawned{});
  EXPECT_EQ(radar.camera->cullingMask, kWorldLayers);
}

// The spawn comes at 0.5 s and does not cancel the pending blanking, which still falls due at 1 s;
// the check is made at 1.1 s.
TEST(RadarCameras, ASpawnWithinTheSecondIsFollowedByTheBlanking) {
  RadarScene radar;
  radar.radar->nothingLayer = -1;  // a scene without the layer blanks with bit 31
  radar.bus->FireEvent(game::TargetScoreIsAchieved{});
  radar.Run(0.5f);
  radar.bus->FireEvent(game::PlayerSpawned{});
  radar.Run(0.6f);
  EXPECT_EQ(radar.camera->cullingMask, 1u << 31);
}

TEST(RadarUI, SlidesDownAtOnceAndBackUpTwoSecondsAfterTheNextAnimal) {
  engine::Scene scene;
  engine::Tweens tweens;
  scene.Attach(tweens);
  auto* bus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
  engine::GameObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<engine::Canvas>();
  engine::GameObject& picture = scene.CreateObject("imgRadar1", &canvas);
  auto& rect = picture.AddComponent<engine::RectTransform>();
  auto& radar = picture.AddComponent<game::RadarUI>();
  radar.imgRadar1 = &rect;
  radar.MoveTopY = 300;
  radar.MoveBottomY = -200;
  radar.MoveDuration = 0.5f;
  rect.SetCanvasPosition({200, 300});
  const auto run = [&](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) scene.RunFrame(0.02f);
  };
  run(0.02f);

  bus->FireEvent(game::TargetScoreIsAchieved{});
  // Longer than MoveDuration, so the slide of 0.5 s has ended.
  run(0.6f);
  EXPECT_NEAR(rect.CanvasPosition().y, -200, 0.01f);
  EXPECT_NEAR(rect.CanvasPosition().x, 200, 0.01f) << "only y moves";
  bus->FireEvent(game::PlayerSpawned{});
  run(1.9f);
  EXPECT_NEAR(rect.CanvasPosition().y, -200, 0.01f);
  // 2.6 s after the spawn: two seconds of waiting and half a second of sliding end at 2.5 s.
  run(0.7f);
  EXPECT_NEAR(rect.CanvasPosition().y, 300, 0.01f);

  // Slid away, then the screen goes before the next animal comes: it is put back at once.
  bus->FireEvent(game::TargetScoreIsAchieved{});
  run(0.6f);
  picture.SetActive(false);
  // No frame runs between this event and the check, so the place has to be set inside the handler
  // and not by a tween.
  bus->FireEvent(game::PlayerSpawned{});
  EXPECT_NEAR(rect.CanvasPosition().y, 300, 0.01f);
}

}  // namespace
