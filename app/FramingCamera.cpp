#include "FramingCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "game/world/WorldGeneratorScript.h"

namespace app {

void FramingCamera::LateUpdate() {
  constexpr float kPitch = 58;  // degrees below the horizon
  const int width = std::max(6, generator.gridX);
  const float spacingX = generator.GridSpacingOffsetX() > 0 ? generator.GridSpacingOffsetX() : 2;
  const float spacingZ = generator.GridSpacingOffsetZ() > 0 ? generator.GridSpacingOffsetZ() : 2;
  const engine::Vec3 origin = generator.gridOrigin;
  const engine::Vec3 centre = origin + engine::Vec3{(width - 1) * spacingX * 0.5f, 1,
                                                    (game::WorldGeneratorScript::gridZ - 1) * spacingZ * 0.5f};
  // Far enough that the rows fit across the screen and the grid's length up it,
  // each with a block's margin.
  const float length = width * spacingX;
  const float across = game::WorldGeneratorScript::gridZ * spacingZ;
  const float tanHalfV = std::tan(camera.fieldOfView * 0.5f * engine::kDegToRad);
  const float aspect = camera.PixelHeight() > 0 ? static_cast<float>(camera.PixelWidth()) / camera.PixelHeight() : 0.5625f;
  const float distance = std::max((across * 0.5f + spacingZ) / (tanHalfV * aspect),
                                  (length * 0.5f + spacingX) / tanHalfV);
  const engine::Quat rotation = engine::Quat::Euler(kPitch, 90, 0);
  engine::Transform& t = camera.GetTransform();
  t.SetRotation(rotation);
  t.SetPosition(centre - (rotation * engine::Vec3::Forward()) * distance);
}

}  // namespace app
