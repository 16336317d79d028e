/*
 * Hands out the renderer's own picture as the screen capture and, when that is empty, a one-colour
 * picture of the size the callback gives. Saving to a file goes through the same step, so both
 * kinds of capture show the same thing.
 */
#include "app/headless/RendererCapture.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/render/ImageFile.h"
#include "engine/render/Renderer.h"

namespace app {

namespace {

// The colour of a picture taken where nothing is drawn: the home tint's green, opaque.
constexpr std::uint8_t kBlank[4] = {42, 107, 58, 255};
constexpr int kLargestSide = 16384;

}  // namespace

RendererCapture::RendererCapture(engine::Renderer& renderer, std::function<std::pair<int, int>()> screenSize)
    : renderer(renderer), screenSize(std::move(screenSize)) {}

engine::Bitmap RendererCapture::CaptureToImage() {
  engine::Bitmap picture = renderer.CaptureToImage();
  if (!picture.Empty() || !screenSize) return picture;
  const auto [width, height] = screenSize();
  picture.width = std::clamp(width, 1, kLargestSide);
  picture.height = std::clamp(height, 1, kLargestSide);
  picture.rgba.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4);
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
    std::copy(kBlank, kBlank + 4, picture.rgba.begin() + i);
  return picture;
}

bool RendererCapture::CaptureToFile(const std::filesystem::path& path) {
  return engine::SavePng(CaptureToImage(), path);
}

}  // namespace app
