/*
 * Draws flat-shaded triangles, rectangles and text into a picture of float RGB pixels, which can
 * be halved and saved as an 8-bit PNG. FrameOf turns a view's angles into axes that both Extent
 * and DrawMesh project on, so the bounds measured by one match what the other draws. Drawing goes
 * through Put, which clips to the picture and blends by alpha. Only DrawMesh tests and updates
 * depth, so rectangles and text cover whatever was drawn before them. Translucent triangles blend
 * with what the picture holds at that moment, so things behind them have to be drawn first.
 */
#include "PreviewCanvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

namespace voxelpreview {
namespace {

using engine::Color;
using engine::Vec3;

// The camera's frame for a view: right and up on screen, and toward the camera.
struct Frame {
  Vec3 right, up, toCamera;
};

// The three axes are perpendicular unit vectors, so a dot product with each gives a point's place
// on screen and its nearness. Yaw 0 and pitch 0 give right (-1, 0, 0), up (0, 1, 0) and toCamera
// (0, 0, 1).
Frame FrameOf(const View& view) {
  const float yaw = view.yawDegrees * engine::kDegToRad, pitch = view.pitchDegrees * engine::kDegToRad;
  const float sy = std::sin(yaw), cy = std::cos(yaw), sp = std::sin(pitch), cp = std::cos(pitch);
  // The scene is left-handed (x right, y up, z forward): a camera in front of the model
  // looking back at it has the model's -x on its right.
  return {Vec3{-cy, 0, sy}, Vec3{-sp * sy, cp, -sp * cy}, Vec3{sy * cp, sp, cy * cp}};
}

// Sun from above, a little from the front and the camera's left, as a sheet reads best.
const Vec3 kSun = Vec3{0.35f, 1.0f, 0.55f}.Normalized();

}  // namespace

// Larger depth means nearer, so minus infinity lets the first triangle at a pixel pass the test.
PreviewCanvas::PreviewCanvas(int width, int height, Color background)
    : width(width),
      height(height),
      pixels(static_cast<std::size_t>(width) * height, Pixel{background.r, background.g, background.b}),
      depth(static_cast<std::size_t>(width) * height, -std::numeric_limits<float>::infinity()) {}

// Leaves the view's centre out, so a caller can measure first and choose the centre from the
// result. y is negated because pixel rows count downward.
void PreviewCanvas::Extent(const engine::MeshData& mesh, const View& view, float& minX, float& minY,
                           float& maxX, float& maxY) {
  const Frame f = FrameOf(view);
  minX = minY = std::numeric_limits<float>::infinity();
  maxX = maxY = -std::numeric_limits<float>::infinity();
  for (const Vec3& p : mesh.positions) {
    const float x = p.Dot(f.right) * view.pixelsPerUnit, y = -p.Dot(f.up) * view.pixelsPerUnit;
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  // With no vertices the bounds would stay infinite and spoil the caller's arithmetic.
  if (mesh.positions.empty()) minX = minY = maxX = maxY = 0;
}

// Normal and colour come from a triangle's first vertex alone, so both arrays must reach that
// index and a face should not vary across its corners.
void PreviewCanvas::DrawMesh(const engine::MeshData& mesh, const View& view) {
  const Frame f = FrameOf(view);
  struct ScreenPoint {
    float x, y, z;
  };
  auto project = [&](Vec3 p) {
    return ScreenPoint{view.centerX + p.Dot(f.right) * view.pixelsPerUnit,
                       view.centerY - p.Dot(f.up) * view.pixelsPerUnit, p.Dot(f.toCamera)};
  };
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
    const Vec3 n = mesh.normals[i0];
    if (n.Dot(f.toCamera) <= 0) continue;  // faces turned away are hidden by the solid in front
    // Ranges from 0.5 for faces turned away from the sun to 1 for faces square to it; a level top
    // gets about 0.92.
    const float light = 0.5f + 0.5f * std::max(0.0f, n.Dot(kSun));
    const Color c = mesh.colors[i0];
    const Color shaded{c.r * view.tint.r * light, c.g * view.tint.g * light, c.b * view.tint.b * light, c.a};
    const ScreenPoint a = project(mesh.positions[i0]), b = project(mesh.positions[i1]),
                      d = project(mesh.positions[i2]);
    // Twice the signed area. Its sign cancels in the weights below, so either winding fills; a
    // triangle seen edge-on is skipped before it is divided by.
    const float area = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
    if (std::abs(area) < 1e-6f) continue;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, d.x}))));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, d.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, d.y}))));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, d.y}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        // Weights of a, b and d at the pixel's centre, all non-negative inside. For a (0, 0), b
        // (4, 0), d (0, 4), pixel (0, 0) gets 0.75, 0.125 and 0.125.
        const float w0 = ((b.x - px) * (d.y - py) - (b.y - py) * (d.x - px)) / area;
        const float w1 = ((d.x - px) * (a.y - py) - (d.y - py) * (a.x - px)) / area;
        const float w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const float z = w0 * a.z + w1 * b.z + w2 * d.z;
        float& stored = depth[static_cast<std::size_t>(x + width * y)];
        // On equal depth the triangle drawn first stays.
        if (z <= stored) continue;
        stored = z;
        Put(x, y, shaded);
      }
  }
}

void PreviewCanvas::Put(int x, int y, Color color) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  Pixel& p = pixels[static_cast<std::size_t>(x + width * y)];
  // Translucent colours (water) blend over what is behind them.
  p = {p.r + (color.r - p.r) * color.a, p.g + (color.g - p.g) * color.a, p.b + (color.b - p.b) * color.a};
}

// x1 and y1 are exclusive, so rectangles sharing an edge do not overlap and a translucent colour
// blends once per pixel.
void PreviewCanvas::FillRect(int x0, int y0, int x1, int y1, Color color) {
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x) Put(x, y, color);
}

void PreviewCanvas::Text(int x, int y, const std::string& text, Color color, int scale) {
  std::vector<char> chars(text.begin(), text.end());
  chars.push_back('\0');
  std::vector<float> quads(chars.size() * 300);
  const int count =
      stb_easy_font_print(0, 0, chars.data(), nullptr, quads.data(), static_cast<int>(quads.size() * 4));
  // Each vertex is x, y, z and four colour bytes: four floats; four vertices per quad.
  for (int q = 0; q < count; ++q) {
    // A quad takes 16 floats; v[0], v[1] and v[8], v[9] are its first and third vertices, which
    // are opposite corners.
    const float* v = &quads[static_cast<std::size_t>(q) * 16];
    const int qx0 = static_cast<int>(v[0]), qy0 = static_cast<int>(v[1]);
    const int qx1 = static_cast<int>(v[8]), qy1 = static_cast<int>(v[9]);
    FillRect(x + qx0 * scale, y + qy0 * scale, x + qx1 * scale, y + qy1 * scale, color);
  }
}

PreviewCanvas PreviewCanvas::Downsampled() const {
  // An odd last column or row is dropped. The new canvas starts with empty depth.
  PreviewCanvas half(width / 2, height / 2, Color::Black());
  for (int y = 0; y < half.height; ++y)
    for (int x = 0; x < half.width; ++x) {
      Pixel sum;
      for (int k = 0; k < 4; ++k) {
        // Bit 0 of k steps right and bit 1 steps down, so k = 3 reads (2x + 1, 2y + 1).
        const Pixel& p = pixels[static_cast<std::size_t>(2 * x + (k & 1) + width * (2 * y + (k >> 1)))];
        sum = {sum.r + p.r / 4, sum.g + p.g / 4, sum.b + p.b / 4};
      }
      half.pixels[static_cast<std::size_t>(x + half.width * y)] = sum;
    }
  return half;
}

bool PreviewCanvas::WritePng(const std::string& file) const {
  std::vector<std::uint8_t> rgb(pixels.size() * 3);
  // Adding 0.5 rounds to the nearest step: 0.5 becomes 128.
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    rgb[i * 3] = byte(pixels[i].r);
    rgb[i * 3 + 1] = byte(pixels[i].g);
    rgb[i * 3 + 2] = byte(pixels[i].b);
  }
  return stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

}  // namespace voxelpreview
