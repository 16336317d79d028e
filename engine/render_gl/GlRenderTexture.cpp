/*
 * Keeps the GL objects behind a render texture and ties their lifetime to the texture that owns
 * them as its backing. Drawing and uploading both go through BindForDrawing, which builds the
 * objects lazily. A framebuffer name of 0 means nothing is built, and the built size tells when to
 * start over.
 */
#include "engine/render_gl/GlRenderTexture.h"

#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

#include <memory>

namespace engine {

GlRenderTexture::~GlRenderTexture() { Release(); }

GlRenderTexture& GlRenderTexture::Of(RenderTexture& texture) {
  // A backing of another type fails the cast just as a missing one does, and is then replaced.
  if (auto* gl = dynamic_cast<GlRenderTexture*>(texture.GetBacking())) return *gl;
  auto made = std::make_unique<GlRenderTexture>();
  // Taken before the move: ownership passes to the texture, but the object stays where it is.
  GlRenderTexture& gl = *made;
  texture.SetBacking(std::move(made));
  return gl;
}

const GlRenderTexture* GlRenderTexture::Find(const RenderTexture& texture) noexcept {
  return dynamic_cast<const GlRenderTexture*>(texture.GetBacking());
}

void GlRenderTexture::Release() noexcept {
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  if (colorTexture) glDeleteTextures(1, &colorTexture);
  if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
  // Zeroed names make a second Release harmless and tell BindForDrawing to build again.
  framebuffer = colorTexture = depthBuffer = 0;
  builtWidth = builtHeight = 0;
}

bool GlRenderTexture::BindForDrawing(const RenderTexture& texture) {
  const int width = texture.Width();
  const int height = texture.Height();
  if (width <= 0 || height <= 0) return false;
  // Storage is not resized in place: going from 640x360 to 1280x720 drops all three objects and
  // the old picture.
  if (framebuffer && (builtWidth != width || builtHeight != height)) Release();
  if (!framebuffer) {
    glGenTextures(1, &colorTexture);
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects mipmaps, and with level 0 alone the texture would
    // sample as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    builtWidth = width;
    builtHeight = height;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      spdlog::error("A {}x{} render texture could not be made (framebuffer status 0x{:x})", width, height,
                    status);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      // With the names back at 0, the next call tries again from scratch.
      Release();
      return false;
    }
    return true;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  return true;
}

bool GlRenderTexture::Upload(const RenderTexture& texture, const Bitmap& picture) {
  if (!BindForDrawing(texture)) return false;
  // BindForDrawing was needed only for its storage, so the window's framebuffer is bound again.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL's rows go bottom first, as a camera would have drawn them.
  Bitmap rows = picture;
  rows.FlipRows();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, colorTexture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                  rows.rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

}  // namespace engine
