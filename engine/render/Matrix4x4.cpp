#include "engine/render/Matrix4x4.h"

#include <cmath>

namespace engine {

Matrix4x4 Matrix4x4::TRS(Vec3 position, Quat rotation, Vec3 scale) noexcept {
  const Vec3 x = rotation * Vec3::Right() * scale.x;
  const Vec3 y = rotation * Vec3::Up() * scale.y;
  const Vec3 z = rotation * Vec3::Forward() * scale.z;
  Matrix4x4 r;
  r.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, position.x, position.y, position.z, 1};
  return r;
}

Matrix4x4 Matrix4x4::InverseRigid(Vec3 position, Quat rotation) noexcept {
  // The inverse rotation is the transpose: the camera's axes become the rows.
  const Vec3 x = rotation * Vec3::Right();
  const Vec3 y = rotation * Vec3::Up();
  const Vec3 z = rotation * Vec3::Forward();
  Matrix4x4 r;
  r.m = {x.x,
         y.x,
         z.x,
         0,
         x.y,
         y.y,
         z.y,
         0,
         x.z,
         y.z,
         z.z,
         0,
         -x.Dot(position),
         -y.Dot(position),
         -z.Dot(position),
         1};
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fieldOfViewDegrees, float aspect, float nearClip,
                                 float farClip) noexcept {
  const float f = 1.0f / std::tan(fieldOfViewDegrees * kDegToRad * 0.5f);
  const float depth = farClip - nearClip;
  Matrix4x4 r;
  r.m = {};
  r(0, 0) = f / (aspect > 0 ? aspect : 1);
  r(1, 1) = f;
  // View depth z (positive in front) goes to clip w, so the divide happens in front.
  r(2, 2) = (farClip + nearClip) / depth;
  r(2, 3) = -2.0f * farClip * nearClip / depth;
  r(3, 2) = 1;
  return r;
}

}  // namespace engine
