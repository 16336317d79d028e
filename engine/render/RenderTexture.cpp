/*
 * Replaces a texture's contents with a bitmap; a refusal by the backing still leaves the new size.
 */
#include "engine/render/RenderTexture.h"

namespace engine {

bool RenderTexture::Upload(const Bitmap& picture) {
  if (picture.Empty() || picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
    return false;
  if (!backing) return false;
  SetSize(picture.width, picture.height);
  return backing->Upload(*this, picture);
}

}  // namespace engine
