#pragma once
// Keeps the main camera on the grid that is built now: it looks along the grid's
// columns (+X), tilted down, from far enough back that the whole width fits the
// portrait screen. The rows run across the screen, the width up it.
// FIXME: the camera rig of the game (following, zoom on pick-ups, shake, the
// area-change sweep, the game-over view) replaces this.

#include "engine/runtime/Component.h"

namespace engine {
class Camera;
}
namespace game {
class WorldGeneratorScript;
}

namespace app {

class FramingCamera final : public engine::Component {
 public:
  FramingCamera(engine::Camera& camera, const game::WorldGeneratorScript& generator)
      : camera(camera), generator(generator) {}

  void LateUpdate() override;

 private:
  engine::Camera& camera;
  const game::WorldGeneratorScript& generator;
};

}  // namespace app
