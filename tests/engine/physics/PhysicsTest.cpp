/*
 * Places box and sphere colliders in a scene, casts rays and spheres at them, and compares the
 * hits with distances, points and normals worked out by hand. Most tests share a fixture that owns
 * one scene and the physics world built on it; the lifetime tests at the end build their own so
 * they can choose which goes first. Control runs from a change to a game object, through a query,
 * an explicit sync or a frame, to what the next cast sees. How soon a change counts depends on
 * whether the collider has come to rest, so several tests first run enough frames for that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/Scene.h"

namespace engine {
namespace {

// These run at compile time. A shift by 32 or by -1 is undefined and would not compile in a
// constant expression, so Contains has to turn away such layers before it shifts.
static_assert(LayerMask::Of(11).Contains(11) && !LayerMask::Of(11).Contains(10));
static_assert((LayerMask::Of(0) | LayerMask::Of(31)).Bits() == 0x80000001u);
static_assert(LayerMask::Everything().Contains(31) && !LayerMask::None().Contains(0));
static_assert(!LayerMask::Everything().Contains(32) && !LayerMask::Everything().Contains(-1));

// The casts are closed-form: only float rounding separates them from the exact answer.
constexpr float kTolerance = 1e-4f;

// Compares axis by axis, so a failure names the component that is off as well as the value being
// checked.
void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

class PhysicsTest : public ::testing::Test {
 protected:
  // The size is the full edge length: the default unit box reaches 0.5 to each side of its
  // position, which is where the halves in the expected distances come from. Layer and position
  // are set before the collider is added.
  GameObject& Box(Vec3 position, Vec3 size = Vec3::One(), int layer = 0, GameObject* parent = nullptr) {
    GameObject& o = scene.CreateObject("box", parent);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(position);
    o.AddComponent<BoxCollider>(size);
    return o;
  }
  GameObject& Ball(Vec3 position, float radius, int layer = 0) {
    GameObject& o = scene.CreateObject("ball");
    o.SetLayer(layer);
    o.GetTransform().SetPosition(position);
    o.AddComponent<SphereCollider>(radius);
    return o;
  }
  // A downward ray onto the point (x, z) from above everything.
  std::optional<RaycastHit> Down(float x, float z, LayerMask mask = LayerMask::Everything()) {
    // Starts at y = 10 and ends at y = -10. A collider whose top is above 10 would hold the start
    // point inside it and not be reported.
    return physics.Raycast({x, 10, z}, {0, -1, 0}, 20, mask);
  }
  // Lets every collider settle into the resting set.
  void RunUntilResting() {
    // A collider left alone for kRestingSweeps frames counts as resting. From then on a move is
    // promised to be seen only after SyncTransforms or the next frame.
    for (int i = 0; i < Physics::kRestingSweeps; ++i) scene.RunFrame(0.02f);
  }

  // Declared before physics so that it is built first and destroyed last; the physics world is
  // constructed from it.
  Scene scene;
  Physics physics{scene};
};

TEST_F(PhysicsTest, RayHitsTheNearestOfTwoBoxes) {
  GameObject& near = Box({0, 0, 5});
  GameObject& far = Box({0, 0, 10});

  // The direction has length 2, yet the distance must come back in world units: the near face is
  // at 5 - 0.5 = 4.5, not 2.25. The query has to normalise what it is given.
  const auto forward = physics.Raycast({0, 0, 0}, {0, 0, 2}, 20, LayerMask::Everything());
  ASSERT_TRUE(forward);
  EXPECT_EQ(forward->gameObject, &near);
  EXPECT_EQ(forward->collider, near.GetComponent<BoxCollider>());
  EXPECT_NEAR(forward->distance, 4.5f, kTolerance);
  ExpectNear(forward->point, {0, 0, 4.5f}, "point");
  ExpectNear(forward->normal, {0, 0, -1}, "normal");

  // From behind, the order of the boxes turns round. The far box shows its back face at 10.5, so
  // the distance is 20 - 10.5 = 9.5 and the normal points along +Z, towards the start of the ray.
  const auto backward = physics.Raycast({0, 0, 20}, {0, 0, -1}, 20, LayerMask::Everything());
  ASSERT_TRUE(backward);
  EXPECT_EQ(backward->gameObject, &far);
  EXPECT_NEAR(backward->distance, 9.5f, kTolerance);
  ExpectNear(backward->normal, {0, 0, 1}, "normal");

  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 4.4f, LayerMask::Everything())) << "short of the box";
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 1, 0}, 100, LayerMask::Everything())) << "pointing away";
}

TEST_F(PhysicsTest, MaskDecidesWhichLayersAreSeen) {
  struct Case {
    int layer;
    LayerMask mask;
    bool seen;
  };
  const Case cases[] = {
      {0, LayerMask::Everything(), true},
      {0, LayerMask::None(), false},
      {11, LayerMask::Of(11), true},
      {11, LayerMask::Of(10), false},
      {11, LayerMask::Of(10) | LayerMask::Of(11), true},
      {31, LayerMask::Of(31), true},
      {31, LayerMask::Of(0), false},
      {5, ~LayerMask::Of(5), false},
      {5, LayerMask::Everything() & ~LayerMask::Of(4), true},
  };
  for (const Case& c : cases) {
    GameObject& o = Box({0, 0, 0}, Vec3::One(), c.layer);
    EXPECT_EQ(Down(0, 0, c.mask).has_value(), c.seen) << "layer " << c.layer << " mask " << c.mask.Bits();
    // The boxes share one place, so each must leave before the next case. Left active, the layer 0
    // box of the first case would answer the mask Of(0) in the seventh, which expects no hit.
    o.SetActive(false);
  }
}

TEST_F(PhysicsTest, RayPassesThroughMaskedOutBoxesToTheNextOne) {
  Box({0, 0, 0}, Vec3::One(), /*layer=*/2);
  GameObject& obstacle = Box({0, -3, 0}, Vec3::One(), /*layer=*/11);

  // The layer 2 box is nearer but masked out. The ray goes on to the top of the obstacle at y =
  // -2.5, which is 12.5 below its start.
  const auto hit = Down(0, 0, LayerMask::Of(11));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, &obstacle);
  EXPECT_NEAR(hit->distance, 12.5f, kTolerance);
}

TEST_F(PhysicsTest, RayStartingInsideAColliderFindsWhatLiesBeyond) {
  Box({0, 0, 0}, {2, 2, 2});
  GameObject& beyond = Box({0, 0, 5});

  // The start is at the centre of the first box, whose exit face at z = 1 must not be reported.
  // The next surface is the front of the second box, at 5 - 0.5.
  const auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 20, LayerMask::Everything());
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, &beyond);
  EXPECT_NEAR(hit->distance, 4.5f, kTolerance);

  Ball({0, 0, 20}, 1);
  // The ray starts at the ball's centre and both boxes lie behind it, so leaving the sphere is the
  // one thing it could report.
  EXPECT_FALSE(physics.Raycast({0, 0, 20}, {0, 0, 1}, 100, LayerMask::Everything()))
      << "from inside a sphere";
}

TEST_F(PhysicsTest, ColliderFollowsItsObjectWithinTheSameStep) {
  GameObject& o = Box({0, 0, 0});
  o.GetTransform().SetPosition({5, 0, 0});
  // No frame or sync runs between the move and this ray: a collider that is not resting is brought
  // up to date by the query itself.
  EXPECT_FALSE(Down(0, 0));
  ASSERT_TRUE(Down(5, 0));
  EXPECT_EQ(Down(5, 0)->gameObject, &o);

  // Moved again after the frame's syncs.
  scene.RunFrame(0.02f);
  o.GetTransform().SetPosition({-5, 2, 0});
  EXPECT_FALSE(Down(5, 0));
  ASSERT_TRUE(Down(-5, 0));
  EXPECT_NEAR(Down(-5, 0)->point.y, 2.5f, kTolerance);
}

TEST_F(PhysicsTest, ColliderFollowsWhenItsParentMovesTurnsOrScales) {
  GameObject& parent = scene.CreateObject("parent");
  GameObject& child = Box({3, 0, 0}, Vec3::One(), 0, &parent);
  RunUntilResting();

  parent.GetTransform().SetPosition({0, 0, 10});
  parent.GetTransform().SetEulerAngles({0, 90, 0});
  parent.GetTransform().SetLocalScale({2, 2, 2});
  // The colliders are at rest by now, so the sync is needed before the rays below. Only the parent
  // was touched, which means the child's move has to be noticed through its world transform.
  physics.SyncTransforms();

  // Read back rather than written out, so the test does not depend on which way a positive turn
  // about Y goes. The scale doubles the offset of 3, which puts the child 6 from the parent.
  const Vec3 where = child.GetTransform().Position();
  ASSERT_GT(Distance(where, {3, 0, 0}), 1.0f) << "the parent's move carries the child";
  EXPECT_FALSE(Down(3, 0));
  const auto hit = Down(where.x, where.z);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, &child);
  // Half of the unit box is 0.5, doubled to 1.0 by the parent.
  EXPECT_NEAR(hit->point.y, where.y + 1.0f, kTolerance) << "the parent's scale doubles the box";
}

TEST_F(PhysicsTest, RestingColliderMovedIsSeenAfterASyncOrTheNextFrame) {
  GameObject& o = Box({0, 0, 0});
  RunUntilResting();

  o.GetTransform().SetPosition({8, 0, 0});
  // Without this call the ray below could still meet the old position, since the collider was at
  // rest when it moved.
  physics.SyncTransforms();
  EXPECT_TRUE(Down(8, 0));

  o.GetTransform().SetPosition({-8, 0, 0});
  // The frame does the work of the sync here. The old place must be empty as well, so the collider
  // has been moved and not added a second time.
  scene.RunFrame(0.02f);
  EXPECT_TRUE(Down(-8, 0));
  EXPECT_FALSE(Down(8, 0));

  // Moving again, it is followed within the step once more.
  o.GetTransform().SetPosition({0, 0, 8});
  // No sync this time. The move before the last frame took the collider out of the resting set, so
  // the query follows it again.
  EXPECT_TRUE(Down(0, 8));
}

TEST_F(PhysicsTest, HiddenCollidersAreNotHitAndComeBackWhenShown) {
  struct Case {
    const char* name;
    // Both receive the parent and the box, so one table can hide at either level. The lambdas that
    // destroy capture the fixture to reach its scene.
    std::function<void(GameObject& parent, GameObject& box)> hide;
    std::function<void(GameObject& parent, GameObject& box)> show;  // empty: gone for good
  };
  const Case cases[] = {
      {"object deactivated", [](GameObject&, GameObject& b) { b.SetActive(false); },
       [](GameObject&, GameObject& b) { b.SetActive(true); }},
      {"parent deactivated", [](GameObject& p, GameObject&) { p.SetActive(false); },
       [](GameObject& p, GameObject&) { p.SetActive(true); }},
      {"collider disabled",
       [](GameObject&, GameObject& b) { b.GetComponent<BoxCollider>()->SetEnabled(false); },
       [](GameObject&, GameObject& b) { b.GetComponent<BoxCollider>()->SetEnabled(true); }},
      {"object destroyed", [this](GameObject&, GameObject& b) { scene.Destroy(b); }, {}},
      {"parent destroyed", [this](GameObject& p, GameObject&) { scene.Destroy(p); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& parent = scene.CreateObject(std::string("parent of ") + c.name);
    GameObject& box = Box({0, 0, 0}, Vec3::One(), 0, &parent);
    ASSERT_TRUE(Down(0, 0));
    c.hide(parent, box);
    scene.RunFrame(0.02f);  // destruction happens at the end of the frame
    EXPECT_FALSE(Down(0, 0));
    // A hidden collider leaves the world altogether instead of being skipped during a cast.
    EXPECT_EQ(physics.ColliderCount(), 0u);
    if (!c.show) continue;
    c.show(parent, box);
    // Showing works at once, with no frame between the call and the ray.
    EXPECT_TRUE(Down(0, 0));
    // The box goes with its parent. If it stayed, the count of 0 expected in the next case would
    // be wrong.
    scene.Destroy(parent);
    scene.RunFrame(0.02f);
  }
}

TEST_F(PhysicsTest, LayerChangeCountsAtTheNextQuery) {
  GameObject& o = Box({0, 0, 0});
  RunUntilResting();
  EXPECT_FALSE(Down(0, 0, LayerMask::Of(3)));
  o.SetLayer(3);
  // Unlike a move, a new layer needs no sync even when the collider is at rest. The old layer
  // stops matching at the same moment.
  EXPECT_TRUE(Down(0, 0, LayerMask::Of(3)));
  EXPECT_FALSE(Down(0, 0, LayerMask::Of(0)));
}

TEST_F(PhysicsTest, SphereCastDownFindsWhatIsBelowWithinItsReach) {
  // The swept sphere has radius 1 in each case, so it touches this ball when the centres are 1.5
  // apart. Off centre by 1.2, that happens at a height of sqrt(1.5² - 1.2²) = 0.9; at 1.6 to the
  // side it never does. From y = 10 a sweep of 4 ends at y = 6, still too high.
  GameObject& target = Ball({0, 0, 0}, 0.5f, /*layer=*/8);
  Box({0, -1, 0}, {20, 1, 20}, /*layer=*/0);  // ground under it, masked out below
  struct Case {
    const char* name;
    Vec3 origin;
    float radius;
    float length;
    bool hit;
    float distance;
  };
  const Case cases[] = {
      {"straight above", {0, 3, 0}, 1, 4, true, 1.5f},
      {"off centre, within the radii", {1.2f, 3, 0}, 1, 4, true, 3 - 0.9f},
      {"too far above", {0, 10, 0}, 1, 4, false, 0},
      {"beside it, outside the radii", {0, 3, 1.6f}, 1, 4, false, 0},
      {"starting in touch", {0, 1.2f, 0}, 1, 4, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = physics.SphereCast(c.origin, c.radius, {0, -1, 0}, c.length, LayerMask::Of(8));
    ASSERT_EQ(hit.has_value(), c.hit);
    if (!hit) continue;
    EXPECT_EQ(hit->gameObject, &target);
    EXPECT_NEAR(hit->distance, c.distance, kTolerance);
  }

  const auto straight = physics.SphereCast({0, 3, 0}, 1, {0, -1, 0}, 4, LayerMask::Of(8));
  ASSERT_TRUE(straight);
  ExpectNear(straight->point, {0, 0.5f, 0}, "point");
  ExpectNear(straight->normal, {0, 1, 0}, "normal");
  // The centres are 1.2 apart, less than 1.5, so the sweep begins in contact. Such a hit has
  // distance 0 but still carries a usable point and normal.
  const auto overlap = physics.SphereCast({0, 1.2f, 0}, 1, {0, -1, 0}, 4, LayerMask::Of(8));
  ASSERT_TRUE(overlap);
  ExpectNear(overlap->point, {0, 0.5f, 0}, "closest point of an overlapped collider");
  ExpectNear(overlap->normal, {0, 1, 0}, "facing back along the sweep");

  // The sphere's centre stops one radius above the ground's top, at y = 0.5, after falling 2.5
  // from y = 3.
  const auto ground = physics.SphereCast({5, 3, 5}, 1, {0, -1, 0}, 4, LayerMask::Of(0));
  ASSERT_TRUE(ground);
  EXPECT_NEAR(ground->distance, 2.5f, kTolerance) << "onto the ground's top at y = -0.5";
}

TEST_F(PhysicsTest, SphereCastRoundsBoxFacesEdgesAndCorners) {
  // A unit box turned a quarter about Y (which changes nothing for a cube, except
  // that the casts go through the turned frame); a sphere of radius 1 dropped on it.
  GameObject& box = Box({0, 0, 0});
  box.GetTransform().SetEulerAngles({0, 90, 0});
  struct Case {
    const char* name;
    float x, z;
    bool hit;
    float centreYAtTouch;
    Vec3 normal;
  };
  // At x = 1.2 the centre is 0.7 beyond the edge at 0.5. With radius 1 it touches when it is
  // sqrt(1 - 0.49), about 0.714, above the top face.
  const float edgeRise = std::sqrt(1 - 0.7f * 0.7f);
  // 0.7 off on both axes leaves sqrt(1 - 0.98), about 0.141. At 1.3 the offsets are 0.8 each, and
  // 0.64 + 0.64 exceeds 1, so the sphere falls past although it would hit a box with
  // square-cornered padding.
  const float cornerRise = std::sqrt(1 - 2 * 0.7f * 0.7f);
  const float n = 0.7f, ny = edgeRise;
  const Case cases[] = {
      {"face", 0.3f, -0.2f, true, 1.5f, {0, 1, 0}},
      {"edge", 1.2f, 0, true, 0.5f + edgeRise, {n, ny, 0}},
      {"corner", 1.2f, 1.2f, true, 0.5f + cornerRise, Vec3{n, cornerRise, n}},
      {"past the corner", 1.3f, 1.3f, false, 0, {}},
      {"past the edge", 0, -1.6f, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = physics.SphereCast({c.x, 5, c.z}, 1, {0, -1, 0}, 10);
    ASSERT_EQ(hit.has_value(), c.hit);
    if (!hit) continue;
    EXPECT_NEAR(hit->distance, 5 - c.centreYAtTouch, kTolerance);
    ExpectNear(hit->normal, c.normal, "normal");
    // The radius is 1, so the contact point is the centre at touch minus the unit normal.
    ExpectNear(hit->point, Vec3{c.x, c.centreYAtTouch, c.z} - c.normal, "point");
  }
}

TEST_F(PhysicsTest, CollectableSphereCastFindsTheAnimalStandingBelow) {
  constexpr int kPlayerLayer = 9;
  Box({0, -0.5f, 0}, {20, 1, 20});  // ground, top at 0
  GameObject& animal = Box({0, 0.5f, 0}, {1, 1, 1}, kPlayerLayer);
  const Vec3 collectable{0, 1, 0};
  // The animal's top is at y = 1, so a sphere of radius 2 touches it with its centre at y = 3. The
  // starts at 3, 3.5 and 4 give sweeps of 0, 0.5 and 1; the first begins just in touch.
  for (const float above : {2.0f, 2.5f, 3.0f}) {
    const auto hit =
        physics.SphereCast(collectable + Vec3{0, above, 0}, 2, {0, -1, 0}, 4, LayerMask::Of(kPlayerLayer));
    ASSERT_TRUE(hit) << above;
    EXPECT_EQ(hit->gameObject, &animal);
  }
  // A tall animal already inside the starting sphere is still found.
  animal.GetTransform().SetLocalScale({1, 4, 1});
  EXPECT_TRUE(
      physics.SphereCast(collectable + Vec3{0, 2.5f, 0}, 2, {0, -1, 0}, 4, LayerMask::Of(kPlayerLayer)));
  // The nearest side is now at x = 5.5, well outside the radius of 2. The ground would be reached
  // within the sweep, but its layer is masked out.
  animal.GetTransform().SetPosition({6, 0.5f, 0});
  EXPECT_FALSE(
      physics.SphereCast(collectable + Vec3{0, 2.5f, 0}, 2, {0, -1, 0}, 4, LayerMask::Of(kPlayerLayer)));
}

TEST_F(PhysicsTest, ScaleSizeAndCentreShapeTheCollider) {
  GameObject& o = scene.CreateObject("scaled");
  o.GetTransform().SetLocalScale({2, 1, 3});
  // The object's scale applies to size and centre alike, so the box is 2 by 2 by 3 in the world
  // and stands on y = 0 instead of being centred there.
  auto& box = o.AddComponent<BoxCollider>(Vec3{1, 2, 1}, Vec3{0, 1, 0});
  // World box: x in [-1, 1], y in [-0, 2], z in [-1.5, 1.5].
  EXPECT_NEAR(physics.Raycast({-10, 1, 0}, {1, 0, 0}, 20)->distance, 9.0f, kTolerance);
  EXPECT_NEAR(physics.Raycast({0, 1, -10}, {0, 0, 1}, 20)->distance, 8.5f, kTolerance);
  EXPECT_NEAR(Down(0, 0)->point.y, 2.0f, kTolerance);
  EXPECT_TRUE(Down(0.9f, 1.4f));
  EXPECT_FALSE(Down(1.1f, 0));
  EXPECT_FALSE(Down(0, 1.6f));

  // Size is in local units: 2 times the X scale of 2 reaches 2 to each side, so 1.9 is now inside.
  box.SetSize({2, 2, 1});
  EXPECT_TRUE(Down(1.9f, 0)) << "a new size counts at the next query";
  box.SetCenter({0, 0, 0});
  EXPECT_NEAR(Down(0, 0)->point.y, 1.0f, kTolerance);

  // A long box turned a quarter about Y lies along Z.
  GameObject& beam = scene.CreateObject("beam");
  beam.GetTransform().SetPosition({0, 0, 30});
  beam.GetTransform().SetEulerAngles({0, 90, 0});
  beam.AddComponent<BoxCollider>(Vec3{4, 1, 1});
  // Four units long and centred on z = 30, the beam covers 28 to 32 once turned. Without the turn,
  // x = 1.5 would hit and z = 31.9 would miss.
  EXPECT_TRUE(Down(0, 31.9f));
  EXPECT_FALSE(Down(1.5f, 30));

  // A sphere takes the largest axis of a non-uniform scale.
  GameObject& ball = Ball({0, 0, -30}, 0.5f);
  ball.GetTransform().SetLocalScale({1, 3, 2});
  // 0.5 times the largest factor, 3, is 1.5. The ray at x = 1.4 below shows that this radius holds
  // along X too, where the scale is 1; the collider stays a sphere.
  EXPECT_NEAR(Down(0, -30)->point.y, 1.5f, kTolerance);
  EXPECT_TRUE(Down(1.4f, -30));
}

TEST_F(PhysicsTest, InstancesOfATemplateCollideWhereTheyArePut) {
  GameObject& prefab = scene.CreateTemplate("obstacle");
  prefab.SetLayer(11);
  prefab.AddComponent<BoxCollider>(Vec3{2, 2, 2});
  EXPECT_EQ(physics.ColliderCount(), 0u) << "templates are never in the world";

  // Each copy gets its own collider at its own place, and the template's layer comes along, as the
  // masks below require.
  GameObject& a = scene.Instantiate(prefab, {5, 0, 0}, Quat::Identity());
  GameObject& b = scene.Instantiate(prefab, {-5, 0, 0}, Quat::Identity());
  EXPECT_EQ(physics.ColliderCount(), 2u);
  const auto hitA = Down(5.9f, 0, LayerMask::Of(11));
  const auto hitB = Down(-5.9f, 0, LayerMask::Of(11));
  ASSERT_TRUE(hitA && hitB);
  EXPECT_EQ(hitA->gameObject, &a);
  EXPECT_EQ(hitA->collider, a.GetComponent<BoxCollider>());
  EXPECT_EQ(hitB->gameObject, &b);
  EXPECT_NEAR(hitA->point.y, 1.0f, kTolerance);
  // The template itself must leave nothing at the origin.
  EXPECT_FALSE(Down(0, 0));
}

TEST_F(PhysicsTest, DegenerateQueriesFindNothing) {
  Box({0, 0, 0}, {4, 4, 4});
  // A zero direction cannot be normalised, so it has to be caught before any division; otherwise
  // NaN would enter the cast. Zero and negative lengths, and a negative radius, likewise give no
  // hit.
  EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, 0, 0}, 100));
  EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 0));
  EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, -1, 0}, -5));
  EXPECT_FALSE(physics.SphereCast({0, 10, 0}, 1, {0, 0, 0}, 100));
  EXPECT_FALSE(physics.SphereCast({0, 10, 0}, -1, {0, -1, 0}, 100));
  // An endless ray is cut to the longest query, and still hits.
  EXPECT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}, std::numeric_limits<float>::infinity()));
}

TEST(PhysicsLifetime, TakesInCollidersEnabledBeforeItAndLetsThemGoWhenItGoesFirst) {
  Scene scene;
  GameObject& o = scene.CreateObject("early");
  auto& collider = o.AddComponent<SphereCollider>(1.0f);
  EXPECT_FALSE(collider.InWorld());
  {
    // The inner block ends the physics world while the scene lives on. Its constructor has to look
    // for colliders that were enabled earlier, since they had no world to join at the time.
    Physics physics(scene);
    EXPECT_EQ(scene.Find<Physics>(), &physics);
    EXPECT_TRUE(collider.InWorld());
    EXPECT_TRUE(physics.Raycast({0, 5, 0}, {0, -1, 0}, 10));
  }
  // Destroying the world must clear each collider's link to it, or the collider would later reach
  // into freed memory.
  EXPECT_FALSE(collider.InWorld());
  scene.RunFrame(0.02f);  // the hooks of the gone Physics do nothing
}

TEST(PhysicsLifetime, SceneMayGoFirst) {
  // Held by pointer so that it can be destroyed while the physics world, declared after it, is
  // still alive.
  auto scene = std::make_unique<Scene>();
  Physics physics(*scene);
  scene->CreateObject("box").AddComponent<BoxCollider>();
  EXPECT_EQ(physics.ColliderCount(), 1u);
  scene.reset();
  // The colliders sign off as their scene goes. The physics destructor then runs with no scene
  // left and must not use the reference it was given.
  EXPECT_EQ(physics.ColliderCount(), 0u);
}

}  // namespace
}  // namespace engine
