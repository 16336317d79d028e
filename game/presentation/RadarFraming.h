#pragma once
// Keeps the radar camera straight above the grid in play, high enough that all twelve
// rows fill its picture, and sizes the picture to the grid's shape (wider grids give a
// wider picture, as the radar frame on the game screen widens with them). Lives on the
// radar camera's object; the picture itself belongs to whoever shows it.

#include "engine/runtime/Component.h"

namespace engine {
class Camera;
class RenderTexture;
}  // namespace engine

namespace game {

class WorldGeneratorScript;

class RadarFraming final : public engine::Component {
 public:
  RadarFraming(engine::Camera& camera, const WorldGeneratorScript& generator)
      : camera(camera), generator(generator) {}

  int pictureHeight = 540;  // pixels; the width follows the grid's shape

  void LateUpdate() override;

 private:
  engine::Camera& camera;
  const WorldGeneratorScript& generator;
};

}  // namespace game
