#pragma once
// Draws the UI with OpenGL 3.3 core (the GLES 3.0 subset): the draw list of every active
// canvas (UiDrawList) over the 3D picture, with alpha blending, in as few calls as
// texture changes allow. The app owns one per window; it needs the window's context
// current while it is made, used and destroyed. Buffers are reused, so a steady frame
// does not allocate.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiRenderer.h"

namespace engine {

class GlUiRenderer final : public UiRenderer {
 public:
  // A picture table that is missing or broken is logged and leaves every picture a
  // plain rectangle; missing fonts are logged by UiFonts and draw no text.
  // With a cache file, the baked atlas is kept there and reused while it matches.
  explicit GlUiRenderer(const std::filesystem::path& picturesFile = "data/ui/pictures.toml",
                        const std::filesystem::path& fontFolder = UiFonts::kDefaultFolder,
                        const std::filesystem::path& atlasCache = {});
  // With a draw list made beforehand (it needs no GL, so it can be made on another
  // thread while the window opens); its picture textures must be named as
  // DrawListTextureName does.
  explicit GlUiRenderer(std::unique_ptr<UiDrawList> drawList);
  ~GlUiRenderer() override;
  GlUiRenderer(const GlUiRenderer&) = delete;
  GlUiRenderer& operator=(const GlUiRenderer&) = delete;

  void Render(const Scene& scene, int screenWidth, int screenHeight) override;
  [[nodiscard]] int DrawCalls() const noexcept override { return drawCalls; }

  // The faces text is laid out with, for measuring (MeasureText).

  // How this renderer's draw list names a render target's picture.
  [[nodiscard]] static UiDrawList::TextureName DrawListTextureName();

 private:
  std::unique_ptr<UiDrawList> drawList;
  std::uint32_t program = 0, vao = 0, vbo = 0, atlasTexture = 0;
  std::size_t bufferCapacity = 0;  // vertices the GL buffer holds
  int screenLocation = -1;
  int drawCalls = 0;
};

}  // namespace engine
