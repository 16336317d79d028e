/*
 * Turns the draw list's vertices into GL draw calls, with one shader program for every kind of
 * shape. The constructor uploads the atlas and records the vertex layout once; each Render then
 * rebuilds the list, copies its vertices into a shared buffer and draws it batch by batch. The
 * atlas stays on texture unit 0 while unit 1 changes with the batch, and the kind stored in each
 * vertex tells the fragment shader which of them to use.
 */
#include "engine/ui_gl/GlUiRenderer.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <vector>

#include "engine/render/RenderTexture.h"
#include "engine/render_gl/GlProgram.h"
#include "engine/render_gl/GlRenderTexture.h"
#include "engine/runtime/Scene.h"

namespace engine {

namespace {

// The shaders keep to what desktop GL 3.3 and GLES 3.0 have in common (the version line
// is BuildGlProgram's).

constexpr const char* kVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;  // half width, half height, corner radius, kind

uniform vec2 uScreen;

out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;

void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vShape = aShape;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Kinds: 0 a plain rectangle (rounded when it has a radius), 1 a signed-distance cell
// of the atlas (text, pictures; the radius slot lowers the edge, which grows the shape
// into a text's outline), 2 a colour picture (a render target), 3 the rim of a rounded
// rectangle, as wide as the u coordinate (the focus ring). Derivatives are taken outside
// the branches, where every pixel of a quad computes them.
constexpr const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;

uniform sampler2D uAtlas;
uniform sampler2D uPicture;

out vec4 fragColor;

void main() {
  float radius = vShape.z;
  vec2 q = abs(vLocal) - vShape.xy + radius;
  float corner = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
  float cornerWidth = max(fwidth(corner), 1e-4);
  float distance = texture(uAtlas, vUv).r;
  float distanceWidth = max(fwidth(distance), 1e-4) * 0.75;
  if (vShape.w < 0.5) {
    float coverage = radius > 0.0 ? clamp(0.5 - corner / cornerWidth, 0.0, 1.0) : 1.0;
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
  } else if (vShape.w > 2.5) {
    float outside = clamp(0.5 - corner / cornerWidth, 0.0, 1.0);
    float inside = clamp(0.5 - (corner + vUv.x) / cornerWidth, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * outside * (1.0 - inside));
  } else if (vShape.w < 1.5) {
    float edge = 0.5 - radius;
    float coverage = smoothstep(edge - distanceWidth, edge + distanceWidth, distance);
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
  } else {
    fragColor = texture(uPicture, vUv) * vColor;
  }
}
)";

}  // namespace

// The callback captures nothing, so it can be handed to a draw list before any renderer exists. A
// render texture with no GL counterpart gets 0, GL's name for no texture.
UiDrawList::TextureName GlUiRenderer::DrawListTextureName() {
  return [](const RenderTexture& t) {
    const GlRenderTexture* gl = GlRenderTexture::Find(t);
    return gl ? gl->ColorTexture() : 0u;
  };
}

GlUiRenderer::GlUiRenderer(const std::filesystem::path& picturesFile, const std::filesystem::path& fontFolder,
                           const std::filesystem::path& atlasCache)
    : GlUiRenderer(
          std::make_unique<UiDrawList>(picturesFile, fontFolder, DrawListTextureName(), atlasCache)) {}

// Takes over the list, which must not be null and must already hold its atlas: the pixels are
// uploaded here and not again in Render.
GlUiRenderer::GlUiRenderer(std::unique_ptr<UiDrawList> list) : drawList(std::move(list)) {
  const UiAtlas& atlas = drawList->Atlas();
  program = BuildGlProgram(kVertexShader, kFragmentShader, "UI");
  screenLocation = glGetUniformLocation(program, "uScreen");
  glUseProgram(program);
  // Sampler uniforms hold unit numbers, not texture names, and stay with the program, so setting
  // them once is enough. They must match the units Render binds to.
  glUniform1i(glGetUniformLocation(program, "uAtlas"), 0);
  glUniform1i(glGetUniformLocation(program, "uPicture"), 1);
  glUseProgram(0);

  glGenTextures(1, &atlasTexture);
  glBindTexture(GL_TEXTURE_2D, atlasTexture);
  // Atlas rows are one byte a pixel with no padding. Under GL's default alignment of 4, a row 5
  // pixels wide would be read as 8 bytes and skew the picture.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.Width(), atlas.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
               atlas.Pixels().data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // There are no mipmaps, and GL's default minifying filter needs them: without this line the
  // texture would be incomplete and not sample properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);

  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  // The vertex array remembers the buffer bound at each glVertexAttribPointer call, so this must
  // come before them. Unbinding the buffer afterwards does not undo it.
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  // Normalised: a colour byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, localX)));
  glEnableVertexAttribArray(4);
  // Reads four floats in a row starting at halfWidth, so the order and spacing of those fields in
  // UiVertex must match aShape.
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, halfWidth)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

GlUiRenderer::~GlUiRenderer() {
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteTextures(1, &atlasTexture);
  glDeleteProgram(program);
}

void GlUiRenderer::Render(const Scene& scene, int screenWidth, int screenHeight) {
  drawCalls = 0;
  drawList->Build(scene);
  const std::vector<UiVertex>& vertices = drawList->Vertices();
  // Leaves before any GL state is touched, with the call count already at 0.
  if (vertices.empty()) return;

  const GLboolean depthWas = glIsEnabled(GL_DEPTH_TEST);
  const GLboolean cullWas = glIsEnabled(GL_CULL_FACE);
  const GLboolean blendWas = glIsEnabled(GL_BLEND);
  glViewport(0, 0, screenWidth, screenHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Straight alpha over the picture; the destination's alpha gathers coverage.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program);
  // The vertex shader divides positions by this size: at a width of 800, x = 200 lands at 200 /
  // 800 * 2 - 1 = -0.5 in clip space.
  glUniform2f(screenLocation, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex));
  // Grows to the vector's capacity, not its size, so the two reallocate together. With 600
  // vertices in a vector that has room for 1000, a later frame of 900 still fits.
  if (vertices.size() > bufferCapacity) {
    bufferCapacity = vertices.capacity();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferCapacity * sizeof(UiVertex)), nullptr,
                 GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlasTexture);
  // With the depth test off, later batches cover earlier ones, so their order must be kept.
  for (const UiBatch& batch : drawList->Batches()) {
    if (batch.count == 0) continue;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, batch.texture);
    glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
    ++drawCalls;
  }
  // Unbinds both units, so a render target shown here is not still bound as a texture when it is
  // next drawn into. Unit 0 is left active.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
  // Depth test and culling were only switched off and blending only switched on, so each needs
  // putting back in one direction only.
  if (depthWas) glEnable(GL_DEPTH_TEST);
  if (cullWas) glEnable(GL_CULL_FACE);
  if (!blendWas) glDisable(GL_BLEND);
}

}  // namespace engine
