#pragma once
// Closed-form casts against the two collider shapes, in the shape's own frame
// (box centred at the origin, axis-aligned). Physics resolves every broadphase
// candidate with these: they are exact, and far cheaper than a general convex cast.
//
// A cast runs from `origin` along the unit vector `direction` and reports the first
// touch at a distance in [0, maxDistance]; a start already inside or touching the
// shape is not a touch (callers decide what starting inside means).

#include <optional>

#include "engine/runtime/Math.h"

namespace engine::shapecast {

struct Touch {
  float distance = 0;
  Vec3 normal;  // outward normal of the shape where it is touched
};

// A ray against a box of `halfExtents`.
[[nodiscard]] std::optional<Touch> RayBox(Vec3 origin, Vec3 direction, float maxDistance,
                                          Vec3 halfExtents) noexcept;
// A ray against a sphere.
[[nodiscard]] std::optional<Touch> RaySphere(Vec3 origin, Vec3 direction, float maxDistance, Vec3 center,
                                             float radius) noexcept;
// A sphere of `radius` swept against a box of `halfExtents`: a ray against the box
// grown by the radius, with rounded edges and corners.
[[nodiscard]] std::optional<Touch> SweepSphereBox(Vec3 origin, float radius, Vec3 direction,
                                                  float maxDistance, Vec3 halfExtents) noexcept;

}  // namespace engine::shapecast
