#pragma once
// A viewpoint the renderer draws from: a perspective camera at its object's position
// looking along its forward axis, drawing the objects whose layer is in its culling
// mask, into the window or into its render target. Cameras draw in order of depth
// (lowest first). The renderer tells each camera the pixel size it draws at every
// frame, so WorldToScreenPoint measures the picture last drawn (headless, the null
// renderer does the same with the screen size).

#include <cstdint>

#include "engine/render/Material.h"
#include "engine/render/Matrix4x4.h"
#include "engine/runtime/Component.h"

namespace engine {

class RenderTexture;

enum class CameraClear : std::uint8_t {
  Color,      // the backdrop's colour if set, else clearColor; and depth
  DepthOnly,  // keep what earlier cameras drew (an overlay camera)
};

class Camera final : public Cloneable<Camera> {
 public:
  // Data for others: no Start or frame callbacks.
  [[nodiscard]] bool UsesFrameCallbacks() const noexcept override { return false; }

  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  float depth = 0;
  CameraClear clear = CameraClear::Color;
  Color clearColor{0.19f, 0.3f, 0.47f, 1};
  // A material whose colour is the background (the world's backdrop, which fades by
  // tweening that colour); null: clearColor. Not owned.
  const Material* backdrop = nullptr;
  std::uint32_t cullingMask = 0xFFFFFFFFu;  // bit n: draw objects on layer n
  RenderTexture* targetTexture = nullptr;   // null: the window. Not owned.
  // A camera with a target draws only every n-th frame (its picture keeps the last one
  // between): a radar does not need the window's frame rate.
  int drawInterval = 1;

  [[nodiscard]] bool DrawsLayer(int layer) const noexcept { return (cullingMask >> layer) & 1u; }
  [[nodiscard]] Color BackgroundColor() const noexcept { return backdrop ? backdrop->color : clearColor; }

  // The picture's size in pixels, set by the renderer (1080x1920 until then, as the
  // headless screen).
  [[nodiscard]] int PixelWidth() const noexcept { return pixelWidth; }
  [[nodiscard]] int PixelHeight() const noexcept { return pixelHeight; }
  void SetPixelSize(int width, int height) noexcept;
  [[nodiscard]] float Aspect() const noexcept { return static_cast<float>(pixelWidth) / pixelHeight; }

  // World to view (the camera's scale does not count), view to clip, and both.
  [[nodiscard]] Matrix4x4 ViewMatrix() const noexcept;
  [[nodiscard]] Matrix4x4 ProjectionMatrix() const noexcept;
  [[nodiscard]] Matrix4x4 ViewProjectionMatrix() const noexcept { return ProjectionMatrix() * ViewMatrix(); }

  // Pixels from the bottom-left corner of the picture in x and y; z is the distance in
  // front of the camera along its forward axis (negative: behind it, where x and y
  // mean nothing useful).
  [[nodiscard]] Vec3 WorldToScreenPoint(Vec3 world) const noexcept;

 private:
  int pixelWidth = 1080;
  int pixelHeight = 1920;
};

}  // namespace engine
