#include "engine/render/ImageFile.h"

#include <spdlog/spdlog.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "engine/platform/Files.h"
#include "engine/runtime/FileRead.h"

namespace engine {

bool SavePng(const Bitmap& image, const std::filesystem::path& path) {
  if (image.Empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    spdlog::error("Cannot save '{}': the image is empty or its size does not match its pixels",
                  path.string());
    return false;
  }
  // Encoded in memory and written in one checked step: a full disk or a failing device
  // leaves no file at all (the encoder's own file writing would leave an empty or cut
  // one and report success).
  std::string png;
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(),
                              image.width * 4) ||
      png.empty()) {
    spdlog::error("Cannot save '{}': the picture could not be encoded", path.string());
    return false;
  }
  return WriteFileAtomically(path, png);
}

Bitmap LoadPng(const std::filesystem::path& path, std::string& problem) {
  // At this limit the decoded picture takes 4096 x 4096 x 4 bytes, 64 MiB.
  constexpr int kLargestSide = 4096;
  Bitmap image;
  const FileBytes file = ReadWholeFile(path);
  if (!file.bytes) {
    problem = path.string() + ": cannot be read (" + file.problem + ")";
    return image;
  }
  const auto* bytes = reinterpret_cast<const stbi_uc*>(file.bytes->data());
  const int length = static_cast<int>(file.bytes->size());
  int width = 0, height = 0, channels = 0;
  // The size first, so a hostile header cannot make the decoder allocate gigabytes.
  if (!stbi_info_from_memory(bytes, length, &width, &height, &channels) || width <= 0 || height <= 0 ||
      width > kLargestSide || height > kLargestSide) {
    problem = path.string() + ": not a PNG picture of at most " + std::to_string(kLargestSide) + " on a side";
    return image;
  }
  // The final 4 makes stb deliver RGBA whatever the file holds; channels still receives the file's
  // own count.
  stbi_uc* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
  if (!pixels) {
    problem = path.string() + ": " + stbi_failure_reason();
    return image;
  }
  image.width = width;
  image.height = height;
  // Copied because stb owns its buffer, which must go back through stbi_image_free.
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return image;
}

}  // namespace engine
