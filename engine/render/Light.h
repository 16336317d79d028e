#pragma once
// A light in the scene. The sun is a directional light: it shines along its object's
// forward axis (rotate the object to move the sun), with a colour times an intensity.
// The renderer lights with the first active directional light in scene order, plus
// every active flash.
//
// A flash has no direction: it adds its colour times its intensity evenly to every
// surface, like a burst of ambient light, which is how lightning over a whole scene
// reads from above (a second directional light would only brighten the faces turned
// to it). Particles shown in their own colour brighten with it by half as much.

#include <cstdint>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

enum class LightType : std::uint8_t { Directional, Flash };

class Light final : public Cloneable<Light> {
 public:
  // Data for others: no Start or frame callbacks.
  [[nodiscard]] bool UsesFrameCallbacks() const noexcept override { return false; }

  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1;
};

}  // namespace engine
