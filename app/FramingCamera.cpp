/*
 * Keeps the world's grid in view from a fixed downward pitch. Each LateUpdate works out the grid's
 * size, the distance at which it fits the screen and a sideways position, then places the camera.
 * Only the sideways position carries over between frames.
 */
#include "FramingCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/actors/PlayerSpawner.h"
#include "game/world/WorldGeneratorScript.h"

namespace app {

void FramingCamera::LateUpdate() {
  constexpr float kPitch = 55;         // degrees below the horizon
  constexpr float kColumnsAcross = 8;  // at least this many columns fit across the screen
  const int width = std::max(1, generator.gridX);
  // Until the generator has a spacing, 2 stands in, so the sizes below stay above zero.
  const float spacingX = generator.GridSpacingOffsetX() > 0 ? generator.GridSpacingOffsetX() : 2;
  const float spacingZ = generator.GridSpacingOffsetZ() > 0 ? generator.GridSpacingOffsetZ() : 2;
  const engine::Vec3 origin = generator.gridOrigin;
  const float gridLength = game::WorldGeneratorScript::gridZ * spacingZ;
  const float gridWidth = width * spacingX;

  const float tanHalfV = std::tan(camera.fieldOfView * 0.5f * engine::kDegToRad);
  const float aspect =
      camera.PixelHeight() > 0 ? static_cast<float>(camera.PixelWidth()) / camera.PixelHeight() : 0.5625f;
  const float across = std::min(gridWidth, kColumnsAcross * spacingX);
  // The farther of two fits wins: depth and width, each with one cell to spare. Sixteen units
  // across at spacing 2 give 8 + 2 = 10; at a half-angle tangent of 1 and aspect 0.5625 that needs
  // about 17.8.
  const float distance = std::max((gridLength * 0.5f + spacingZ) / tanHalfV,
                                  (across * 0.5f + spacingX) / (tanHalfV * aspect));

  // Sideways: the grid's middle when it fits, else after the animal, kept inside the grid.
  const float half = across * 0.5f;
  const float left = origin.x - spacingX * 0.5f + half;
  const float right = origin.x - spacingX * 0.5f + gridWidth - half;
  float wanted = (left + right) * 0.5f;
  const engine::GameObject* player = spawner.ActivePlayer();
  // Twelve columns at spacing 2 from origin 0 give left 7 and right 15; with eight or fewer the
  // two meet and the middle is used.
  if (right > left && player && player->ActiveInHierarchy())
    wanted = std::clamp(player->GetTransform().Position().x, left, right);
  const float dt = GetScene().GetTime().UnscaledDeltaTime();
  // The first frame jumps into place and later ones ease. The cap at 1 stops a long frame from
  // overshooting.
  x = placed ? x + (wanted - x) * std::min(1.0f, dt * 3.0f) : wanted;
  placed = true;

  const engine::Vec3 centre{x, 1, origin.z + (game::WorldGeneratorScript::gridZ - 1) * spacingZ * 0.5f};
  const engine::Quat rotation = engine::Quat::Euler(kPitch, 0, 0);
  engine::Transform& t = camera.GetTransform();
  t.SetRotation(rotation);
  t.SetPosition(centre - (rotation * engine::Vec3::Forward()) * distance);
}

}  // namespace app
