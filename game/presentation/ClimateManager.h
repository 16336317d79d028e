#pragma once
// The weather of each world build: turns the sun to a new angle and picks at most a few
// of the five climates (sandstorm, winter, rain with thunder, fog, glow) by which worlds
// allow them and, for rain and fog, by counters that bring them back every few builds.
// It draws nothing itself: it fires the Show*Particle records that ParticleManager turns
// into effects. One lives on its own object of the game scene for the app's lifetime;
// scene assembly sets its values while it is inactive, then activates it.
//
// Policy: every build first stops whatever the last build started. The sun's angle and
// intensity and the thunder light's flashes are tweens; a new tween of the same value
// replaces the one still running, so an old, slower tween never overrides a newer
// setting (the worlds browser's instant angle, the restored daylight).

#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSequence.h"

namespace engine {
class Light;
class Tweens;
}  // namespace engine

namespace game {

class GameOverUI;
class PlatFormType;

class EventManager;
class UIEventManager;

class ClimateManager final : public engine::Component {
 public:
  // Editor-set.
  engine::Light* mainDirectionalLight = nullptr;  // the sun; not owned
  engine::Light* thunderLight = nullptr;          // its object stays inactive except in rain; not owned
  std::vector<engine::Vec3>
      mainLightRotations;  // Euler angles in degrees; the first one for the worlds browser
  std::vector<std::string> rainUnsupportedWorlds;
  std::vector<std::string> winterSupportedWorlds;
  std::vector<std::string> glowSupportedWorlds;
  std::vector<std::string> fogUnsupportedWorlds;
  std::vector<std::string> sandStormSupportedWorlds;
  // Counts of eligible builds between two rains or two fogs: [min, max), max excluded.
  int rainMinFrequency = 3;
  int rainMaxFrequency = 6;
  int fogMinFrequency = 2;
  int fogMaxFrequency = 5;
  float normalIntensity = 0.9f;  // the sun's usual intensity
  float thunderMinIntensity = 0.3f;
  float thunderMaxIntensity = 1.2f;
  float thunderBlinkSpeed = 0.08f;  // seconds per flash step

  // On the first activation: draws the first rain and fog targets and registers the
  // handlers, which stay for the component's life.
  void OnEnable() override;

  // Each world build (PlatFormType): stops the last climates, turns the sun, and starts
  // this world's climates.
  void ClimateSpawn(const PlatFormType& record);
  // The run ended: rain stops with it.
  void OnGameOverUI(const GameOverUI& record);

  [[nodiscard]] bool IsRainClimate() const noexcept { return isRainClimate; }
  [[nodiscard]] bool IsWinterClimate() const noexcept { return isWinterClimate; }
  [[nodiscard]] bool IsGlowClimate() const noexcept { return isGlowClimate; }
  [[nodiscard]] bool IsFogClimate() const noexcept { return isFogClimate; }
  [[nodiscard]] bool IsSandStormClimate() const noexcept { return isSandStormClimate; }
  [[nodiscard]] int CurrentRainIndex() const noexcept { return currentRainIndex; }
  [[nodiscard]] int CurrentFogIndex() const noexcept { return currentFogIndex; }

 private:
  void StopRain();
  void TurnSun();
  void StartThunder();
  engine::Routine Thunder();
  void ThunderFlash();

  EventManager* eventManager = nullptr;
  UIEventManager* uiEventManager = nullptr;
  engine::Tweens* tweens = nullptr;
  bool isAlreadyRegistered = false;

  int currentRainIndex = 0;
  int currentFogIndex = 0;
  int nextRainClimateAt = 0;
  int nextFogClimateAt = 0;
  bool isRainClimate = false;
  bool isWinterClimate = false;
  bool isGlowClimate = false;
  bool isFogClimate = false;
  bool isSandStormClimate = false;

  engine::TweenSequence sunTurn;
  engine::Tween sunIntensity;
  engine::TweenSequence thunderFlash;
  engine::RoutineHandle thunder;
};

}  // namespace game
