#pragma once
// A 4x4 matrix of floats, column-major as OpenGL reads it: element (row, column) is
// m[column * 4 + row]. Used for model, view and projection transforms; the scene is
// left-handed with y up and z forward, and projections map it straight to GL's clip
// space (whose depth axis also points away from the viewer), so no axis is flipped.

#include <array>

#include "engine/runtime/Math.h"

namespace engine {

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
};

struct Matrix4x4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  [[nodiscard]] static constexpr Matrix4x4 Identity() noexcept { return {}; }
  // Scale, then rotate, then translate: the placement of an object in its parent.
  [[nodiscard]] static Matrix4x4 TRS(Vec3 position, Quat rotation, Vec3 scale) noexcept;
  // The inverse of an unscaled placement: world to the view of a camera at `position`
  // looking along rotation * forward.
  [[nodiscard]] static Matrix4x4 InverseRigid(Vec3 position, Quat rotation) noexcept;
  // Vertical field of view in degrees; depth between near and far maps to -1..1.
  [[nodiscard]] static Matrix4x4 Perspective(float fieldOfViewDegrees, float aspect, float nearClip,
                                             float farClip) noexcept;

  [[nodiscard]] constexpr float operator()(int row, int column) const noexcept { return m[column * 4 + row]; }
  [[nodiscard]] constexpr float& operator()(int row, int column) noexcept { return m[column * 4 + row]; }

  [[nodiscard]] constexpr Matrix4x4 operator*(const Matrix4x4& o) const noexcept {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += (*this)(row, k) * o(k, c);
        r(row, c) = s;
      }
    return r;
  }
  [[nodiscard]] constexpr Vec4 operator*(Vec4 v) const noexcept {
    const auto row = [&](int r) { return m[r] * v.x + m[4 + r] * v.y + m[8 + r] * v.z + m[12 + r] * v.w; };
    return {row(0), row(1), row(2), row(3)};
  }
  // A point (w = 1) through the matrix, with the perspective divide.
  [[nodiscard]] Vec3 MultiplyPoint(Vec3 p) const noexcept {
    const Vec4 r = *this * Vec4{p.x, p.y, p.z, 1};
    const float w = r.w != 0 ? r.w : 1;
    return {r.x / w, r.y / w, r.z / w};
  }
};

}  // namespace engine
