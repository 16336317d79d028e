#pragma once
// Small value types shared by every layer: vectors, rotations, colours.
// Angles are in degrees at the interface, as the game's directions are yaws in degrees.

#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>

namespace engine {

// The game's float trigonometry, the same to the bit on every machine. The C library's
// float functions (acosf, asinf, atanf, atan2f, tanf) give results that differ in the
// last bit between x86-64 and arm64, which is enough for two machines to play two games;
// its double ones, rounded to float, agree. Game logic calls these, never std::sin and
// the like on floats. See docs/ARCHITECTURE.md, "Same game on every machine".
[[nodiscard]] inline float Sin(float x) noexcept {
  return static_cast<float>(std::sin(static_cast<double>(x)));
}
[[nodiscard]] inline float Cos(float x) noexcept {
  return static_cast<float>(std::cos(static_cast<double>(x)));
}
[[nodiscard]] inline float Tan(float x) noexcept {
  return static_cast<float>(std::tan(static_cast<double>(x)));
}
[[nodiscard]] inline float Asin(float x) noexcept {
  return static_cast<float>(std::asin(static_cast<double>(x)));
}
[[nodiscard]] inline float Acos(float x) noexcept {
  return static_cast<float>(std::acos(static_cast<double>(x)));
}
[[nodiscard]] inline float Atan2(float y, float x) noexcept {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

struct Vec2 {
  float x = 0, y = 0;

  constexpr Vec2 operator+(Vec2 o) const noexcept { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const noexcept { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const noexcept { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const noexcept = default;
  [[nodiscard]] float Length() const noexcept { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3 operator+(Vec3 o) const noexcept { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const noexcept { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const noexcept { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const noexcept { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const noexcept { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) noexcept { return *this = *this + o; }
  constexpr Vec3& operator-=(Vec3 o) noexcept { return *this = *this - o; }
  constexpr Vec3& operator*=(float s) noexcept { return *this = *this * s; }
  constexpr bool operator==(const Vec3&) const noexcept = default;

  [[nodiscard]] constexpr float Dot(Vec3 o) const noexcept { return x * o.x + y * o.y + z * o.z; }
  [[nodiscard]] constexpr Vec3 Cross(Vec3 o) const noexcept {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  [[nodiscard]] constexpr Vec3 Scaled(Vec3 o) const noexcept { return {x * o.x, y * o.y, z * o.z}; }
  [[nodiscard]] float Length() const noexcept { return std::sqrt(Dot(*this)); }
  [[nodiscard]] Vec3 Normalized() const noexcept {
    const float l = Length();
    return l > 1e-12f ? *this / l : Vec3{};
  }

  static constexpr Vec3 Zero() noexcept { return {0, 0, 0}; }
  static constexpr Vec3 One() noexcept { return {1, 1, 1}; }
  static constexpr Vec3 Up() noexcept { return {0, 1, 0}; }
  static constexpr Vec3 Forward() noexcept { return {0, 0, 1}; }
  static constexpr Vec3 Right() noexcept { return {1, 0, 0}; }
};

[[nodiscard]] inline float Distance(Vec3 a, Vec3 b) noexcept { return (a - b).Length(); }
[[nodiscard]] constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) noexcept { return a + (b - a) * t; }
[[nodiscard]] constexpr float Lerp(float a, float b, float t) noexcept { return a + (b - a) * t; }

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// A unit quaternion. Euler angles follow the left-handed, Y-up convention of the
// scene: yaw about +Y turns +Z (forward) toward +X (right); applied Z, then X, then Y.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quat Identity() noexcept { return {}; }
  [[nodiscard]] static Quat AngleAxis(float degrees, Vec3 axis) noexcept {
    const Vec3 a = axis.Normalized();
    const float h = degrees * kDegToRad * 0.5f;
    const float s = Sin(h);
    return {a.x * s, a.y * s, a.z * s, Cos(h)};
  }
  [[nodiscard]] static Quat Euler(Vec3 degrees) noexcept {
    return AngleAxis(degrees.y, Vec3::Up()) * AngleAxis(degrees.x, Vec3::Right()) *
           AngleAxis(degrees.z, Vec3::Forward());
  }
  [[nodiscard]] static Quat Euler(float x, float y, float z) noexcept { return Euler(Vec3{x, y, z}); }

  constexpr Quat operator*(Quat q) const noexcept {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  constexpr Vec3 operator*(Vec3 v) const noexcept {
    const Vec3 u{x, y, z};
    const Vec3 t = u.Cross(v) * 2.0f;
    return v + t * w + u.Cross(t);
  }
  constexpr bool operator==(const Quat&) const noexcept = default;
  [[nodiscard]] constexpr Quat Inverse() const noexcept { return {-x, -y, -z, w}; }
  [[nodiscard]] Quat Normalized() const noexcept {
    const float l = std::sqrt(x * x + y * y + z * z + w * w);
    return l > 1e-12f ? Quat{x / l, y / l, z / l, w / l} : Identity();
  }
  // Euler angles in degrees, each in [0, 360), the inverse of Euler() away from gimbal lock.
  [[nodiscard]] Vec3 EulerAngles() const noexcept;
};

// Spherical interpolation along the shorter arc.
[[nodiscard]] Quat Slerp(Quat a, Quat b, float t) noexcept;

// A colour with straight (not premultiplied) alpha, channels 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const noexcept = default;
  static constexpr Color White() noexcept { return {1, 1, 1, 1}; }
  static constexpr Color Black() noexcept { return {0, 0, 0, 1}; }
  static constexpr Color Clear() noexcept { return {0, 0, 0, 0}; }
};
[[nodiscard]] constexpr Color Lerp(Color a, Color b, float t) noexcept {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// "#RRGGBB" or "#RRGGBBAA" (hex digits of either case), as data files write colours;
// nothing for anything else.
[[nodiscard]] std::optional<Color> ParseHexColor(std::string_view text) noexcept;

}  // namespace engine
