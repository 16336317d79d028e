#pragma once
// A picture the preview tool draws meshes into: a software rasteriser with a depth
// buffer, an orthographic view from above at a chosen yaw and pitch, one sun and an
// ambient term. Made for looking at models, not for speed; owned by the tool's main.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/MeshData.h"
#include "engine/runtime/Math.h"

namespace voxelpreview {

struct View {
  float yawDegrees = 35;    // 0: the camera looks at the model's front (from +Z)
  float pitchDegrees = 40;  // 90: straight down
  float pixelsPerUnit = 40;
  float centerX = 0, centerY = 0;  // pixel where the model's pivot lands
  engine::Color tint = engine::Color::White();
};

class PreviewCanvas {
 public:
  PreviewCanvas(int width, int height, engine::Color background);

  [[nodiscard]] int Width() const noexcept { return width; }
  [[nodiscard]] int Height() const noexcept { return height; }

  // Screen extent (pixels, relative to the pivot's pixel) of a mesh seen in a view.
  static void Extent(const engine::MeshData& mesh, const View& view, float& minX, float& minY, float& maxX,
                     float& maxY);
  void DrawMesh(const engine::MeshData& mesh, const View& view);
  void FillRect(int x0, int y0, int x1, int y1, engine::Color color);
  void Text(int x, int y, const std::string& text, engine::Color color, int scale = 1);
  // Halves the picture in both directions, averaging each 2x2 block (smooth edges).
  [[nodiscard]] PreviewCanvas Downsampled() const;
  [[nodiscard]] bool WritePng(const std::string& file) const;

 private:
  struct Pixel {
    float r = 0, g = 0, b = 0;
  };
  void Put(int x, int y, engine::Color color);

  int width = 0, height = 0;
  std::vector<Pixel> pixels;
  std::vector<float> depth;
};

}  // namespace voxelpreview
