/*
 * Swaps the radar camera's culling mask between the value saved in Start and a single-layer mask,
 * so the save has to come before either handler can run.
 */
#include "game/presentation/RadarCameras.h"

#include "engine/render/Camera.h"
#include "engine/runtime/Routine.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsWorld.h"

namespace game {

void RadarCameras::Start() {
  if (radarCamera1) CameraOriginalCullingMask = radarCamera1->cullingMask;
  if (auto* bus = EventManager::GetEventManager()) {
    bus->RegisterListener<&RadarCameras::OnTargetScoreIsAchieved>(this);
    bus->RegisterListener<&RadarCameras::OnPlayerSpawned>(this);
  }
}

void RadarCameras::OnTargetScoreIsAchieved(const TargetScoreIsAchieved&) {
  StartCoroutine(BlankAfterASecond());
}

engine::Routine RadarCameras::BlankAfterASecond() {
  co_await engine::WaitForSeconds{1};
  // The & 31 keeps the shift count within the 32-bit mask, since shifting by a negative count is
  // undefined.
  if (radarCamera1) radarCamera1->cullingMask = std::uint32_t{1} << (nothingLayer & 31);
}

void RadarCameras::OnPlayerSpawned(const PlayerSpawned&) {
  if (radarCamera1) radarCamera1->cullingMask = CameraOriginalCullingMask;
}

}  // namespace game
