#pragma once
// The player animal's movement over the grid: it runs on in the last chosen
// compass direction, one fixed distance per physics step, until the way ahead
// ends. Four short downward probes, one just ahead in each direction, keep the
// open directions: a probe that finds ground opens its direction, a probe in the
// direction of travel that finds no ground or an obstacle (layer 11) closes it and
// the animal stops. A probe that touches an object tagged "Enemy" is a hit: each
// enemy counts once per pass, however many probes it reaches, and once the run has
// taken the animal off the field (a game over) nothing more can hit it in that pass.
// One on every player template; the spawner activates, deactivates and destroys it.

#include <vector>

#include "engine/physics/LayerMask.h"
#include "engine/runtime/Component.h"
#include "game/core/constants/Directions.h"

namespace engine {
class Physics;
}

namespace game {

class DeActivatePlayer;
class TouchRegistered;
class UpdateLayerMask;

class EventManager;
struct GridProbeSettings;

class PlayerMovement final : public engine::Cloneable<PlayerMovement> {
 public:
  // Editor-set, per player template.
  float speed = 0.1f;                          // distance per physics step
  float doubleSpeed = 0.2f;                    // after a repeated swipe in the direction of travel
  float rayLegth = 3.0f;                       // length of each probe
  engine::LayerMask rayLayerMask;              // replaced on activation
  engine::LayerMask inVulnerableRayLayerMask;  // the probes' mask right after activation
  bool isFreeze = true;
  float rayCenterPoint = 1.0f;  // height of the probe origins above the animal
  float rayDistance = 0.7f;     // how far ahead of the animal each probe starts

  static constexpr int FORWARD = Directions::FORWARD;
  static constexpr int RIGHT = Directions::RIGHT;
  static constexpr int BACKWARD = Directions::BACKWARD;
  static constexpr int LEFT = Directions::LEFT;
  static constexpr int STOP = Directions::STOP;
  static constexpr float callEveryXSec = 0.025f;  // probe interval: every second 0.02 s step

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  void GetTouchInput(const TouchRegistered& record);
  void UpdateLayerMak(const UpdateLayerMask& record);
  void OnDeActivatePlayer(const DeActivatePlayer& record);
  // Takes the animal off the field and reports the hit.
  void HitByEnemy();

  [[nodiscard]] int CurrentDirection() const noexcept { return currentDirection; }
  [[nodiscard]] float CurrentSpeed() const noexcept { return currentSpeed; }
  [[nodiscard]] bool IsOpen(int direction) const noexcept;

 private:
  void PrepareRays();
  [[nodiscard]] GridProbeSettings Probes() const noexcept;
  void ProceedWithCurrentDirection();

  std::vector<int> availableDirections;
  int currentDirection = -1;
  int checkedDirection = -1;  // the way of travel the probes last looked along
  float currentSpeed = 0;
  float tempTime = 0;
  int touchDirection = -1;
  EventManager* eventManager = nullptr;
  engine::Physics* physics = nullptr;
  bool isAlreadyRegistered = false;
  // Set when the run takes the animal off the field (game over, end of a preview);
  // cleared by the next activation.
  bool isTakenOffField = false;
};

}  // namespace game
