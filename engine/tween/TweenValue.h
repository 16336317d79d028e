#pragma once
// The value types a tween can animate, and how each one is carried inside the
// manager: as up to four floats, so every tween fits one fixed-size pooled slot.
// Ints are carried as floats and rounded on the way out.

#include <cmath>
#include <cstdint>

#include "engine/runtime/Math.h"

namespace engine {

enum class TweenValueKind : std::uint8_t { Float, Int, Vec2, Vec3, Quat, Color };

template <class T>
struct TweenValueTraits;

template <>
struct TweenValueTraits<float> {
  static constexpr TweenValueKind kKind = TweenValueKind::Float;
  static void Pack(float v, float* out) noexcept { out[0] = v; }
  [[nodiscard]] static float Unpack(const float* in) noexcept { return in[0]; }
};

template <>
struct TweenValueTraits<int> {
  static constexpr TweenValueKind kKind = TweenValueKind::Int;
  static void Pack(int v, float* out) noexcept { out[0] = static_cast<float>(v); }
  [[nodiscard]] static int Unpack(const float* in) noexcept { return static_cast<int>(std::lround(in[0])); }
};

template <>
struct TweenValueTraits<Vec2> {
  static constexpr TweenValueKind kKind = TweenValueKind::Vec2;
  static void Pack(Vec2 v, float* out) noexcept { out[0] = v.x, out[1] = v.y; }
  [[nodiscard]] static Vec2 Unpack(const float* in) noexcept { return {in[0], in[1]}; }
};

template <>
struct TweenValueTraits<Vec3> {
  static constexpr TweenValueKind kKind = TweenValueKind::Vec3;
  static void Pack(Vec3 v, float* out) noexcept { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
  [[nodiscard]] static Vec3 Unpack(const float* in) noexcept { return {in[0], in[1], in[2]}; }
};

template <>
struct TweenValueTraits<Quat> {
  static constexpr TweenValueKind kKind = TweenValueKind::Quat;
  static void Pack(Quat v, float* out) noexcept { out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w; }
  [[nodiscard]] static Quat Unpack(const float* in) noexcept { return {in[0], in[1], in[2], in[3]}; }
};

template <>
struct TweenValueTraits<Color> {
  static constexpr TweenValueKind kKind = TweenValueKind::Color;
  static void Pack(Color v, float* out) noexcept { out[0] = v.r, out[1] = v.g, out[2] = v.b, out[3] = v.a; }
  [[nodiscard]] static Color Unpack(const float* in) noexcept { return {in[0], in[1], in[2], in[3]}; }
};

template <class T>
concept TweenValue = requires {
  TweenValueTraits<T>::kKind;
};

}  // namespace engine
