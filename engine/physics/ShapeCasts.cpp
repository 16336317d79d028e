#include "engine/physics/ShapeCasts.h"

#include <bit>
#include <cmath>
#include <limits>

namespace engine::shapecast {

namespace {

float& At(Vec3& v, int axis) noexcept { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float At(const Vec3& v, int axis) noexcept { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// A ray against a capsule around the segment a-b (one rounded box edge).
std::optional<Touch> RayCapsule(Vec3 origin, Vec3 direction, float maxDistance, Vec3 a, Vec3 b,
                                float radius) noexcept {
  const Vec3 ab = b - a;
  const Vec3 ao = origin - a;
  const float abab = ab.Dot(ab);
  const float abd = ab.Dot(direction);
  const float abao = ab.Dot(ao);
  // The infinite cylinder first: the capsule lies inside it, so a touch of the
  // cylinder between the end caps is the capsule's first touch.
  const float qa = abab - abd * abd;  // direction is unit length
  if (qa > 1e-9f * abab) {
    const float qb = abab * ao.Dot(direction) - abao * abd;
    const float qc = abab * ao.Dot(ao) - abao * abao - radius * radius * abab;
    const float discriminant = qb * qb - qa * qc;
    if (discriminant < 0) return std::nullopt;
    const float t = (-qb - std::sqrt(discriminant)) / qa;
    const float s = abao + t * abd;
    if (s >= 0 && s <= abab) {
      if (t < 0 || t > maxDistance) return std::nullopt;
      const Vec3 onAxis = a + ab * (s / abab);
      return Touch{t, (origin + direction * t - onAxis) / radius};
    }
  }
  // Along the axis or past an end: one of the end caps.
  std::optional<Touch> best = RaySphere(origin, direction, maxDistance, a, radius);
  if (auto other = RaySphere(origin, direction, best ? best->distance : maxDistance, b, radius)) best = other;
  return best;
}

}  // namespace

std::optional<Touch> RayBox(Vec3 origin, Vec3 direction, float maxDistance, Vec3 halfExtents) noexcept {
  float enter = -std::numeric_limits<float>::infinity();
  float exit = maxDistance;
  int enterAxis = -1;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = At(origin, axis);
    const float d = At(direction, axis);
    const float h = At(halfExtents, axis);
    if (std::abs(d) < 1e-12f) {
      if (std::abs(o) > h) return std::nullopt;  // parallel to this slab and outside it
      continue;
    }
    float near = (-h - o) / d;
    float far = (h - o) / d;
    if (near > far) std::swap(near, far);
    if (near > enter) {
      enter = near;
      enterAxis = axis;
    }
    if (far < exit) exit = far;
    if (enter > exit) return std::nullopt;
  }
  // Starting inside (or the box behind) enters at a negative distance.
  if (enterAxis < 0 || enter < 0) return std::nullopt;
  Vec3 normal;
  At(normal, enterAxis) = At(direction, enterAxis) > 0 ? -1.0f : 1.0f;
  return Touch{enter, normal};
}

std::optional<Touch> RaySphere(Vec3 origin, Vec3 direction, float maxDistance, Vec3 center,
                               float radius) noexcept {
  const Vec3 m = origin - center;
  const float b = m.Dot(direction);
  const float c = m.Dot(m) - radius * radius;
  if (c >= 0 && b > 0) return std::nullopt;  // outside and heading away
  const float discriminant = b * b - c;
  if (discriminant < 0) return std::nullopt;
  const float t = -b - std::sqrt(discriminant);
  if (t < 0 || t > maxDistance) return std::nullopt;  // negative: started inside
  return Touch{t, (m + direction * t) / radius};
}

std::optional<Touch> SweepSphereBox(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                    Vec3 halfExtents) noexcept {
  // The grown box holds the rounded one; where the ray enters it tells which part
  // of the rounded box it can touch first: a face, an edge or a corner.
  const Vec3 grown = halfExtents + Vec3{radius, radius, radius};
  const std::optional<Touch> slab = RayBox(origin, direction, maxDistance, grown);
  if (!slab) return std::nullopt;
  const Vec3 p = origin + direction * slab->distance;
  unsigned below = 0, above = 0;  // axes on which p lies outside the original box
  for (int axis = 0; axis < 3; ++axis) {
    if (At(p, axis) < -At(halfExtents, axis)) below |= 1u << axis;
    if (At(p, axis) > At(halfExtents, axis)) above |= 1u << axis;
  }
  const unsigned outside = below | above;
  if (std::popcount(outside) <= 1) return slab;  // a face

  // The box corner on the side of p, on the axes where p is outside.
  auto corner = [&](unsigned axes) {
    Vec3 c;
    for (int axis = 0; axis < 3; ++axis) {
      const float h = At(halfExtents, axis);
      At(c, axis) = (axes & (1u << axis)) ? ((above & (1u << axis)) ? h : -h) : 0.0f;
    }
    return c;
  };
  if (std::popcount(outside) == 2) {
    // An edge: along the one axis on which p is within the box.
    const int along = std::countr_zero(~outside & 7u);
    Vec3 a = corner(outside), b = a;
    At(a, along) = -At(halfExtents, along);
    At(b, along) = At(halfExtents, along);
    return RayCapsule(origin, direction, maxDistance, a, b, radius);
  }
  // A corner: the first of the three edges that meet there.
  const Vec3 c = corner(7u);
  std::optional<Touch> best;
  for (int axis = 0; axis < 3; ++axis) {
    Vec3 other = c;
    At(other, axis) = -At(c, axis);
    if (auto touch = RayCapsule(origin, direction, best ? best->distance : maxDistance, c, other, radius))
      best = touch;
  }
  return best;
}

}  // namespace engine::shapecast
