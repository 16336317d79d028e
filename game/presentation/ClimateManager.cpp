/*
 * Turns each PlatFormType record into a set of climate flags, matching Show*Particle events and
 * light changes. ClimateSpawn clears the previous build's flags, turns the sun, then tests the
 * climates in a fixed order in which sandstorm and rain end the selection early. Rain is the only
 * climate with running parts of its own: a dimmed sun, a thunder coroutine and its flash sequence,
 * which StopRain takes down together. StopRain is reached from a new build and from the game over
 * record alike, so it has to cope with being called when no rain is on.
 */
#include "game/presentation/ClimateManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/render/Light.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsClimate.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/WorldData.h"
#include "game/core/state/UiUpdatedStaticValues.h"

namespace game {

namespace {

constexpr float kSunTurnSeconds = 4;
constexpr float kSunTurnDelay = 0.5f;
constexpr float kRainLightSeconds = 2;
// With the default normalIntensity of 0.9 the sun drops to 0.45 in rain.
constexpr float kRainLightFactor = 0.5f;
constexpr float kFirstThunderAfter = 3;
constexpr float kThunderEvery = 4;

bool Lists(const std::vector<std::string>& worlds, const std::string& worldID) {
  return std::find(worlds.begin(), worlds.end(), worldID) != worlds.end();
}

}  // namespace

void ClimateManager::OnEnable() {
  eventManager = EventManager::GetEventManager();
  uiEventManager = UIEventManager::GetUIEventManager();
  tweens = GetScene().Find<engine::Tweens>();
  // The buses and the tweens are looked up again on every activation; what follows runs once, so
  // reactivation keeps the counters and targets.
  if (isAlreadyRegistered) return;
  if (!eventManager || !uiEventManager) {
    spdlog::error("ClimateManager needs both event buses in the scene; worlds get no weather");
    return;
  }
  if (!tweens)
    spdlog::warn("ClimateManager finds no Tweens service: the sun and the thunder jump instead of turning");
  if (!mainDirectionalLight)
    spdlog::warn("ClimateManager has no mainDirectionalLight: the sun keeps its angle");
  if (!thunderLight) spdlog::warn("ClimateManager has no thunderLight: rain comes without lightning");
  engine::Random& random = GetScene().GetEffectsRandom();
  // The upper bound is excluded, so the defaults 3 and 6 give a first rain on the third, fourth or
  // fifth eligible build.
  nextRainClimateAt = random.Range(rainMinFrequency, rainMaxFrequency);
  nextFogClimateAt = random.Range(fogMinFrequency, fogMaxFrequency);
  isAlreadyRegistered = true;
  eventManager->RegisterListener<&ClimateManager::ClimateSpawn>(this);
  uiEventManager->RegisterListener<&ClimateManager::OnGameOverUI>(this);
}

void ClimateManager::ClimateSpawn(const PlatFormType& record) {
  if (!record.WorldData) {
    spdlog::warn("PlatFormType without a world: the climate stays as it is");
    return;
  }
  const std::string& w = record.WorldData->worldID;

  StopRain();
  // Each hide event is sent only if its climate was on, so listeners get one hide for each show.
  if (isWinterClimate) {
    isWinterClimate = false;
    eventManager->FireEvent(ShowWinterParticle{.isShow = false});
  }
  if (isGlowClimate) {
    isGlowClimate = false;
    eventManager->FireEvent(ShowGlowParticle{.isShow = false});
  }
  if (isFogClimate) {
    isFogClimate = false;
    eventManager->FireEvent(ShowFogParticle{.isShow = false});
  }
  if (isSandStormClimate) {
    isSandStormClimate = false;
    eventManager->FireEvent(ShowSandStormParticle{.isShow = false});
  }

  TurnSun();

  // Sandstorm excludes everything else, and leaving here also means that such a build advances
  // neither the rain nor the fog counter.
  if (Lists(sandStormSupportedWorlds, w)) {
    isSandStormClimate = true;
    eventManager->FireEvent(ShowSandStormParticle{.isShow = true});
    return;
  }
  // Winter does not end the selection: the same world can still get rain, fog or glow if its lists
  // allow them.
  if (Lists(winterSupportedWorlds, w)) {
    isWinterClimate = true;
    eventManager->FireEvent(ShowWinterParticle{.isShow = true});
  }
  engine::Random& random = GetScene().GetEffectsRandom();
  if (!Lists(rainUnsupportedWorlds, w)) {
    ++currentRainIndex;
    // Nothing is raining now (stopped above): this only restarts the restoring tween if
    // the daylight has not come all the way back yet.
    StopRain();
    // With a target of 4, three eligible builds stay dry and the fourth rains; the counter then
    // restarts at 0 with a newly drawn target.
    if (currentRainIndex == nextRainClimateAt) {
      currentRainIndex = 0;
      nextRainClimateAt = random.Range(rainMinFrequency, rainMaxFrequency);
      isRainClimate = true;
      if (mainDirectionalLight) {
        // StopRain just above may have started a tween back to full daylight, which would pull the
        // same intensity against the dimming.
        sunIntensity.Kill();
        const float dim = normalIntensity * kRainLightFactor;
        if (tweens) {
          sunIntensity = tweens->To(&mainDirectionalLight->intensity, dim, kRainLightSeconds)
                             .SetTarget(mainDirectionalLight->Liveness());
        } else {
          mainDirectionalLight->intensity = dim;
        }
      }
      eventManager->FireEvent(ShowRainParticle{.isShow = true});
      StartThunder();
      // Rain leaves out fog and glow, and the fog counter stands still for this build.
      return;
    }
  }
  if (!Lists(fogUnsupportedWorlds, w)) {
    ++currentFogIndex;
    if (currentFogIndex == nextFogClimateAt) {
      currentFogIndex = 0;
      nextFogClimateAt = random.Range(fogMinFrequency, fogMaxFrequency);
      isFogClimate = true;
      eventManager->FireEvent(ShowFogParticle{.isShow = true});
    }
  }
  if (Lists(glowSupportedWorlds, w)) {
    isGlowClimate = true;
    eventManager->FireEvent(ShowGlowParticle{.isShow = true});
  }
}

void ClimateManager::OnGameOverUI(const GameOverUI&) {
  if (isRainClimate) StopRain();
}

void ClimateManager::StopRain() {
  if (mainDirectionalLight) {
    // A dimming tween made this frame has not moved the light yet; it must not start
    // after the rain is over.
    sunIntensity.Kill();
    // Checked whether or not it rains, because an earlier restoring tween may have been killed
    // halfway; a sun already at normalIntensity gets no tween.
    if (mainDirectionalLight->intensity != normalIntensity) {
      if (tweens) {
        sunIntensity = tweens->To(&mainDirectionalLight->intensity, normalIntensity, kRainLightSeconds)
                           .SetTarget(mainDirectionalLight->Liveness());
      } else {
        mainDirectionalLight->intensity = normalIntensity;
      }
    }
  }
  if (!isRainClimate) return;
  // From here on only a rain in progress is undone, so the hide event goes out once per rain. The
  // coroutine is stopped before the flash is killed, leaving nothing to start another flash.
  StopCoroutine(thunder);
  // A flash under way ends with the rain rather than lighting the next one's first
  // seconds.
  thunderFlash.Kill();
  isRainClimate = false;
  if (thunderLight) {
    // The killed flash may have left any brightness behind; zeroing it lets the next rain begin
    // dark.
    thunderLight->intensity = 0;
    thunderLight->GetGameObject().SetActive(false);
  }
  eventManager->FireEvent(ShowRainParticle{.isShow = false});
}

void ClimateManager::TurnSun() {
  if (mainLightRotations.empty()) return;
  // Drawn before the light and the screen are checked, so the shared effects generator advances by
  // the same amount whichever way the turn is made.
  const int a = GetScene().GetEffectsRandom().Range(0, static_cast<int>(mainLightRotations.size()));
  if (!mainDirectionalLight) return;
  engine::Transform& sun = mainDirectionalLight->GetTransform();
  // This comes before the instant branch too, otherwise a turn still running would carry the sun
  // away from the angle set there.
  sunTurn.Kill();
  const int screen = UiUpdatedStaticValues::currentScreenID;
  if (screen == Constants::ScreenIDs::WORLDS || !tweens) {
    // The worlds browser shows every world under the same sun, so previews compare.
    sun.SetLocalEulerAngles(mainLightRotations[screen == Constants::ScreenIDs::WORLDS ? 0 : a]);
    return;
  }
  sunTurn = tweens->Sequence();
  // Behind the home screen the new world is already on show: the sun turns at once.
  if (screen != Constants::ScreenIDs::HOME) sunTurn.AppendInterval(kSunTurnDelay);
  sunTurn.Append(engine::TweenLocalRotation(*tweens, sun, mainLightRotations[static_cast<std::size_t>(a)],
                                            kSunTurnSeconds)
                     .SetEase(engine::Ease::OutExpo));
  sunTurn.SetTarget(mainDirectionalLight->Liveness());
}

void ClimateManager::StartThunder() {
  if (!thunderLight) return;
  thunderLight->GetGameObject().SetActive(true);
  // The handle is kept because Thunder loops without an exit and StopRain needs it to end the
  // loop.
  thunder = StartCoroutine(Thunder());
}

// Counted from the start of the rain, flashes come at about 3, 7 and 11 seconds, and so on.
engine::Routine ClimateManager::Thunder() {
  co_await engine::WaitForSeconds{kFirstThunderAfter};
  for (;;) {
    ThunderFlash();
    co_await engine::WaitForSeconds{kThunderEvery};
  }
}

void ClimateManager::ThunderFlash() {
  if (!thunderLight) return;
  engine::Random& random = GetScene().GetEffectsRandom();
  const float r1 = random.Range(thunderMinIntensity, thunderMaxIntensity);
  const float r2 = random.Range(thunderMinIntensity, thunderMaxIntensity);
  const float r3 = random.Range(thunderMinIntensity, thunderMaxIntensity);
  const float r4 = random.Range(thunderMinIntensity, thunderMaxIntensity);
  if (!tweens) return;
  thunderFlash.Kill();
  thunderFlash = tweens->Sequence();
  // Eight steps at the default 0.08 s take 0.64 s, well inside the gap between flashes. Four
  // random levels are replayed in a different order for an uneven flicker, and the closing 0
  // leaves the light dark until the next flash.
  for (const float to : {r1, r2, r3, r4, r3, r1, r2, 0.0f})
    thunderFlash.Append(tweens->To(&thunderLight->intensity, to, thunderBlinkSpeed));
  thunderFlash.SetTarget(thunderLight->Liveness());
}

}  // namespace game
