/*
 * Event-bus records drive the effects here. A world build sets the grid width and the materials of
 * the death and leaf templates, so the show records that follow work from that state. Rain, snow
 * and fog each keep a single instance, the glow keeps a list of emitters, and the two sandstorms
 * are also moved about by coroutines. Pick-up and death bursts are instantiated with a timed
 * destroy and are not tracked. Each climate handler removes what it showed before, so repeated
 * show or hide records do not pile up instances.
 */
#include "game/presentation/ParticleManager.h"

#include <spdlog/spdlog.h>

#include <string_view>

#include "engine/render/ParticleSystem.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsClimate.h"
#include "game/core/records/GameEventsCollectables.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/WorldData.h"

namespace game {

namespace {

constexpr int kKeep = -1;  // the world leaves that index as it was

// One row per world: death indexes playerDeathParticleMaterials and leaf indexes LeafMaterials.
// The two lists are numbered separately, so x9 uses entry 7 of one and entry 5 of the other.
struct WorldParticleIndices {
  std::string_view worldID;
  int death;
  int leaf;
};
// x4 is in no catalogue, so it keeps the last world's materials.
constexpr WorldParticleIndices kIndices[] = {
    {"x1", 0, 0},  {"x2", 1, 1},       {"x3", 2, 2},       {"x4", kKeep, kKeep}, {"x5", 3, 3},
    {"x6", 4, 4},  {"x7", 5, kKeep},   {"x8", 6, kKeep},   {"x9", 7, 5},         {"x10", 8, 6},
    {"x11", 9, 7}, {"x12", 10, kKeep}, {"x13", 11, kKeep}, {"x14", 12, kKeep},
};

// World units, not cells: this height is not multiplied by cellSpacing.
constexpr float kSandStormHeight = 2;
// Seconds between a storm's appearance and its first move; the random period applies only after
// that.
constexpr float kSandStormFirstMove = 1;

// Changes the template, not the effects already playing. An index outside the list is logged and
// leaves the material alone; a null template returns before the check, so it logs nothing.
void SetMaterial(engine::GameObject* templ, const std::vector<const engine::Material*>& materials, int index,
                 const char* list) {
  if (!templ) return;
  if (index < 0 || static_cast<std::size_t>(index) >= materials.size()) {
    spdlog::warn("ParticleManager.{} has no entry {}: the effect keeps its material", list, index);
    return;
  }
  if (auto* system = templ->GetComponent<engine::ParticleSystem>()) system->material = materials[index];
}

}  // namespace

void ParticleManager::OnEnable() {
  eventManager = EventManager::GetEventManager();
  if (isAlreadyRegistered) return;
  if (!eventManager) {
    spdlog::error("ParticleManager needs the game event bus in the scene; no effects will play");
    return;
  }
  // Set only once the bus was found, so an activation without a bus leaves registration to a later
  // one.
  isAlreadyRegistered = true;
  // Enough for a grid 32 columns wide at one emitter every second column; a wider grid just makes
  // the vector grow.
  activeLeafParticles.reserve(16);
  eventManager->RegisterListener<&ParticleManager::PlayPlayerDeathParticle>(this);
  eventManager->RegisterListener<&ParticleManager::GetCurrentDeathParticleIndex>(this);
  eventManager->RegisterListener<&ParticleManager::RainParticle>(this);
  eventManager->RegisterListener<&ParticleManager::SnowParticle>(this);
  eventManager->RegisterListener<&ParticleManager::LeafParticle>(this);
  eventManager->RegisterListener<&ParticleManager::FogParticle>(this);
  eventManager->RegisterListener<&ParticleManager::SandStormParticle>(this);
  eventManager->RegisterListener<&ParticleManager::OnCollectableCollected>(this);
  eventManager->RegisterListener<&ParticleManager::OnCollectable2Collected>(this);
  eventManager->RegisterListener<&ParticleManager::OnCollectable3Collected>(this);
  eventManager->RegisterListener<&ParticleManager::OnCollectable4Collected>(this);
  eventManager->RegisterListener<&ParticleManager::OnCollectable5Collected>(this);
}

void ParticleManager::PlayOnce(engine::GameObject* templ, engine::Vec3 at, float seconds) {
  if (!templ) return;
  engine::Scene& scene = GetScene();
  engine::GameObject& effect = scene.Instantiate(*templ, at, templ->GetTransform().Rotation());
  scene.Destroy(effect, seconds);
}

void ParticleManager::PlayPlayerDeathParticle(const PlayerDeath& record) {
  PlayOnce(playerDeathParticle, {record.playAtPos.x, playerDeathParticleY, record.playAtPos.z},
           playerDeathParticleDuration);
}

void ParticleManager::PlayPickUp(engine::GameObject* templ, engine::Vec3 position) {
  PlayOnce(templ, {position.x, collectableParticleElevatiionY, position.z}, collectableParticleDuration);
}

void ParticleManager::OnCollectableCollected(const CollectableCollected& r) {
  PlayPickUp(collectable1DeathParticle, r.position);
}
void ParticleManager::OnCollectable2Collected(const Collectable2Collected& r) {
  PlayPickUp(collectable2DeathParticle, r.position);
}
void ParticleManager::OnCollectable3Collected(const Collectable3Collected& r) {
  PlayPickUp(collectable3DeathParticle, r.position);
}
void ParticleManager::OnCollectable4Collected(const Collectable4Collected& r) {
  PlayPickUp(collectable4DeathParticle, r.position);
}
void ParticleManager::OnCollectable5Collected(const Collectable5Collected& r) {
  PlayPickUp(collectable5DeathParticle, r.position);
}

// The width is taken even from a record without world data; the id, indices and materials then
// stay as they were. A kKeep entry holds the previous world's index: going from x6 (4, 4) to x7
// gives death 5 and leaf still 4. An id missing from the table is remembered but changes neither
// index.
void ParticleManager::GetCurrentDeathParticleIndex(const PlatFormType& record) {
  currentGridX = record.platFormTypeGridX;
  if (!record.WorldData) return;
  currentWorldId = record.WorldData->worldID;
  for (const WorldParticleIndices& entry : kIndices) {
    if (entry.worldID != currentWorldId) continue;
    if (entry.death != kKeep) deathParticleIndex = entry.death;
    if (entry.leaf != kKeep) leafParticleIndex = entry.leaf;
    break;
  }
  SetMaterial(playerDeathParticle, playerDeathParticleMaterials, deathParticleIndex,
              "playerDeathParticleMaterials");
  SetMaterial(leafParticle, LeafMaterials, leafParticleIndex, "LeafMaterials");
}

// The instance is the caller's own member, passed by reference, so it is null again after a hide.
// A hide with nothing showing does nothing.
void ParticleManager::ShowOrHide(engine::GameObject* templ, engine::GameObject*& instance, bool isShow) {
  // A second show without a hide would lose the first effect and leave it playing for
  // good: the old one goes first.
  if (instance) {
    GetScene().Destroy(*instance);
    instance = nullptr;
  }
  if (isShow && templ) instance = &GetScene().Instantiate(*templ);
}

void ParticleManager::RainParticle(const ShowRainParticle& r) {
  ShowOrHide(rainParticle, activeRainParticle, r.isShow);
}
void ParticleManager::SnowParticle(const ShowWinterParticle& r) {
  ShowOrHide(snowParticle, activeSnowParticle, r.isShow);
}
void ParticleManager::FogParticle(const ShowFogParticle& r) {
  ShowOrHide(fogParticle, activeFogParticle, r.isShow);
}

void ParticleManager::LeafParticle(const ShowGlowParticle& r) {
  engine::Scene& scene = GetScene();
  for (engine::GameObject* leaf : activeLeafParticles) scene.Destroy(*leaf);
  activeLeafParticles.clear();
  if (!r.isShow || !leafParticle) return;
  const engine::Vec3 origin = leafParticle->GetTransform().LocalPosition();
  // One emitter every second column, each a random 0-2 rows in: cells, then world units.
  for (int i = 0; i < currentGridX; i += 2) {
    // Only the cell offset is scaled by cellSpacing, not the template's origin. With a width of 7
    // the columns are 0, 2, 4 and 6; at spacing 2, column 4 with row 2 lands 8 along x and 4 along
    // z from the origin.
    const engine::Vec3 at = origin + engine::Vec3{static_cast<float>(i), 0,
                                                  static_cast<float>(scene.GetEffectsRandom().Range(0, 3))} *
                                         cellSpacing;
    activeLeafParticles.push_back(&scene.Instantiate(*leafParticle, at, engine::Quat::Identity()));
  }
}

void ParticleManager::SandStormParticle(const ShowSandStormParticle& r) {
  engine::Scene& scene = GetScene();
  // The repeats read the instance members at each move, so one left running would move the next
  // storm too, on top of that storm's own repeat.
  StopCoroutine(sandStorm1Repeat);
  StopCoroutine(sandStorm2Repeat);
  if (activeSandStormParticle) scene.Destroy(*activeSandStormParticle);
  if (activeSandStorm2Particle) scene.Destroy(*activeSandStorm2Particle);
  activeSandStormParticle = activeSandStorm2Particle = nullptr;
  if (!r.isShow) return;

  engine::Random& random = scene.GetEffectsRandom();
  // In cells: storms stay in the first half of the columns. A width of 12 gives 0.5 to 6 cells, or
  // x from 1 to 12 at spacing 2.
  const float farthest = static_cast<float>(currentGridX) * 0.5f;
  if (sandStormParticle1) {
    const float x = random.Range(0.5f, farthest) * cellSpacing;
    const auto z = static_cast<float>(random.Range(0, 6)) * cellSpacing;
    activeSandStormParticle =
        &scene.Instantiate(*sandStormParticle1, {x, kSandStormHeight, z}, engine::Quat::Identity());
  }
  if (sandStormParticle2) {
    const float x = random.Range(0.5f, farthest) * cellSpacing;
    const auto z = static_cast<float>(random.Range(1, 5)) * cellSpacing;
    activeSandStorm2Particle =
        &scene.Instantiate(*sandStormParticle2, {x, kSandStormHeight, z}, engine::Quat::Euler(-90, 0, 0));
  }
  // Whole seconds, 10 to 14 and 15 to 19, drawn once per show and then kept for every move of that
  // storm.
  const auto p1 = static_cast<float>(random.Range(10, 15));
  const auto p2 = static_cast<float>(random.Range(15, 20));
  sandStorm1Repeat = StartCoroutine(RepeatSandStorm(true, p1));
  sandStorm2Repeat = StartCoroutine(RepeatSandStorm(false, p2));
}

// Has no end of its own; the next sandstorm record, show or hide, stops it. With a period of 12
// the moves come 1, 13 and 25 seconds after the start.
engine::Routine ParticleManager::RepeatSandStorm(bool first, float period) {
  co_await engine::WaitForSeconds{kSandStormFirstMove};
  for (;;) {
    MoveSandStorm(first ? activeSandStormParticle : activeSandStorm2Particle, first);
    co_await engine::WaitForSeconds{period};
  }
}

// The instance is inactive while it is placed, so it does not play on its way to the new spot.
// Only the first storm turns: setting the angles replaces the whole rotation, which would lose the
// second storm's -90 degree tilt.
void ParticleManager::MoveSandStorm(engine::GameObject* instance, bool turn) {
  if (!instance) return;
  engine::Random& random = GetScene().GetEffectsRandom();
  instance->SetActive(false);
  const float x = random.Range(0.5f, static_cast<float>(currentGridX) * 0.5f) * cellSpacing;
  const auto z = static_cast<float>(random.Range(0, 6)) * cellSpacing;
  engine::Transform& t = instance->GetTransform();
  t.SetPosition({x, kSandStormHeight, z});
  if (turn) t.SetEulerAngles({0, static_cast<float>(random.Range(0, 360)), 0});
  instance->SetActive(true);
}

}  // namespace game
