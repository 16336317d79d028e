#pragma once
// Draws the UI with OpenGL 3.3 core (the GLES 3.0 subset): every active canvas over the
// 3D picture, in sortOrder and then scene order, with alpha blending. Images, pictures,
// text and render-target pictures go into one vertex stream and draw in as few calls as
// texture changes allow. The app owns one per window; it needs the window's context
// current while it is made, used and destroyed. Buffers are reused, so a steady frame
// does not allocate.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiTextLayout.h"

namespace engine {

class Image;
class Label;

class GlUiRenderer final : public UiRenderer {
 public:
  // A picture table that is missing or broken is logged and leaves every picture a
  // plain rectangle; missing fonts are logged by UiFonts and draw no text.
  explicit GlUiRenderer(const std::filesystem::path& picturesFile = "data/ui/pictures.toml",
                        const std::filesystem::path& fontFolder = UiFonts::kDefaultFolder);
  ~GlUiRenderer() override;
  GlUiRenderer(const GlUiRenderer&) = delete;
  GlUiRenderer& operator=(const GlUiRenderer&) = delete;

  void Render(const Scene& scene, int screenWidth, int screenHeight) override;
  [[nodiscard]] int DrawCalls() const noexcept override { return drawCalls; }

  // The faces text is laid out with, for measuring (MeasureText).
  [[nodiscard]] const UiFonts& Fonts() const noexcept { return fonts; }

 private:
  struct Vertex {
    float x, y;  // window pixels
    float u, v;
    std::uint8_t color[4];
    float localX, localY;  // from the image's centre, canvas units (rounded corners)
    float halfWidth, halfHeight, radius, kind;
  };
  struct Batch {
    std::uint32_t texture = 0;  // 0: the atlas only
    int first = 0, count = 0;
  };
  struct Quad;  // one image's frame of reference while its vertices are made

  void AddImage(const Image& image, const UiPlacement& placement, float pixelsPerUnit);
  void AddLabel(const Label& label, const UiPlacement& placement, float pixelsPerUnit);
  void Use(std::uint32_t texture);
  void Emit(const Quad& q, float fx, float fy);
  void EmitFilled(const Quad& q, const Image& image);

  UiFonts fonts;
  std::unique_ptr<UiAtlas> atlas;
  UiTextLayout textLayout;
  std::vector<PlacedGlyph> glyphs;
  std::vector<Canvas*> canvases;
  std::vector<Vertex> vertices;
  std::vector<Batch> batches;
  std::vector<std::string> missingPictures;  // logged once each
  std::uint32_t program = 0, vao = 0, vbo = 0, atlasTexture = 0;
  std::size_t bufferCapacity = 0;  // vertices the GL buffer holds
  int screenLocation = -1;
  int drawCalls = 0;
};

}  // namespace engine
