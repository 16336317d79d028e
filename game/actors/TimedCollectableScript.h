#pragma once
// A timed special collectable of kinds 2 to 5 (Collectable2Script ..
// Collectable5Script): once shown it spins, keeps a countdown bar over itself on
// the HUD, probes for the player animal with a sphere cast, and vanishes when its
// time is up unless the player reaches it first. The four kinds differ only in
// the record they fire when collected. One on each kind's template; the kind's
// spawner owns the instances and shows and hides them.

#include <functional>
#include <memory>

#include "engine/physics/LayerMask.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Routine.h"

namespace engine {
class Physics;
}

namespace game {

class Collectable2Collected;
class Collectable3Collected;
class Collectable4Collected;
class Collectable5Collected;

class EventManager;

// World position -> screen position of the scene's main camera.
using ScreenProjection = std::function<engine::Vec3(engine::Vec3 world)>;

// What the four kinds share; TimedCollectableScript<Kind> adds the kind's record.
class TimedCollectableScriptBase : public engine::Component {
 public:
  // Editor-set, per kind template (data/tunables.toml, tables Collectable2Script ..).
  float rayRadius = 2.0f;                       // radius of the sphere cast
  float rayLegth = 4.0f;                        // its length
  engine::LayerMask rayLayerMask;               // the player animal's layer
  float rayYPos = 2.0f;                         // height of the cast's origin above the instance
  static constexpr float callEveryXSec = 0.1f;  // probe interval
  int durationOfAvailability = 8;               // seconds a shown instance stays
  float spinSpeedInDegrees = 120.0f;            // about the vertical axis
  // The main camera's projection, set by scene assembly on the template; instances
  // copy it. Unset, the countdown bar is asked for at the world position itself.
  ScreenProjection mainCamera;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;

 protected:
  virtual void FireCollected(EventManager& bus, engine::GameObject* obj, engine::Vec3 position) = 0;

 private:
  engine::Routine CountdownTimer(int seconds);
  void Probe();

  float tempTime = 0;  // kept while pooled: the interval runs on from where it was
  EventManager* eventManager = nullptr;
  engine::Physics* physics = nullptr;
};

// The kind's collection record: Collectable2Collected for kind 2, and so on.
template <int Kind>
struct TimedCollectableRecord;
template <>
struct TimedCollectableRecord<2> {
  using Type = Collectable2Collected;
};
template <>
struct TimedCollectableRecord<3> {
  using Type = Collectable3Collected;
};
template <>
struct TimedCollectableRecord<4> {
  using Type = Collectable4Collected;
};
template <>
struct TimedCollectableRecord<5> {
  using Type = Collectable5Collected;
};

template <int Kind>
class TimedCollectableScript final : public TimedCollectableScriptBase {
 public:
  using Collected = typename TimedCollectableRecord<Kind>::Type;

  [[nodiscard]] std::unique_ptr<engine::Component> Clone() const override {
    return std::make_unique<TimedCollectableScript>(*this);
  }

 protected:
  void FireCollected(EventManager& bus, engine::GameObject* obj, engine::Vec3 position) override;
};

using Collectable2Script = TimedCollectableScript<2>;
using Collectable3Script = TimedCollectableScript<3>;
using Collectable4Script = TimedCollectableScript<4>;
using Collectable5Script = TimedCollectableScript<5>;

extern template class TimedCollectableScript<2>;
extern template class TimedCollectableScript<3>;
extern template class TimedCollectableScript<4>;
extern template class TimedCollectableScript<5>;

}  // namespace game
