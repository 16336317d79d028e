#include "engine/render/ImageFile.h"

#include <spdlog/spdlog.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {

bool SavePng(const Bitmap& image, const std::filesystem::path& path) {
  if (image.Empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    spdlog::error("Cannot save '{}': the image is empty or its size does not match its pixels",
                  path.string());
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    spdlog::error("Cannot write '{}'", path.string());
    return false;
  }
  return true;
}

}  // namespace engine
