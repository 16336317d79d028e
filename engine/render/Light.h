#pragma once
// A light in the scene. The sun is a directional light: it shines along its object's
// forward axis (rotate the object to move the sun), with a colour times an intensity.
// The renderer lights with the first active directional light in scene order.

#include <cstdint>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

enum class LightType : std::uint8_t { Directional };

class Light final : public Cloneable<Light> {
 public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1;
};

}  // namespace engine
