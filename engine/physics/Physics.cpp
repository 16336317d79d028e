#include "engine/physics/Physics.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"

namespace engine {

namespace {

// Bullet misbehaves with degenerate shapes; a zero size or scale becomes this.
constexpr float kMinExtent = 1e-4f;

btVector3 ToBullet(Vec3 v) noexcept { return {v.x, v.y, v.z}; }
Vec3 FromBullet(const btVector3& v) noexcept { return {v.x(), v.y(), v.z()}; }

}  // namespace

// One collider's presence in the world. Bodies are pooled by the Physics and
// reused, shapes included, so enabling a collider again does not build anything.
struct PhysicsBody {
  PhysicsBody() {
    // No rounded margin: the box is exactly its size, and a thin box stays a box.
    box.setMargin(0);
    object.setUserPointer(this);
  }

  // The world point of this body closest to `p` (`p` itself when inside).
  [[nodiscard]] btVector3 ClosestPoint(const btVector3& p) const noexcept {
    const btTransform& placing = object.getWorldTransform();
    btVector3 local = placing.invXform(p);
    if (collider->GetShape() == Collider::Shape::Sphere) {
      const btScalar r = sphere.getRadius();
      if (local.length2() > r * r) local = local.normalized() * r;
    } else {
      const btVector3& h = box.getHalfExtentsWithoutMargin();
      local.setValue(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                     std::clamp(local.z(), -h.z(), h.z()));
    }
    return placing * local;
  }

  // Strictly inside: a point on the surface is outside.
  [[nodiscard]] bool Contains(const btVector3& p) const noexcept {
    const btVector3 local = object.getWorldTransform().invXform(p);
    if (collider->GetShape() == Collider::Shape::Sphere) {
      const btScalar r = sphere.getRadius();
      return local.length2() < r * r;
    }
    const btVector3& h = box.getHalfExtentsWithoutMargin();
    return std::abs(local.x()) < h.x() && std::abs(local.y()) < h.y() && std::abs(local.z()) < h.z();
  }

  btCollisionObject object;
  btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
  btSphereShape sphere{0.5f};
  Collider* collider = nullptr;      // null while the body waits in the pool
  std::uint64_t revision = 0;        // transform revision at the last placing
  std::uint64_t lastMovedSweep = 0;  // sweep in which it last moved or joined
  int activeIndex = -1;              // place in World::active
  int movingIndex = -1;              // place in World::moving, -1 when resting
  bool stale = false;                // editor values changed since the last placing
};

namespace {

PhysicsBody& BodyOf(const btBroadphaseProxy* proxy) noexcept {
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return *static_cast<PhysicsBody*>(object->getUserPointer());
}

bool SeenBy(const PhysicsBody& body, LayerMask mask) noexcept {
  return mask.Contains(body.collider->GetGameObject().Layer());
}

// Closest hit of a ray, skipping colliders that hold the ray's origin.
struct RayQuery final : btCollisionWorld::RayResultCallback {
  RayQuery(const btVector3& from, LayerMask mask) noexcept : from(from), mask(mask) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const PhysicsBody& body = BodyOf(proxy);
    return SeenBy(body, mask) && !body.Contains(from);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool /*normalInWorldSpace*/) override {
    // Convex shapes report in world space, and only hits closer than the best so far.
    m_closestHitFraction = result.m_hitFraction;
    m_collisionObject = result.m_collisionObject;
    normal = result.m_hitNormalLocal;
    return result.m_hitFraction;
  }

  btVector3 from;
  LayerMask mask;
  btVector3 normal{0, 0, 0};
};

// First hit of a swept sphere. Colliders overlapping the sphere where it starts are
// found in the broadphase filter, the one place each candidate passes before the
// narrow phase (which does not report starting overlaps reliably), and end the sweep.
struct SweepQuery final : btCollisionWorld::ConvexResultCallback {
  SweepQuery(const btVector3& origin, btScalar radius, LayerMask mask) noexcept
      : origin(origin), radius(radius), mask(mask) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const PhysicsBody& body = BodyOf(proxy);
    if (!SeenBy(body, mask)) return false;
    const btVector3 closest = body.ClosestPoint(origin);
    if ((closest - origin).length2() < radius * radius) {
      // Bullet's filter is const, but the query it belongs to is ours and not const.
      auto& self = const_cast<SweepQuery&>(*this);
      self.m_closestHitFraction = 0;  // nothing comes before it; the sweep stops here
      self.hit = &body;
      self.point = closest;
      self.overlapped = true;
      return false;
    }
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                           bool /*normalInWorldSpace*/) override {
    m_closestHitFraction = result.m_hitFraction;
    hit = static_cast<const PhysicsBody*>(result.m_hitCollisionObject->getUserPointer());
    point = result.m_hitPointLocal;
    normal = result.m_hitNormalLocal;
    return result.m_hitFraction;
  }

  btVector3 origin;
  btScalar radius;
  LayerMask mask;
  const PhysicsBody* hit = nullptr;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 0, 0};
  bool overlapped = false;
};

btDefaultCollisionConstructionInfo SmallPools() {
  // Nothing here collides pairs, so the manifold and algorithm pools stay unused.
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 1;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 1;
  return info;
}

}  // namespace

struct Physics::World {
  World() {
    // Pairs are never asked for: keep the broadphase from looking for them on every
    // insert and move.
    broadphase.m_deferedcollide = true;
  }

  // Places the body from its collider and transform; true when anything changed.
  bool Sync(PhysicsBody& body) {
    const Transform& transform = body.collider->GetTransform();
    const std::uint64_t revision = transform.Revision();
    if (revision == body.revision && !body.stale) return false;
    body.revision = revision;
    body.stale = false;
    Place(body, transform);
    world.updateSingleAabb(&body.object);
    return true;
  }

  static void Place(PhysicsBody& body, const Transform& transform) {
    const Collider& collider = *body.collider;
    const Vec3 s = transform.LossyScale();
    const Vec3 scale{std::abs(s.x), std::abs(s.y), std::abs(s.z)};
    if (collider.GetShape() == Collider::Shape::Box) {
      const Vec3 size = static_cast<const BoxCollider&>(collider).Size();
      body.box.setImplicitShapeDimensions(btVector3(std::max(std::abs(size.x) * scale.x * 0.5f, kMinExtent),
                                                    std::max(std::abs(size.y) * scale.y * 0.5f, kMinExtent),
                                                    std::max(std::abs(size.z) * scale.z * 0.5f, kMinExtent)));
    } else {
      const float radius = static_cast<const SphereCollider&>(collider).Radius();
      const float largest = std::max({scale.x, scale.y, scale.z});
      body.sphere.setUnscaledRadius(std::max(std::abs(radius) * largest, kMinExtent));
    }
    const Quat q = transform.Rotation();
    body.object.setWorldTransform(
        btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBullet(transform.TransformPoint(collider.Center()))));
  }

  void MarkMoving(PhysicsBody& body) {
    body.lastMovedSweep = sweep;
    if (body.movingIndex >= 0) return;
    body.movingIndex = static_cast<int>(moving.size());
    moving.push_back(&body);
  }

  void StopMoving(PhysicsBody& body) noexcept {
    PhysicsBody* last = moving.back();
    moving[body.movingIndex] = last;
    last->movingIndex = body.movingIndex;
    moving.pop_back();
    body.movingIndex = -1;
  }

  // The cheap check every query makes: only what has been moving lately.
  void SyncMoving() {
    for (PhysicsBody* body : moving)
      if (Sync(*body)) body->lastMovedSweep = sweep;
  }

  void SyncAll() {
    ++sweep;
    for (PhysicsBody* body : active)
      if (Sync(*body)) MarkMoving(*body);
    // Backwards: StopMoving fills the hole with the last entry, already visited.
    for (std::size_t i = moving.size(); i-- > 0;) {
      PhysicsBody& body = *moving[i];
      if (sweep - body.lastMovedSweep > static_cast<std::uint64_t>(kRestingSweeps)) StopMoving(body);
    }
    // Inserting one by one leaves the broadphase tree unbalanced, which slows every
    // query; rebuild it after a batch of arrivals (a world being built, a level
    // loading). Single arrivals in a running world stay well under the threshold.
    if (arrivals >= 16 && arrivals * 4 >= active.size()) {
      broadphase.m_sets[0].optimizeTopDown();
      arrivals = 0;
    }
  }

  // Declaration order is teardown order reversed: the collision world goes before
  // the bodies it lists and the broadphase it uses.
  btDefaultCollisionConfiguration configuration{SmallPools()};
  btCollisionDispatcher dispatcher{&configuration};
  btNullPairCache pairCache;
  btDbvtBroadphase broadphase{&pairCache};
  std::vector<std::unique_ptr<PhysicsBody>> pool;
  std::vector<PhysicsBody*> spare;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  std::vector<PhysicsBody*> active;  // every body in the world
  std::vector<PhysicsBody*> moving;  // bodies checked at every query
  std::uint64_t sweep = 0;
  std::size_t arrivals = 0;  // bodies added since the broadphase tree was last rebuilt
};

Physics::Physics(Scene& scene) : world(std::make_unique<World>()) {
  scene.Provide<Physics>(*this);
  // The hooks check our liveness: the scene may outlive us.
  scene.AddPhaseHook(FramePhase::Input, [this, alive = life] {
    if (alive->alive) SyncTransforms();
  });
  scene.AddPhaseHook(FramePhase::FixedStep, [this, alive = life] {
    if (alive->alive) SyncTransforms();
  });
  scene.ForEachObject([this](GameObject& object) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
      auto* collider = dynamic_cast<Collider*>(&object.ComponentAt(i));
      if (collider && !collider->physics && collider->IsActiveAndEnabled()) Add(*collider);
    }
  });
  world->SyncAll();
}

Physics::~Physics() {
  life->alive = false;
  for (PhysicsBody* body : world->active) {
    body->collider->physics = nullptr;
    body->collider->body = nullptr;
  }
}

std::size_t Physics::ColliderCount() const noexcept { return world->active.size(); }

void Physics::SyncTransforms() { world->SyncAll(); }

void Physics::Add(Collider& collider) {
  World& w = *world;
  if (w.spare.empty()) {
    w.pool.push_back(std::make_unique<PhysicsBody>());
    // Room for every body of the pool, so Remove and the syncs never allocate.
    w.spare.reserve(w.pool.size());
    w.moving.reserve(w.pool.size());
    w.spare.push_back(w.pool.back().get());
  }
  PhysicsBody& body = *w.spare.back();
  w.spare.pop_back();
  body.collider = &collider;
  body.stale = false;
  body.object.setCollisionShape(collider.GetShape() == Collider::Shape::Box
                                    ? static_cast<btCollisionShape*>(&body.box)
                                    : static_cast<btCollisionShape*>(&body.sphere));
  const Transform& transform = collider.GetTransform();
  body.revision = transform.Revision();
  World::Place(body, transform);
  w.world.addCollisionObject(&body.object);
  body.activeIndex = static_cast<int>(w.active.size());
  w.active.push_back(&body);
  w.MarkMoving(body);
  ++w.arrivals;
  collider.physics = this;
  collider.body = &body;
}

void Physics::Remove(Collider& collider) noexcept {
  World& w = *world;
  PhysicsBody& body = *collider.body;
  w.world.removeCollisionObject(&body.object);
  PhysicsBody* last = w.active.back();
  w.active[body.activeIndex] = last;
  last->activeIndex = body.activeIndex;
  w.active.pop_back();
  body.activeIndex = -1;
  if (body.movingIndex >= 0) w.StopMoving(body);
  body.collider = nullptr;
  w.spare.push_back(&body);
  collider.physics = nullptr;
  collider.body = nullptr;
}

void Physics::ShapeChanged(Collider& collider) noexcept {
  PhysicsBody& body = *collider.body;
  body.stale = true;
  world->MarkMoving(body);
}

std::optional<RaycastHit> Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask) {
  const float length = direction.Length();
  if (!(length > 0) || !(maxDistance > 0)) return std::nullopt;  // also refuses NaN
  const float distance = std::min(maxDistance, kMaxDistance);
  const Vec3 unit = direction / length;
  world->SyncMoving();

  const btVector3 from = ToBullet(origin);
  RayQuery query(from, mask);
  world->world.rayTest(from, ToBullet(origin + unit * distance), query);
  if (!query.m_collisionObject) return std::nullopt;
  Collider* collider = static_cast<const PhysicsBody*>(query.m_collisionObject->getUserPointer())->collider;
  const float travelled = query.m_closestHitFraction * distance;
  return RaycastHit{.gameObject = &collider->GetGameObject(),
                    .collider = collider,
                    .point = origin + unit * travelled,
                    .normal = FromBullet(query.normal),
                    .distance = travelled};
}

std::optional<RaycastHit> Physics::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                              LayerMask mask) {
  const float length = direction.Length();
  if (!(length > 0) || !(maxDistance > 0) || !(radius >= 0)) return std::nullopt;
  const float distance = std::min(maxDistance, kMaxDistance);
  const Vec3 unit = direction / length;
  const float r = std::max(radius, kMinExtent);
  world->SyncMoving();

  const btVector3 from = ToBullet(origin);
  const btSphereShape castShape(r);
  SweepQuery query(from, r, mask);
  world->world.convexSweepTest(&castShape, btTransform(btQuaternion::getIdentity(), from),
                               btTransform(btQuaternion::getIdentity(), ToBullet(origin + unit * distance)),
                               query);
  if (!query.hit) return std::nullopt;
  Collider* collider = query.hit->collider;
  const float travelled = query.overlapped ? 0.0f : query.m_closestHitFraction * distance;
  return RaycastHit{.gameObject = &collider->GetGameObject(),
                    .collider = collider,
                    .point = FromBullet(query.point),
                    .normal = query.overlapped ? -unit : FromBullet(query.normal),
                    .distance = travelled};
}

}  // namespace engine
