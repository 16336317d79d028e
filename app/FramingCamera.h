#pragma once
// Keeps the main camera on the grid in play. It looks along the rows (+Z, the way
// a swipe up runs), tilted down, so up on the screen is up for the animal; it is far
// enough back that the twelve rows fit up the screen and a band of columns across
// it, and it glides sideways after the animal when the grid is wider than that.
// FIXME: the camera rig of the game (its framing bands, zoom on pick-ups, shake,
// the area-change sweep, the game-over view) replaces this.

#include "engine/runtime/Component.h"

namespace engine {
class Camera;
}
namespace game {
class PlayerSpawner;
class WorldGeneratorScript;
}  // namespace game

namespace app {

class FramingCamera final : public engine::Component {
 public:
  FramingCamera(engine::Camera& camera, const game::WorldGeneratorScript& generator,
                const game::PlayerSpawner& spawner)
      : camera(camera), generator(generator), spawner(spawner) {}

  void LateUpdate() override;

 private:
  engine::Camera& camera;
  const game::WorldGeneratorScript& generator;
  const game::PlayerSpawner& spawner;
  float x = 0;
  bool placed = false;
};

}  // namespace app
