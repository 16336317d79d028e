/*
 * Works out the radar camera's pose and its target's pixel size afresh each frame from the
 * generator's grid, keeping no state, so a rebuilt grid needs no event.
 */
#include "game/presentation/RadarFraming.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/runtime/Transform.h"
#include "game/world/WorldGeneratorScript.h"

namespace game {

void RadarFraming::LateUpdate() {
  const int columns = std::max(1, generator.gridX);
  // The fallback of 2 keeps length, a divisor below, above zero while the generator has no
  // spacing.
  const float spacingX = generator.GridSpacingOffsetX() > 0 ? generator.GridSpacingOffsetX() : 2;
  const float spacingZ = generator.GridSpacingOffsetZ() > 0 ? generator.GridSpacingOffsetZ() : 2;
  const float width = columns * spacingX;
  const float length = WorldGeneratorScript::gridZ * spacingZ;
  const engine::Vec3 origin = generator.gridOrigin;

  if (engine::RenderTexture* picture = camera.targetTexture) {
    // A 48 by 24 grid at height 540 gives 1080 pixels.
    const int pictureWidth = std::max(16, static_cast<int>(std::lround(pictureHeight * width / length)));
    if (picture->Width() != pictureWidth || picture->Height() != pictureHeight)
      picture->SetSize(pictureWidth, pictureHeight);
  }
  // A narrow lens from high up draws the grid almost without perspective.
  const float halfHeight = length * 0.5f + spacingZ * 0.25f;
  const float distance = halfHeight / engine::Tan(camera.fieldOfView * 0.5f * engine::kDegToRad);
  // The origin is the first block's centre, so ten columns 2 apart have their middle 9 along, not
  // 10.
  const engine::Vec3 centre{origin.x + (width - spacingX) * 0.5f, 0, origin.z + (length - spacingZ) * 0.5f};
  engine::Transform& t = camera.GetTransform();
  t.SetEulerAngles({90, 0, 0});
  t.SetPosition(centre + engine::Vec3{0, distance, 0});
}

}  // namespace game
