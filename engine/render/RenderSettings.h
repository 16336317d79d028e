#pragma once
// Scene-wide looks that belong to no object: the ambient light and the fog. The app
// owns one and provides it to the scene (Scene::Provide); world code changes it when a
// world is built (fog on or off, its colour), and the renderer reads it every frame.
// A scene without one renders with these defaults.

#include <cstdint>

#include "engine/runtime/Math.h"

namespace engine {

enum class FogMode : std::uint8_t {
  Linear,              // clear up to fogStart, full at fogEnd
  Exponential,         // exp(-density * distance)
  ExponentialSquared,  // exp(-(density * distance)^2)
};

struct RenderSettings {
  // Added to the sun's light on every surface, so faces turned away are not black.
  Color ambientLight{0.4f, 0.4f, 0.45f, 1};
  bool fog = false;
  FogMode fogMode = FogMode::Exponential;
  Color fogColor{0.6f, 0.7f, 0.8f, 1};
  float fogDensity = 0.02f;
  float fogStart = 10;
  float fogEnd = 60;
};

}  // namespace engine
