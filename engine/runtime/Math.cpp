/*
 * Reads Euler angles back from a rotation, blends two rotations and parses hex colours. The
 * functions share no state. Angles found by EulerAngles pass through Wrap360, and colour digits
 * through HexDigit, whose -1 rejects the whole text.
 */
#include "engine/runtime/Math.h"

#include <algorithm>

namespace engine {

namespace {
// fmod keeps the sign, so -90 becomes 270; a tiny negative can round to exactly 360 when shifted,
// which the last test turns into 0.
float Wrap360(float degrees) noexcept {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  // Values a hair below 360 after rounding read better as 0.
  return d >= 359.9995f ? 0.0f : d;
}
}  // namespace

Vec3 Quat::EulerAngles() const noexcept {
  // Inverse of Y * X * Z: pitch from the rotated forward's height, yaw and roll from the rest.
  const float sinX = std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f);
  float ex, ey, ez;
  // Near straight up or down, yaw and roll turn about the same axis, so yaw takes both: Euler(90,
  // 30, 10) reads back as (90, 20, 0).
  if (std::abs(sinX) > 0.99999f) {
    ex = std::copysign(90.0f, sinX);
    ey = Atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
    ez = 0;
  } else {
    ex = Asin(sinX) * kRadToDeg;
    ey = Atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
    ez = Atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
  }
  return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

Quat Slerp(Quat a, Quat b, float t) noexcept {
  float cosTheta = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; negating one picks the shorter arc.
  if (cosTheta < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  // Nearly equal rotations would divide by a sine close to 0 below.
  if (cosTheta > 0.9995f) {
    return Quat{Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t), Lerp(a.w, b.w, t)}.Normalized();
  }
  const float theta = Acos(cosTheta);
  const float s = Sin(theta);
  const float wa = Sin((1 - t) * theta) / s;
  const float wb = Sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

namespace {

int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Color> ParseHexColor(std::string_view text) noexcept {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  // Alpha stays 1 for "#RRGGBB", where the loop runs three times: "#FF8000" gives 1, 128/255, 0,
  // 1.
  float channels[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int high = HexDigit(text[1 + i * 2]), low = HexDigit(text[2 + i * 2]);
    if (high < 0 || low < 0) return std::nullopt;
    channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace engine
