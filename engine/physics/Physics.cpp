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
#include "engine/physics/ShapeCasts.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"

namespace engine {

namespace {

// Bullet misbehaves with degenerate shapes; a zero size or scale becomes this.
constexpr float kMinExtent = 1e-4f;
// Marks a placing as out of date whatever the transform says.
constexpr std::uint64_t kStaleRevision = ~std::uint64_t{0};

btVector3 ToBullet(Vec3 v) noexcept { return {v.x, v.y, v.z}; }

}  // namespace

// One collider's presence in the world: its placing, kept both for the broadphase
// (Bullet's object and shapes, for the bounds) and for the exact casts (engine
// values). Bodies are pooled by the Physics and reused, shapes included.
struct PhysicsBody {
  PhysicsBody() {
    // No rounded margin: the bounds are exactly the box.
    box.setMargin(0);
    object.setUserPointer(this);
  }

  [[nodiscard]] Vec3 ToLocal(Vec3 p) const noexcept { return rotation.Inverse() * (p - position); }

  // The world point of this body closest to `p` (`p` itself when inside).
  [[nodiscard]] Vec3 ClosestPoint(Vec3 p) const noexcept {
    if (isSphere) {
      const Vec3 offset = p - position;
      return offset.Dot(offset) <= radius * radius ? p : position + offset.Normalized() * radius;
    }
    const Vec3 local = ToLocal(p);
    const Vec3 clamped{std::clamp(local.x, -halfExtents.x, halfExtents.x),
                       std::clamp(local.y, -halfExtents.y, halfExtents.y),
                       std::clamp(local.z, -halfExtents.z, halfExtents.z)};
    return position + rotation * clamped;
  }

  // First touch of a ray (sphereRadius 0) or of a swept sphere, normal in world space.
  [[nodiscard]] std::optional<shapecast::Touch> Cast(Vec3 origin, float sphereRadius, Vec3 direction,
                                                     float maxDistance) const noexcept {
    // The broadphase bounds are boxes around the whole sweep; a bounding sphere
    // against the actual line, and against the best touch so far, rejects most
    // candidates before the exact cast.
    const Vec3 toCentre = position - origin;
    const float along = toCentre.Dot(direction);
    const float reach = boundingRadius + sphereRadius;
    if (along - reach > maxDistance || along + reach < 0) return std::nullopt;
    if (toCentre.Dot(toCentre) - along * along > reach * reach) return std::nullopt;
    if (isSphere)
      return shapecast::RaySphere(origin, direction, maxDistance, position, radius + sphereRadius);
    const Vec3 localOrigin = ToLocal(origin);
    const Vec3 localDirection = rotation.Inverse() * direction;
    std::optional<shapecast::Touch> touch =
        sphereRadius > 0
            ? shapecast::SweepSphereBox(localOrigin, sphereRadius, localDirection, maxDistance, halfExtents)
            : shapecast::RayBox(localOrigin, localDirection, maxDistance, halfExtents);
    if (touch) touch->normal = rotation * touch->normal;
    return touch;
  }

  btCollisionObject object;
  btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
  btSphereShape sphere{0.5f};
  Collider* collider = nullptr;            // null while the body waits in the pool
  const GameObject* gameObject = nullptr;  // the collider's object, for its layer
  bool isSphere = false;
  Vec3 position;  // of the shape's centre
  Quat rotation;
  Vec3 halfExtents;  // a box's, scale included
  float radius = 0;  // a sphere's, scale included
  float boundingRadius = 0;
  std::uint64_t lastMovedSweep = 0;  // sweep in which it last moved or joined
  int activeIndex = -1;              // place in World::active
  int movingIndex = -1;              // place in World::moving, -1 when resting
};

namespace {

const PhysicsBody& BodyOf(const btBroadphaseProxy* proxy) noexcept {
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return *static_cast<const PhysicsBody*>(object->getUserPointer());
}

// Both queries resolve each broadphase candidate in the filter Bullet calls for
// it, with the exact casts, and always answer "no" so that Bullet's general convex
// cast never runs. The filter is const; the query object it belongs to is ours.
struct RayQuery final : btCollisionWorld::RayResultCallback {
  RayQuery(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask) noexcept
      : origin(origin), direction(direction), best(maxDistance), mask(mask) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const_cast<RayQuery*>(this)->Consider(BodyOf(proxy));
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool) override {
    return result.m_hitFraction;
  }

  void Consider(const PhysicsBody& body) noexcept {
    // A collider holding the origin is no touch for the casts: it is looked through.
    if (!mask.Contains(body.gameObject->Layer())) return;
    if (auto touch = body.Cast(origin, 0, direction, best)) {
      best = touch->distance;
      normal = touch->normal;
      hit = &body;
    }
  }

  Vec3 origin, direction;
  float best;
  LayerMask mask;
  const PhysicsBody* hit = nullptr;
  Vec3 normal;
};

struct SweepQuery final : btCollisionWorld::ConvexResultCallback {
  SweepQuery(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerMask mask) noexcept
      : origin(origin), direction(direction), radius(radius), best(maxDistance), mask(mask) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const_cast<SweepQuery*>(this)->Consider(BodyOf(proxy));
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
    return result.m_hitFraction;
  }

  void Consider(const PhysicsBody& body) noexcept {
    if (!mask.Contains(body.gameObject->Layer())) return;
    const Vec3 closest = body.ClosestPoint(origin);
    if ((closest - origin).Dot(closest - origin) < radius * radius) {
      // Already overlapping: nothing can come before it, and Bullet stops the
      // sweep once the closest fraction is 0.
      m_closestHitFraction = 0;
      best = 0;
      hit = &body;
      point = closest;
      normal = -direction;
      return;
    }
    if (auto touch = body.Cast(origin, radius, direction, best)) {
      best = touch->distance;
      hit = &body;
      normal = touch->normal;
      point = origin + direction * best - normal * radius;
    }
  }

  Vec3 origin, direction;
  float radius;
  float best;
  LayerMask mask;
  const PhysicsBody* hit = nullptr;
  Vec3 point, normal;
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
  // What the sweep over every collider reads, packed so that it stays in cache.
  struct Entry {
    const Transform* transform;
    std::uint64_t revision;  // at the last placing, or kStaleRevision
    PhysicsBody* body;
  };

  World() {
    // Pairs are never asked for: keep the broadphase from looking for them on every
    // insert and move.
    broadphase.m_deferedcollide = true;
  }

  // Places the body again if its transform or editor values changed; true if so.
  bool Sync(Entry& entry) {
    const std::uint64_t revision = entry.transform->Revision();
    if (revision == entry.revision) return false;
    entry.revision = revision;
    Place(*entry.body, *entry.transform);
    world.updateSingleAabb(&entry.body->object);
    return true;
  }

  static void Place(PhysicsBody& body, const Transform& transform) {
    const Collider& collider = *body.collider;
    const Vec3 s = transform.LossyScale();
    const Vec3 scale{std::abs(s.x), std::abs(s.y), std::abs(s.z)};
    body.position = transform.TransformPoint(collider.Center());
    body.rotation = transform.Rotation();
    if (body.isSphere) {
      const float radius = static_cast<const SphereCollider&>(collider).Radius();
      body.radius = std::max(std::abs(radius) * std::max({scale.x, scale.y, scale.z}), kMinExtent);
      body.sphere.setUnscaledRadius(body.radius);
      body.boundingRadius = body.radius;
    } else {
      const Vec3 size = static_cast<const BoxCollider&>(collider).Size();
      body.halfExtents = {std::max(std::abs(size.x) * scale.x * 0.5f, kMinExtent),
                          std::max(std::abs(size.y) * scale.y * 0.5f, kMinExtent),
                          std::max(std::abs(size.z) * scale.z * 0.5f, kMinExtent)};
      body.box.setImplicitShapeDimensions(ToBullet(body.halfExtents));
      body.boundingRadius = body.halfExtents.Length();
    }
    const Quat& q = body.rotation;
    body.object.setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBullet(body.position)));
  }

  void MarkMoving(PhysicsBody& body) noexcept {
    body.lastMovedSweep = sweep;
    if (body.movingIndex >= 0) return;
    body.movingIndex = static_cast<int>(moving.size());
    moving.push_back(&body);  // never grows here: Add reserves room for every body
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
      if (Sync(active[body->activeIndex])) body->lastMovedSweep = sweep;
  }

  void SyncAll() {
    ++sweep;
    for (Entry& entry : active)
      if (Sync(entry)) MarkMoving(*entry.body);
    // Backwards: StopMoving fills the hole with the last entry, already visited.
    for (std::size_t i = moving.size(); i-- > 0;) {
      PhysicsBody& body = *moving[i];
      if (sweep - body.lastMovedSweep > static_cast<std::uint64_t>(kRestingSweeps)) StopMoving(body);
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
  std::vector<Entry> active;         // every body in the world
  std::vector<PhysicsBody*> moving;  // bodies checked at every query
  std::uint64_t sweep = 0;
};

Physics::Physics(Scene& scene) : world(std::make_unique<World>()) {
  scene.Attach(*this);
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
  for (const World::Entry& entry : world->active) {
    entry.body->collider->physics = nullptr;
    entry.body->collider->body = nullptr;
  }
}

void Physics::HookInto(Scene& scene) {
  // The hooks check our liveness: the scene may outlive us.
  scene.AddPhaseHook(FramePhase::Input, [this, alive = life] {
    if (alive->alive) SyncTransforms();
  });
  scene.AddPhaseHook(FramePhase::FixedStep, [this, alive = life] {
    if (alive->alive) SyncTransforms();
  });
}

std::size_t Physics::ColliderCount() const noexcept { return world->active.size(); }

void Physics::SyncTransforms() { world->SyncAll(); }

void Physics::Add(Collider& collider) {
  World& w = *world;
  if (w.spare.empty()) {
    w.pool.push_back(std::make_unique<PhysicsBody>());
    // Room for every body of the pool, so that Remove and the syncs never allocate.
    w.spare.reserve(w.pool.size());
    w.moving.reserve(w.pool.size());
    w.active.reserve(w.pool.size());
    w.spare.push_back(w.pool.back().get());
  }
  PhysicsBody& body = *w.spare.back();
  w.spare.pop_back();
  body.collider = &collider;
  body.gameObject = &collider.GetGameObject();
  body.isSphere = collider.GetShape() == Collider::Shape::Sphere;
  body.object.setCollisionShape(body.isSphere ? static_cast<btCollisionShape*>(&body.sphere)
                                              : static_cast<btCollisionShape*>(&body.box));
  const Transform& transform = collider.GetTransform();
  const std::uint64_t revision = transform.Revision();
  World::Place(body, transform);
  w.world.addCollisionObject(&body.object);
  body.activeIndex = static_cast<int>(w.active.size());
  w.active.push_back({&transform, revision, &body});
  w.MarkMoving(body);
  collider.physics = this;
  collider.body = &body;
}

void Physics::Remove(Collider& collider) noexcept {
  World& w = *world;
  PhysicsBody& body = *collider.body;
  w.world.removeCollisionObject(&body.object);
  w.active[body.activeIndex] = w.active.back();
  w.active[body.activeIndex].body->activeIndex = body.activeIndex;
  w.active.pop_back();
  body.activeIndex = -1;
  if (body.movingIndex >= 0) w.StopMoving(body);
  body.collider = nullptr;
  body.gameObject = nullptr;
  w.spare.push_back(&body);
  collider.physics = nullptr;
  collider.body = nullptr;
}

void Physics::ShapeChanged(Collider& collider) noexcept {
  PhysicsBody& body = *collider.body;
  world->active[body.activeIndex].revision = kStaleRevision;
  world->MarkMoving(body);
}

std::optional<RaycastHit> Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask) {
  const float length = direction.Length();
  if (!(length > 0) || !(maxDistance > 0)) return std::nullopt;  // also refuses NaN
  const float distance = std::min(maxDistance, kMaxDistance);
  const Vec3 unit = direction / length;
  world->SyncMoving();

  RayQuery query(origin, unit, distance, mask);
  world->world.rayTest(ToBullet(origin), ToBullet(origin + unit * distance), query);
  if (!query.hit) return std::nullopt;
  Collider* collider = query.hit->collider;
  return RaycastHit{.gameObject = &collider->GetGameObject(),
                    .collider = collider,
                    .point = origin + unit * query.best,
                    .normal = query.normal,
                    .distance = query.best};
}

std::optional<RaycastHit> Physics::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                              LayerMask mask) {
  const float length = direction.Length();
  if (!(length > 0) || !(maxDistance > 0) || !(radius >= 0)) return std::nullopt;
  const float distance = std::min(maxDistance, kMaxDistance);
  const Vec3 unit = direction / length;
  const float r = std::max(radius, kMinExtent);
  world->SyncMoving();

  SweepQuery query(origin, r, unit, distance, mask);
  const btSphereShape castShape(r);  // gives the sweep its bounds
  world->world.convexSweepTest(&castShape, btTransform(btQuaternion::getIdentity(), ToBullet(origin)),
                               btTransform(btQuaternion::getIdentity(), ToBullet(origin + unit * distance)),
                               query);
  if (!query.hit) return std::nullopt;
  Collider* collider = query.hit->collider;
  return RaycastHit{.gameObject = &collider->GetGameObject(),
                    .collider = collider,
                    .point = query.point,
                    .normal = query.normal,
                    .distance = query.best};
}

}  // namespace engine
