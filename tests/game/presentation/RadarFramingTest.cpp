// The radar shows the whole play grid, filling its picture, whatever the grid's width.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/runtime/Scene.h"
#include "game/presentation/RadarFraming.h"
#include "game/world/WorldGeneratorScript.h"

namespace {

struct RadarFixture {
  engine::Scene scene;
  engine::RenderTexture picture{64, 64};
  // Never enabled: the framing reads only the grid's size and place, and without a tile
  // template the cells are 2 units apart.
  game::WorldGeneratorScript& generator =
      scene.CreateObject("WorldGenerator", nullptr, false).AddComponent<game::WorldGeneratorScript>();
  engine::GameObject& radar = scene.CreateObject("RadarCamera");
  engine::Camera& camera = radar.AddComponent<engine::Camera>();
  game::RadarFraming& framing = radar.AddComponent<game::RadarFraming>(camera, generator);

  RadarFixture() {
    camera.fieldOfView = 20;  // as the shipped tunables have it
    camera.targetTexture = &picture;
  }
};

// Where the grid's outer corners land in the picture, as fractions of its size.
struct Extent {
  float left, right, bottom, top;
};

Extent GridInPicture(const RadarFixture& f) {
  const float spacing = 2;
  const engine::Vec3 origin = f.generator.gridOrigin;
  const float width = static_cast<float>(f.generator.gridX) * spacing;
  const float length = game::WorldGeneratorScript::gridZ * spacing;
  const engine::Vec3 nearLeft = origin - engine::Vec3{spacing / 2, 0, spacing / 2};
  const engine::Vec3 farRight = nearLeft + engine::Vec3{width, 0, length};
  const engine::Vec3 a = f.camera.WorldToScreenPoint(nearLeft);
  const engine::Vec3 b = f.camera.WorldToScreenPoint(farRight);
  const float w = static_cast<float>(f.camera.PixelWidth()), h = static_cast<float>(f.camera.PixelHeight());
  return {a.x / w, b.x / w, a.y / h, b.y / h};
}

TEST(RadarFraming, ThePictureTakesTheGridsShapeAndTheGridFillsIt) {
  struct Case {
    int columns;
    engine::Vec3 origin;
  };
  // Twelve rows: four columns make a tall picture, twenty-four a wide one.
  const Case cases[] = {{4, {0, 0, 0}}, {7, {-3, 0, 5}}, {18, {10, 0, -4}}, {24, {0, 0, 0}}};
  for (const Case& c : cases) {
    RadarFixture f;
    f.framing.pictureHeight = 540;
    f.generator.gridX = c.columns;
    f.generator.gridOrigin = c.origin;
    f.framing.LateUpdate();
    ASSERT_EQ(f.picture.Height(), 540) << c.columns;
    EXPECT_EQ(f.picture.Width() > 540, c.columns > game::WorldGeneratorScript::gridZ) << c.columns;

    // The renderer draws at the picture's size; the grid is then framed the same way
    // across and along, with a thin border, and the near row at the bottom.
    f.camera.SetPixelSize(f.picture.Width(), f.picture.Height());
    const Extent e = GridInPicture(f);
    for (float margin : {e.left, 1 - e.right, e.bottom, 1 - e.top}) {
      EXPECT_GT(margin, 0.0f) << c.columns << " columns: the grid is cut off";
      EXPECT_LT(margin, 0.05f) << c.columns << " columns: the grid leaves the picture half empty";
    }
  }
}

TEST(RadarFraming, ThePictureFollowsTheGridWhenItIsRebuilt) {
  RadarFixture f;
  f.generator.gridX = 6;
  f.framing.LateUpdate();
  const int narrow = f.picture.Width();
  f.generator.gridX = 12;
  f.framing.LateUpdate();
  EXPECT_EQ(f.picture.Width(), 2 * narrow);
  f.generator.gridX = 6;
  f.framing.LateUpdate();
  EXPECT_EQ(f.picture.Width(), narrow);
}

}  // namespace
