#pragma once
// Owns the one player animal: makes it from the world's template when asked,
// brings it back to the spawn point 1.5 s after a hit that leaves health, takes it
// off the field on request, and keeps it invulnerable for a while after every
// spawn, revival and protection by swapping the mask its probes use (the
// invulnerable mask leaves out the enemies' layer). The latest protection wins.

#include "engine/physics/LayerMask.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/Routine.h"

namespace engine {
class GameObject;
}

namespace game {

class ContinuePlaying;
class DeActivatePlayer;
class EnableInvulnerablility;
class GoToHome;
class SpawnPlayer;
class TargetScoreIsAchieved;

class EventManager;

class PlayerSpawner final : public engine::Component {
 public:
  // Editor-set.
  engine::Vec3 playerSpawnPosition;
  engine::LayerMask inVulnerableRayLayerMask;
  engine::LayerMask vulnerableRayLayerMask;
  engine::GameObject* immortalityPS = nullptr;  // template of the protective effect; may be absent
  int initialSafePeriod = 5;                    // seconds of invulnerability after a spawn or revival
  float reviveAfterSeconds = 1.5f;

  void OnEnable() override;

  void SpawnNewPlayer(const SpawnPlayer& record);
  void StartFromBeginning(const ContinuePlaying& record);
  void OnEnableInvulnerablility(const EnableInvulnerablility& record);
  void DisableCollider(const TargetScoreIsAchieved& record);
  void DeactivatePlayer(const DeActivatePlayer& record);
  void OnGoToHome(const GoToHome& record);

  // Protection for d whole seconds: enemies cannot hit until d seconds after the
  // latest protection began.
  void ImmortalityEnabled(int d);

  [[nodiscard]] engine::GameObject* ActivePlayer() const noexcept { return activePlayer.Get(); }

 private:
  engine::Routine ChangeLayerMask(int d);
  engine::Routine WaitAndRestartPlayer();
  void CancelRevival();
  void SendMask(engine::LayerMask mask);

  EventManager* eventManager = nullptr;
  engine::Ref<engine::GameObject> activePlayer;
  engine::RoutineHandle layerMaskRoutine;
  engine::RoutineHandle revivalRoutine;
  bool isAlreadyRegistered = false;
};

}  // namespace game
