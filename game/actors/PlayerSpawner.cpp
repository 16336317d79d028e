#include "game/actors/PlayerSpawner.h"

#include <spdlog/spdlog.h>

#include "engine/physics/Collider.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsScreens.h"

namespace game {

void PlayerSpawner::OnEnable() {
  if (isAlreadyRegistered) return;
  eventManager = EventManager::GetEventManager();
  UIEventManager* ui = UIEventManager::GetUIEventManager();
  if (!eventManager || !ui) return;
  isAlreadyRegistered = true;
  eventManager->RegisterListener<&PlayerSpawner::SpawnNewPlayer>(this);
  eventManager->RegisterListener<&PlayerSpawner::StartFromBeginning>(this);
  eventManager->RegisterListener<&PlayerSpawner::OnEnableInvulnerablility>(this);
  eventManager->RegisterListener<&PlayerSpawner::DisableCollider>(this);
  eventManager->RegisterListener<&PlayerSpawner::DeactivatePlayer>(this);
  ui->RegisterListener<&PlayerSpawner::OnGoToHome>(this);
}

void PlayerSpawner::SpawnNewPlayer(const SpawnPlayer& record) {
  if (!record.player) {
    spdlog::error("A player spawn was asked for without a player template; the world has none");
    return;
  }
  CancelRevival();
  // The old animal's movement removes its own handlers when it is destroyed.
  if (activePlayer) GetScene().Destroy(*activePlayer);
  engine::GameObject& player =
      GetScene().Instantiate(*record.player, playerSpawnPosition, engine::Quat::Identity());
  // An inactive template stays inactive when copied: the animal is meant to be on the field.
  player.SetActive(true);
  activePlayer = engine::Ref<engine::GameObject>(player);
  eventManager->FireEvent(PlayerSpawned{.player = &player});
  ImmortalityEnabled(initialSafePeriod);
}

void PlayerSpawner::ImmortalityEnabled(int d) {
  SendMask(inVulnerableRayLayerMask);
  if (immortalityPS && activePlayer) {
    engine::Scene& scene = GetScene();
    engine::GameObject& effect = scene.Instantiate(*immortalityPS, activePlayer.Get());
    scene.Destroy(effect, static_cast<float>(d));
  }
  // The latest protection decides when the animal becomes vulnerable again, even
  // when it is shorter than one still running.
  if (layerMaskRoutine) StopCoroutine(layerMaskRoutine);
  layerMaskRoutine = StartCoroutine(ChangeLayerMask(d));
}

engine::Routine PlayerSpawner::ChangeLayerMask(int d) {
  co_await engine::WaitForSeconds{static_cast<float>(d)};
  SendMask(vulnerableRayLayerMask);
  layerMaskRoutine = {};
}

void PlayerSpawner::OnEnableInvulnerablility(const EnableInvulnerablility& record) {
  ImmortalityEnabled(record.durationOfEffect);
}

void PlayerSpawner::StartFromBeginning(const ContinuePlaying&) {
  CancelRevival();
  revivalRoutine = StartCoroutine(WaitAndRestartPlayer());
}

engine::Routine PlayerSpawner::WaitAndRestartPlayer() {
  co_await engine::WaitForSeconds{reviveAfterSeconds};
  revivalRoutine = {};
  if (!activePlayer) co_return;
  activePlayer->GetTransform().SetPosition(playerSpawnPosition);
  activePlayer->SetActive(true);
  ImmortalityEnabled(initialSafePeriod);
}

void PlayerSpawner::CancelRevival() {
  if (revivalRoutine) StopCoroutine(revivalRoutine);
}

void PlayerSpawner::DisableCollider(const TargetScoreIsAchieved&) {
  // The handle stays stored: the animal is untouchable until the next spawn replaces it.
  if (layerMaskRoutine) GetScene().Routines().Stop(layerMaskRoutine);
  if (activePlayer)
    if (auto* collider = activePlayer->GetComponent<engine::Collider>()) collider->SetEnabled(false);
  SendMask(inVulnerableRayLayerMask);
}

void PlayerSpawner::DeactivatePlayer(const DeActivatePlayer&) {
  if (!activePlayer) return;
  spdlog::info("Stupid flag");
  // A revival still waiting would put the animal back on a field it has left.
  CancelRevival();
  activePlayer->SetActive(false);
}

void PlayerSpawner::OnGoToHome(const GoToHome&) {
  if (!activePlayer) return;
  CancelRevival();
  activePlayer->SetActive(false);
}

void PlayerSpawner::SendMask(engine::LayerMask mask) {
  eventManager->FireEvent(UpdateLayerMask{.LayerMask = static_cast<std::int32_t>(mask.Bits())});
}

}  // namespace game
