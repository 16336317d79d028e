#pragma once
// A normal collectable (a carrot): it spins in place and, every short while, casts
// a sphere down over itself; touching the player animal reports it collected. The
// run scores it and has the spawner put it back in the pool. One on the carrot
// template; CollectableSpawner owns the instances.

#include "engine/physics/LayerMask.h"
#include "engine/runtime/Component.h"

namespace engine {
class Physics;
}

namespace game {

class EventManager;

class CollectableScript final : public engine::Cloneable<CollectableScript> {
 public:
  // Editor-set, on the carrot template (data/tunables.toml, table CollectableScript).
  float rayRadius = 2.0f;                        // radius of the sphere cast
  float rayLegth = 4.0f;                         // length of the sphere cast
  engine::LayerMask rayLayerMask;                // the player animal's layer, nothing that stands on the grid
  float rayYPos = 2.0f;                          // height of the cast's origin above the carrot
  static constexpr float callEveryXSec = 0.02f;  // probe interval
  float spinSpeedInDegrees = 90.0f;              // about the vertical axis

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void Probe();

  float tempTime = 0;  // kept while pooled: the interval runs on from where it was
  EventManager* eventManager = nullptr;
  engine::Physics* physics = nullptr;
};

}  // namespace game
