#pragma once
// A render texture's objects on the GL device: an RGBA8 colour texture and a depth buffer
// behind one framebuffer, made when first drawn into or uploaded to, and made again when
// the texture's size changes. Needs the GL context current for every call, destruction
// included.

#include <cstdint>

#include "engine/render/RenderTexture.h"

namespace engine {

class GlRenderTexture final : public RenderTexture::Backing {
 public:
  GlRenderTexture() = default;
  ~GlRenderTexture() override;
  GlRenderTexture(const GlRenderTexture&) = delete;
  GlRenderTexture& operator=(const GlRenderTexture&) = delete;

  // The GL backing of `texture`, given it now if it has none.
  static GlRenderTexture& Of(RenderTexture& texture);
  // Its GL backing, or null if it has none.
  [[nodiscard]] static const GlRenderTexture* Find(const RenderTexture& texture) noexcept;

  // The GL texture name of the colour, 0 until it has been drawn into once.
  [[nodiscard]] std::uint32_t ColorTexture() const noexcept { return colorTexture; }
  // The framebuffer, 0 until made; and the size it was last made at, which a pending
  // SetSize of the texture has not changed yet.
  [[nodiscard]] std::uint32_t Framebuffer() const noexcept { return framebuffer; }
  [[nodiscard]] int BuiltWidth() const noexcept { return builtWidth; }
  [[nodiscard]] int BuiltHeight() const noexcept { return builtHeight; }

  // Makes the framebuffer if missing or of another size than `texture`, and binds it.
  // Returns false (and logs) if the driver refuses it.
  bool BindForDrawing(const RenderTexture& texture);

  bool Upload(const RenderTexture& texture, const Bitmap& picture) override;

 private:
  void Release() noexcept;

  int builtWidth = 0;
  int builtHeight = 0;
  std::uint32_t framebuffer = 0;
  std::uint32_t colorTexture = 0;
  std::uint32_t depthBuffer = 0;
};

}  // namespace engine
