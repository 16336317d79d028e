#pragma once
// The scene's collision world: every enabled collider of the scene, and the ray
// and sphere casts the game asks of them. One per scene; it provides itself to the
// scene (scene.Find<Physics>()) and is shared by the scene's components. There is
// no simulation: objects move only through their transforms.
//
// Sync policy: a collider is placed again only when its transform's Revision()
// changed since its last placing, so still scenery costs one comparison per sync.
//  - Every collider is checked at the start of each frame and after each fixed step
//    (the phase hooks it adds when it joins the scene), and by SyncTransforms().
//  - Colliders that moved in the last kRestingSweeps syncs, or that joined since,
//    are also checked at every query, so a query sees moves made earlier in the
//    same step by anything that is moving. A collider that had been still longer is
//    seen at its new place from the next sync on: after teleporting scenery, call
//    SyncTransforms() if a query in the same step must see it.
//  - Layers are read at query time, so a layer change counts at the next query.
//
// Lifetime: construct it after the scene and keep it while colliders may be enabled.
// If it goes first, its colliders leave the world quietly; enabling a collider after
// that is a programmer's mistake (the scene still lists the gone service).

#include <cstddef>
#include <memory>
#include <optional>

#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"
#include "engine/runtime/Liveness.h"
#include "engine/runtime/Math.h"

namespace engine {

class Scene;
class Collider;

class Physics {
 public:
  // Longest query: a longer (or infinite) distance is cut to this, which keeps float
  // precision of hit distances near a millimetre.
  static constexpr float kMaxDistance = 10000.0f;
  // Syncs without a move before a collider stops being checked at every query.
  static constexpr int kRestingSweeps = 100;

  // Joins the scene (scene.Attach: a service, and the sync hooks) and takes in the
  // colliders already enabled there.
  explicit Physics(Scene& scene);
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // The closest collider on the ray from `origin` along `direction` (need not be unit
  // length) within `maxDistance`, among layers in `mask`. Colliders the ray starts
  // inside are not reported: a ray cast from within a body finds what lies beyond it.
  [[nodiscard]] std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                  LayerMask mask = LayerMask::Everything());
  // The first collider a sphere of `radius` touches when swept from `origin` along
  // `direction` for `maxDistance`. A collider the sphere already overlaps at `origin`
  // IS reported, at distance 0 with the point on it closest to `origin` and the normal
  // facing back along the sweep: "is anything under me" must not miss what is close.
  [[nodiscard]] std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction,
                                                     float maxDistance,
                                                     LayerMask mask = LayerMask::Everything());

  // Checks every collider now and places those whose transform changed.
  void SyncTransforms();

  // Colliders in the world now.
  [[nodiscard]] std::size_t ColliderCount() const noexcept;

  // Called by Scene::Attach: syncs at the start of each frame and after each fixed step.
  void HookInto(Scene& scene);

 private:
  friend class Collider;
  struct World;
  void Add(Collider& collider);
  void Remove(Collider& collider) noexcept;
  void ShapeChanged(Collider& collider) noexcept;

  std::unique_ptr<World> world;
  LivenessPtr life = MakeLiveness();  // the scene's hooks outlive us when we go first
};

}  // namespace engine
