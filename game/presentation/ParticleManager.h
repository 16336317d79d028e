#pragma once
// Turns the climate records into particle effects (rain, snow, fog, glowing leaves, two
// sandstorms) and plays the game's one-shot effects: a burst where a collectable is
// picked up and the player's death puff in the material of the world in play. One lives
// on its own object of the game scene for the app's lifetime; its templates and
// materials belong to scene assembly. Climate effects live from their show record to
// their hide record; one-shot effects destroy themselves after their duration.
//
// It must hear PlatFormType before ClimateManager does (be registered first): the glow
// and sandstorm records a build fires are laid out for the width and in the material
// this component takes from that build.

#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {
class GameObject;
struct Material;
}  // namespace engine

namespace game {

class Collectable2Collected;
class Collectable3Collected;
class Collectable4Collected;
class Collectable5Collected;
class CollectableCollected;
class PlatFormType;
class PlayerDeath;
class ShowFogParticle;
class ShowGlowParticle;
class ShowRainParticle;
class ShowSandStormParticle;
class ShowWinterParticle;

class EventManager;

class ParticleManager final : public engine::Component {
 public:
  // Editor-set templates (objects with a ParticleSystem; null: that effect is skipped).
  engine::GameObject* playerDeathParticle = nullptr;
  engine::GameObject* collectable1DeathParticle = nullptr;  // the normal collectable
  engine::GameObject* collectable2DeathParticle = nullptr;
  engine::GameObject* collectable3DeathParticle = nullptr;
  engine::GameObject* collectable4DeathParticle = nullptr;
  engine::GameObject* collectable5DeathParticle = nullptr;
  engine::GameObject* rainParticle = nullptr;
  engine::GameObject* snowParticle = nullptr;
  engine::GameObject* leafParticle = nullptr;
  engine::GameObject* fogParticle = nullptr;
  engine::GameObject* sandStormParticle1 = nullptr;
  engine::GameObject* sandStormParticle2 = nullptr;
  // Indexed by world (see GetCurrentDeathParticleIndex): at least 13 and 8 entries.
  std::vector<const engine::Material*> playerDeathParticleMaterials;
  std::vector<const engine::Material*> LeafMaterials;
  float collectableParticleElevatiionY = 1.5f;
  float playerDeathParticleY = 1.5f;
  float playerDeathParticleDuration = 2;  // seconds
  float collectableParticleDuration = 1.5f;
  // World units from one grid column (and row) to the next: the glow emitters and the
  // sandstorms are laid out in cells and placed at cell * cellSpacing. Scene assembly
  // gives it the ground block's spacing.
  float cellSpacing = 2;

  // Registers the handlers on the first activation; they stay for the component's life.
  void OnEnable() override;

  void PlayPlayerDeathParticle(const PlayerDeath& record);
  // A world is being built: remembers its width and id and gives the death and leaf
  // templates that world's materials.
  void GetCurrentDeathParticleIndex(const PlatFormType& record);
  void RainParticle(const ShowRainParticle& record);
  void SnowParticle(const ShowWinterParticle& record);
  void LeafParticle(const ShowGlowParticle& record);
  void FogParticle(const ShowFogParticle& record);
  void SandStormParticle(const ShowSandStormParticle& record);
  void OnCollectableCollected(const CollectableCollected& record);
  void OnCollectable2Collected(const Collectable2Collected& record);
  void OnCollectable3Collected(const Collectable3Collected& record);
  void OnCollectable4Collected(const Collectable4Collected& record);
  void OnCollectable5Collected(const Collectable5Collected& record);

  [[nodiscard]] const std::string& CurrentWorldId() const noexcept { return currentWorldId; }
  [[nodiscard]] int CurrentGridX() const noexcept { return currentGridX; }
  [[nodiscard]] const std::vector<engine::GameObject*>& ActiveLeafParticles() const noexcept {
    return activeLeafParticles;
  }

 private:
  // Instantiates the template where it stands, or destroys the instance.
  void ShowOrHide(engine::GameObject* templ, engine::GameObject*& instance, bool isShow);
  void PlayOnce(engine::GameObject* templ, engine::Vec3 at, float seconds);
  void PlayPickUp(engine::GameObject* templ, engine::Vec3 position);
  engine::Routine RepeatSandStorm(bool first, float period);
  void MoveSandStorm(engine::GameObject* instance, bool turn);

  EventManager* eventManager = nullptr;
  bool isAlreadyRegistered = false;

  int deathParticleIndex = 0;
  int leafParticleIndex = 0;
  std::string currentWorldId = "x1";
  int currentGridX = 0;
  engine::GameObject* activeRainParticle = nullptr;
  engine::GameObject* activeSnowParticle = nullptr;
  engine::GameObject* activeFogParticle = nullptr;
  engine::GameObject* activeSandStormParticle = nullptr;
  engine::GameObject* activeSandStorm2Particle = nullptr;
  std::vector<engine::GameObject*> activeLeafParticles;
  engine::RoutineHandle sandStorm1Repeat;
  engine::RoutineHandle sandStorm2Repeat;
};

}  // namespace game
