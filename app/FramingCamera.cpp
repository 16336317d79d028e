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
  // Far enough that the grid's length fits the vertical field of view, with a margin.
  const float length = width * spacingX;
  const float halfFov = camera.fieldOfView * 0.5f * engine::kDegToRad;
  const float distance = std::max(24.0f, length * 0.62f / std::tan(halfFov));
  const engine::Quat rotation = engine::Quat::Euler(kPitch, 90, 0);
  engine::Transform& t = camera.GetTransform();
  t.SetRotation(rotation);
  t.SetPosition(centre - (rotation * engine::Vec3::Forward()) * distance);
}

}  // namespace app
