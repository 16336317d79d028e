#pragma once
// A roaming enemy: it runs straight on over the grid, one fixed distance per
// physics step, and turns to a random open direction when its way ends. The open
// directions come from the same four downward probes the player animal uses. It
// never looks for the player: the player's probes find the enemy by its tag.
// One on every enemy template; EnemySpawner makes, places and destroys the enemies.

#include <vector>

#include "engine/physics/LayerMask.h"
#include "engine/runtime/Component.h"
#include "game/core/constants/Directions.h"

namespace engine {
class Physics;
}

namespace game {

struct GridProbeSettings;

class EnemyMovement final : public engine::Cloneable<EnemyMovement> {
 public:
  // Editor-set, per enemy template (data/tunables.toml, table EnemyMovement).
  float speed = 0.08f;             // distance per physics step
  float rayLegth = 3.0f;           // probe length
  engine::LayerMask rayLayerMask;  // ground and obstacles; never the enemies themselves
  float rayCenterPoint = 1.0f;     // height of the probe origins above the enemy
  float rayDistance = 0.7f;        // how far ahead of the enemy each probe starts

  static constexpr int FORWARD = Directions::FORWARD;
  static constexpr int RIGHT = Directions::RIGHT;
  static constexpr int BACKWARD = Directions::BACKWARD;
  static constexpr int LEFT = Directions::LEFT;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  [[nodiscard]] int CurrentDirection() const noexcept { return currentDirection; }
  [[nodiscard]] const std::vector<int>& AvailableDirections() const noexcept { return availableDirections; }
  [[nodiscard]] bool IsOpen(int direction) const noexcept;

 private:
  void PrepareRays();
  [[nodiscard]] GridProbeSettings Probes() const noexcept;
  void Step();

  std::vector<int> availableDirections;
  int currentDirection = FORWARD;
  float callEveryXSec = 0.1f;  // set on the first frame from the speed
  float tempTime = 0;
  engine::Physics* physics = nullptr;
};

}  // namespace game
