#include "engine/render/Camera.h"

#include "engine/runtime/GameObject.h"

namespace engine {

void Camera::SetPixelSize(int width, int height) noexcept {
  // A minimised window reports 0x0; keep the last real size so projections stay finite.
  if (width > 0 && height > 0) {
    pixelWidth = width;
    pixelHeight = height;
  }
}

Matrix4x4 Camera::ViewMatrix() const noexcept {
  const Transform& t = GetTransform();
  return Matrix4x4::InverseRigid(t.Position(), t.Rotation());
}

Matrix4x4 Camera::ProjectionMatrix() const noexcept {
  return Matrix4x4::Perspective(fieldOfView, Aspect(), nearClip, farClip);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const noexcept {
  const Vec4 clip = ViewProjectionMatrix() * Vec4{world.x, world.y, world.z, 1};
  // Clip w is the view depth; at 0 the point is in the camera's plane and has no pixel.
  const float w = clip.w != 0 ? clip.w : 1e-6f;
  return {(clip.x / w * 0.5f + 0.5f) * static_cast<float>(pixelWidth),
          (clip.y / w * 0.5f + 0.5f) * static_cast<float>(pixelHeight), clip.w};
}

}  // namespace engine
