#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Light.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsClimate.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/WorldData.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/presentation/ClimateManager.h"

namespace {

using game::Constants::ScreenIDs;

// Puts the process-wide screen id back after a test.
struct ScreenGuard {
  ~ScreenGuard() { game::UiUpdatedStaticValues::currentScreenID = ScreenIDs::HOME; }
};

// Both buses, tweens, a sun, a thunder light and a climate manager whose world lists
// name: sand "s", winter "w", glow "g", no rain "dry", no fog "clear". Every show and
// hide record is written down as "Rain+", "Fog-" and so on.
class ClimateScene {
 public:
  explicit ClimateScene(int rainMin = 2, int rainMax = 3, int fogMin = 3, int fogMax = 4) {
    scene.Attach(tweens);
    bus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
    ui = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    sun = &scene.CreateObject("Sun").AddComponent<engine::Light>();
    sun->intensity = 0.9f;
    engine::GameObject& thunderObject = scene.CreateObject("Thunder", nullptr, false);
    thunder = &thunderObject.AddComponent<engine::Light>();
    thunder->type = engine::LightType::Flash;
    thunder->intensity = 0;
    engine::GameObject& object = scene.CreateObject("ClimateManager", nullptr, false);
    climate = &object.AddComponent<game::ClimateManager>();
    climate->mainDirectionalLight = sun;
    climate->thunderLight = thunder;
    climate->mainLightRotations = {{50, 0, 0}, {30, 90, 0}, {40, 180, 0}, {60, 270, 0}};
    climate->sandStormSupportedWorlds = {"s"};
    climate->winterSupportedWorlds = {"w"};
    climate->glowSupportedWorlds = {"g"};
    climate->rainUnsupportedWorlds = {"s", "dry"};
    climate->fogUnsupportedWorlds = {"clear"};
    climate->rainMinFrequency = rainMin;
    climate->rainMaxFrequency = rainMax;
    climate->fogMinFrequency = fogMin;
    climate->fogMaxFrequency = fogMax;
    climate->normalIntensity = 0.9f;
    climate->thunderMinIntensity = 0.5f;
    climate->thunderMaxIntensity = 1.5f;
    climate->thunderBlinkSpeed = 0.1f;
    object.SetActive(true);
    Note<game::ShowRainParticle>("Rain");
    Note<game::ShowWinterParticle>("Winter");
    Note<game::ShowGlowParticle>("Glow");
    Note<game::ShowFogParticle>("Fog");
    Note<game::ShowSandStormParticle>("Sand");
  }

  // Builds a world with this id and returns the records it fired.
  std::vector<std::string> Build(const std::string& worldID) {
    world.worldID = worldID;
    fired.clear();
    bus->FireEvent(game::PlatFormType{.WorldData = &world, .platFormTypeGridX = 8});
    return fired;
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) scene.RunFrame(0.02f);
  }
  [[nodiscard]] engine::Vec3 SunAngles() const { return sun->GetTransform().LocalEulerAngles(); }

  engine::Scene scene{3};
  engine::Tweens tweens;
  game::EventManager* bus = nullptr;
  game::UIEventManager* ui = nullptr;
  engine::Light* sun = nullptr;
  engine::Light* thunder = nullptr;
  game::ClimateManager* climate = nullptr;
  game::WorldData world;
  std::vector<std::string> fired;

 private:
  template <class Record>
  void Note(std::string name) {
    bus->RegisterListener<Record>(
        this, nullptr, [this, name](const Record& r) { fired.push_back(name + (r.isShow ? "+" : "-")); });
  }
};

using Fired = std::vector<std::string>;

TEST(ClimateManager, EachBuildStopsTheLastClimatesThenStartsThisWorldsOnes) {
  ClimateScene s(2, 3, 3, 4);  // rain every 2nd eligible build, fog every 3rd
  struct Step {
    const char* world;
    Fired fired;
  };
  const Step steps[] = {
      {"w", {"Winter+"}},                    // rain 1, fog 1
      {"g", {"Winter-", "Rain+"}},           // rain 2: rain, and neither fog nor glow
      {"g", {"Rain-", "Glow+"}},             // rain 1, fog 2
      {"s", {"Glow-", "Sand+"}},             // counts nothing
      {"s", {"Sand-", "Sand+"}},             // still nothing counted
      {"w", {"Sand-", "Winter+", "Rain+"}},  // rain 2 with winter; fog still 2
      {"clear", {"Rain-", "Winter-"}},       // rain 1; fog not counted here
      {"dry", {"Fog+"}},                     // no rain counted; fog 3
      {"g", {"Fog-", "Rain+"}},              // rain 2
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.world);
    EXPECT_EQ(s.Build(step.world), step.fired);
    s.Run(0.1f);
  }
}

TEST(ClimateManager, ASandstormWorldLeavesTheRainAndFogCountersAlone) {
  ClimateScene s(3, 4, 3, 4);
  s.Build("plain");
  ASSERT_EQ(s.climate->CurrentRainIndex(), 1);
  ASSERT_EQ(s.climate->CurrentFogIndex(), 1);
  EXPECT_EQ(s.Build("s"), Fired{"Sand+"});
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.Build("s"), (Fired{"Sand-", "Sand+"}));
  EXPECT_TRUE(s.climate->IsSandStormClimate());
  EXPECT_FALSE(s.climate->IsWinterClimate() || s.climate->IsRainClimate() || s.climate->IsFogClimate() ||
               s.climate->IsGlowClimate());
  EXPECT_EQ(s.climate->CurrentRainIndex(), 1);
  EXPECT_EQ(s.climate->CurrentFogIndex(), 1);
}

TEST(ClimateManager, RainDimsTheSunFlashesThunderAndEndsWithTheRun) {
  ClimateScene s(1, 2);  // every eligible build rains
  ScreenGuard guard;
  game::UiUpdatedStaticValues::currentScreenID = ScreenIDs::GAME;
  ASSERT_EQ(s.Build("plain"), Fired{"Rain+"});
  EXPECT_TRUE(s.thunder->GetGameObject().ActiveSelf());
  s.Run(2.1f);
  EXPECT_NEAR(s.sun->intensity, 0.45f, 1e-4f);
  EXPECT_EQ(s.thunder->intensity, 0);
  // The first flash at 3 s: eight steps of 0.1 s, ending dark.
  s.Run(1.0f);
  EXPECT_GE(s.thunder->intensity, 0.5f);
  EXPECT_LE(s.thunder->intensity, 1.5f);
  s.Run(0.9f);
  EXPECT_EQ(s.thunder->intensity, 0);
  // The next one 4 s after the first.
  s.Run(2.9f);
  EXPECT_EQ(s.thunder->intensity, 0);
  s.Run(0.3f);
  EXPECT_GT(s.thunder->intensity, 0);

  s.fired.clear();
  s.ui->FireEvent(game::GameOverUI{});
  EXPECT_EQ(s.fired, Fired{"Rain-"});
  EXPECT_FALSE(s.thunder->GetGameObject().ActiveSelf());
  EXPECT_EQ(s.thunder->intensity, 0);
  s.Run(2.1f);
  EXPECT_NEAR(s.sun->intensity, 0.9f, 1e-4f);
  // No more flashes once the rain is over, and a second game over changes nothing.
  s.thunder->GetGameObject().SetActive(true);
  s.Run(5);
  EXPECT_EQ(s.thunder->intensity, 0);
  s.fired.clear();
  s.ui->FireEvent(game::GameOverUI{});
  EXPECT_TRUE(s.fired.empty());
}

TEST(ClimateManager, TheNextBuildBringsTheDaylightBackEvenWhileItIsStillDimming) {
  ClimateScene s(1, 2);
  s.climate->rainUnsupportedWorlds.push_back("dry");
  s.Build("plain");
  s.Run(0.5f);  // part of the way down
  ASSERT_LT(s.sun->intensity, 0.9f);
  ASSERT_GT(s.sun->intensity, 0.45f);
  EXPECT_EQ(s.Build("dry"), Fired{"Rain-"});
  s.Run(2.1f);
  EXPECT_NEAR(s.sun->intensity, 0.9f, 1e-4f);
}

TEST(ClimateManager, TheSunTurnsByScreen) {
  ScreenGuard guard;
  struct Case {
    int screen;
    bool instantFirstAngle;  // the worlds browser: at once, always the first angle
    bool movedBeforeDelay;   // at 0.3 s the sun has begun turning
  };
  for (const Case c : {Case{ScreenIDs::WORLDS, true, true}, Case{ScreenIDs::HOME, false, true},
                       Case{ScreenIDs::GAME, false, false}}) {
    SCOPED_TRACE(c.screen);
    ClimateScene s;
    s.sun->GetTransform().SetLocalEulerAngles({10, 45, 0});
    game::UiUpdatedStaticValues::currentScreenID = c.screen;
    s.Build("plain");
    if (c.instantFirstAngle) {
      EXPECT_NEAR(s.SunAngles().x, 50, 1e-3f);
      EXPECT_NEAR(s.SunAngles().y, 0, 1e-3f);
      continue;
    }
    s.Run(0.3f);
    const engine::Vec3 early = s.SunAngles();
    EXPECT_EQ(std::abs(early.x - 10) > 0.5f, c.movedBeforeDelay) << early.x;
    s.Run(4.5f);
    const engine::Vec3 end = s.SunAngles();
    bool onAnAngle = false;
    for (const engine::Vec3& a : s.climate->mainLightRotations)
      onAnAngle = onAnAngle || (std::abs(end.x - a.x) < 0.1f && std::abs(end.y - a.y) < 0.1f);
    EXPECT_TRUE(onAnAngle) << end.x << " " << end.y;
  }
}

TEST(ClimateManager, ABrowserPreviewIsNotUndoneByTheTurnOfTheBuildBefore) {
  ScreenGuard guard;
  ClimateScene s;
  game::UiUpdatedStaticValues::currentScreenID = ScreenIDs::HOME;
  s.Build("plain");
  s.Run(0.5f);
  game::UiUpdatedStaticValues::currentScreenID = ScreenIDs::WORLDS;
  s.Build("plain");
  s.Run(4);
  EXPECT_NEAR(s.SunAngles().x, 50, 1e-3f);
  EXPECT_NEAR(s.SunAngles().y, 0, 1e-3f);
}

TEST(ClimateManager, WeatherDrawsOnlyFromTheEffectsStream) {
  // Rain every build, so the frequency draws, the sun's angle and thunder all draw.
  ClimateScene s(1, 2, 1, 2);
  const engine::Random effectsBefore = s.scene.GetEffectsRandom();
  for (const char* world : {"a", "g", "dry", "s", "a"}) s.Build(world);
  s.Run(3.5f);  // the first thunder flash
  EXPECT_TRUE(s.scene.GetRandom() == engine::Random{3}) << "the game's stream is untouched";
  EXPECT_FALSE(s.scene.GetEffectsRandom() == effectsBefore) << "the effects drew";
}

}  // namespace
