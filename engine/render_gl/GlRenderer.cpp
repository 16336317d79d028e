/*
 * Draws a scene through each of its cameras with one shader program and instanced draw calls, and
 * reads finished pictures back. Render gathers the scene once into the queue, then DrawCamera has
 * the queue build that camera's batches, uploads their instances and issues a draw per batch, with
 * Prepare bringing mesh buffers up to date on the way. The queue and the instance buffer are
 * shared by all cameras and refilled for each, so the order of build, upload and draw matters. GL
 * state is set at the start of Render, and DrawCamera puts back what its transparent batches
 * change.
 */
#include "engine/render_gl/GlRenderer.h"

#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render_gl/GlProgram.h"
#include "engine/render_gl/GlRenderTexture.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"

namespace engine {

namespace {

// The shaders keep to what desktop GL 3.3 and GLES 3.0 have in common (the version line
// is BuildGlProgram's).

// Lighting and fog per vertex: voxel faces are flat, so a directional light gives the
// same result as per pixel, and a software rasteriser at phone resolutions spends its
// time on pixels. The normal goes through the model matrix divided by the squared axis
// lengths, which is the inverse transpose for any rotation and scale without skew.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in mat4 aModel;  // per instance, locations 3 to 6
layout(location = 7) in vec4 aTint;   // per instance: the material's colour

uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uSunDirection;  // towards the sun
uniform vec3 uSunColor;      // colour times intensity; black without a sun
uniform vec3 uAmbient;
uniform vec3 uFlash;  // the flashes' light, added evenly everywhere
uniform float uLit;   // 1: lit by the sun; 0: its own colour (particles)
uniform int uFogMode;         // 0 off, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogParameters;  // density, start, end

out vec4 vColor;
out float vFogAmount;  // 0 clear, 1 only fog
out vec2 vLocal;       // the vertex in the mesh's own plane: where a quad's pixel is

void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vec3 axisLengthsSquared = max(vec3(dot(aModel[0].xyz, aModel[0].xyz), dot(aModel[1].xyz, aModel[1].xyz),
                                     dot(aModel[2].xyz, aModel[2].xyz)), vec3(1e-12));
  vec3 normal = normalize(mat3(aModel) * (aNormal / axisLengthsSquared));
  vec3 surface = uAmbient + uFlash + uSunColor * max(dot(normal, uSunDirection), 0.0);
  vec3 light = mix(vec3(1.0) + 0.5 * uFlash, surface, uLit);
  vec4 base = aColor * aTint;
  vColor = vec4(base.rgb * light, base.a);

  float distanceToEye = distance(world.xyz, uCameraPosition);
  float clearAmount = 1.0;
  if (uFogMode == 1) {
    clearAmount = (uFogParameters.z - distanceToEye) / max(uFogParameters.z - uFogParameters.y, 1e-4);
  } else if (uFogMode == 2) {
    clearAmount = exp(-uFogParameters.x * distanceToEye);
  } else if (uFogMode == 3) {
    float k = uFogParameters.x * distanceToEye;
    clearAmount = exp(-k * k);
  }
  vFogAmount = 1.0 - clamp(clearAmount, 0.0, 1.0);
  vLocal = aPosition.xy;
  gl_Position = uViewProjection * world;
}
)";

// Softness sets where the fade begins. At 0.5 a pixel keeps its full alpha up to half way from the
// centre to the edge, has half of it at 0.75 and none from 1.0 on, which removes the corners
// (about 1.41). Zero skips the fade, since smoothstep is undefined when its two edges are equal.
// Fog changes the colour only, so a transparent pixel stays as transparent in fog.
constexpr const char* kFragmentShader = R"(
in vec4 vColor;
in float vFogAmount;
in vec2 vLocal;
uniform vec3 uFogColor;
uniform float uSoftness;  // 0 a hard-edged quad; up to 1 a round blob fading from its centre
layout(location = 0) out vec4 fragColor;

void main() {
  float alpha = vColor.a;
  if (uSoftness > 0.0) {
    float fromCentre = length(vLocal) * 2.0;
    alpha *= 1.0 - smoothstep(1.0 - uSoftness, 1.0, fromCentre);
  }
  fragColor = vec4(mix(vColor.rgb, uFogColor, vFogAmount), alpha);
}
)";

// These must match the layout numbers in kVertexShader. A mat4 takes one location per column, so
// the tint cannot come before 7.
constexpr GLuint kInstanceModelLocation = 3;
constexpr GLuint kInstanceTintLocation = 7;
// Ten floats make a 40-byte vertex, with the normal at byte 12 and the colour at byte 24.
constexpr GLsizei kVertexFloats = 10;  // position 3, normal 3, colour 4

// Alpha is dropped and nothing is clamped: colour (1, 0.5, 0) at scale 2 arrives as (2, 1, 0).
void SetColor3(GLint location, Color c, float scale = 1) {
  glUniform3f(location, c.r * scale, c.g * scale, c.b * scale);
}

}  // namespace

bool GlRenderer::HasUsableContext() {
  // epoxy reads the version of the current context; with none it reports 0.
  return epoxy_gl_version() >= (epoxy_is_desktop_gl() ? 33 : 30);
}

std::string GlRenderer::DescribeContext() {
  const auto text = [](GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    // glGetString returns null when it fails, and a std::string must not be built from that.
    return std::string(s ? s : "?");
  };
  return text(GL_VERSION) + " on " + text(GL_RENDERER);
}

GlRenderer::GlRenderer(const MeshLibrary& meshes) : meshes(meshes) {
  // Checked before any other GL work, as everything below needs these versions.
  if (!HasUsableContext())
    throw std::runtime_error("The renderer needs a current OpenGL 3.3 core or OpenGL ES 3.0 context");
  program = BuildGlProgram(kVertexShader, kFragmentShader, "mesh");
  const auto at = [this](const char* name) { return glGetUniformLocation(program, name); };
  // Filled by position, so this list must keep the order of the fields in Uniforms. A name the
  // linker dropped gives -1, which glUniform calls silently ignore.
  uniforms = {
      at("uViewProjection"), at("uCameraPosition"), at("uSunDirection"), at("uSunColor"), at("uAmbient"),
      at("uFogMode"),        at("uFogParameters"),  at("uFogColor"),     at("uFlash"),    at("uLit"),
      at("uSoftness")};
  glGenBuffers(1, &instanceBuffer);
  gpuMeshes.reserve(64);
  // The particles' square: one unit wide in its xy plane, facing -z, white.
  MeshData quad;
  quad.positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  quad.normals.assign(4, {0, 0, -1});
  quad.colors.assign(4, Color::White());
  quad.indices = {0, 1, 2, 0, 2, 3};
  // The quad goes through the same path as library meshes but lives outside gpuMeshes, so no mesh
  // id or revision applies to it.
  Upload(quadMesh, quad);
  // An ES version string already begins with "OpenGL ES", so the prefix is added for desktop GL
  // only.
  spdlog::info("Renderer ready: {}{}", epoxy_is_desktop_gl() ? "OpenGL " : "", DescribeContext());
}

// GpuMesh has no destructor of its own, so its GL names are freed here, while the context must
// still be current. Entries that were never uploaded hold zeros and are passed over.
GlRenderer::~GlRenderer() {
  const auto release = [](GpuMesh& m) {
    if (m.vertexArray) glDeleteVertexArrays(1, &m.vertexArray);
    if (m.vertexBuffer) glDeleteBuffers(1, &m.vertexBuffer);
    if (m.indexBuffer) glDeleteBuffers(1, &m.indexBuffer);
  };
  for (GpuMesh& m : gpuMeshes) release(m);
  release(quadMesh);
  if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
  if (program) glDeleteProgram(program);
}

// Returns the GPU copy of a mesh, uploading it if it is new or its revision in the library has
// moved on. The resize may move the elements, so a returned reference holds only until the next
// call.
GlRenderer::GpuMesh& GlRenderer::Prepare(MeshId id) {
  // Must come first: this id stands for the built-in square and is not an index into gpuMeshes.
  if (id == RenderQueue::kQuadMesh) return quadMesh;
  if (gpuMeshes.size() < meshes.Count()) gpuMeshes.resize(meshes.Count());
  GpuMesh& gpu = gpuMeshes[id];
  // The uploaded flag is needed besides the revision, since a fresh entry's revision of 0 could
  // equal the library's.
  if (gpu.uploaded && gpu.revision == meshes.Revision(id)) return gpu;
  Upload(gpu, meshes.Get(id));
  gpu.revision = meshes.Revision(id);
  return gpu;
}

// Creates the GL names once and refills the same buffers when a mesh is replaced. Normals and
// colours are read at the same index as positions, so they need an entry for every vertex.
void GlRenderer::Upload(GpuMesh& gpu, const MeshData& mesh) {
  if (!gpu.vertexArray) {
    glGenVertexArrays(1, &gpu.vertexArray);
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
  }
  // Interleaved once at upload; the staging copy is freed with this call.
  std::vector<float> vertices;
  vertices.reserve(mesh.VertexCount() * kVertexFloats);
  for (std::size_t i = 0; i < mesh.VertexCount(); ++i) {
    const Vec3 p = mesh.positions[i], n = mesh.normals[i];
    const Color c = mesh.colors[i];
    vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
  }
  // The vertex array records the attribute setup and the index buffer binding made while it is
  // bound, so it has to be bound before both.
  glBindVertexArray(gpu.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  constexpr GLsizei stride = kVertexFloats * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  // Locations 3 to 7 advance once per instance instead of once per vertex. Only the divisor is
  // fixed here; DrawCamera sets the pointers, because they differ from batch to batch.
  for (GLuint k = 0; k < 5; ++k) {
    glEnableVertexAttribArray(kInstanceModelLocation + k);
    glVertexAttribDivisor(kInstanceModelLocation + k, 1);
  }
  gpu.indexed = !mesh.indices.empty();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
  if (gpu.indexed)
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
  // Unbound so that a later index buffer binding cannot end up in this mesh's vertex array.
  glBindVertexArray(0);
  // The square, with 4 vertices and 6 indices, gets 6; without indices it would be the vertex
  // count.
  gpu.elementCount = static_cast<GLint>(gpu.indexed ? mesh.indices.size() : mesh.VertexCount());
  gpu.uploaded = true;
}

// Sends the instances of the queue's latest Build, so it must run after Build and before the draws
// that read them.
void GlRenderer::UploadInstances() {
  const auto instances = queue.Instances();
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  // Doubling leaves room to grow: 100 instances reserve 256 places, and a later 300 raise that to
  // 600. The capacity never shrinks.
  if (instances.size() > instanceCapacity)
    instanceCapacity = std::max<std::size_t>(instances.size() * 2, 256);
  // Fresh storage every time (orphaning), so the driver need not wait for the draws
  // that still read the previous contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(RenderInstance)), nullptr,
               GL_STREAM_DRAW);
  if (!instances.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size_bytes()), instances.data());
}

// Draws one frame. The screen size is kept for CaptureToImage, and the statistics start from zero
// each time.
void GlRenderer::Render(const Scene& scene, int screenWidth, int screenHeight) {
  stats = {};
  lastScreenWidth = screenWidth;
  lastScreenHeight = screenHeight;
  queue.Gather(scene, &meshes);
  stats.fallbackInstances = queue.FallbackCount();
  // A named local, because settings may refer to it for the rest of the call.
  const RenderSettings defaults;
  const RenderSettings* provided = scene.Find<RenderSettings>();
  const RenderSettings& settings = provided ? *provided : defaults;

  // Other code (the UI) may leave any state behind; set what the meshes rely on.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Also needed for clearing: glClear leaves the depth buffer alone while depth writes are off.
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);

  if (queue.Cameras().empty()) {
    // Nothing looks at the scene: show black rather than whatever the buffer held.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth, screenHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  ++frameNumber;
  for (Camera* camera : queue.Cameras()) {
    if (camera->targetTexture) {
      // Drawn on its first frame and every drawInterval-th after.
      const std::uint64_t interval = static_cast<std::uint64_t>(std::max(camera->drawInterval, 1));
      const GlRenderTexture* drawn = GlRenderTexture::Find(*camera->targetTexture);
      // With an interval of 3, a camera whose texture exists is drawn at frame numbers 3, 6, 9 and
      // skipped between them, leaving the earlier picture in its texture. The max above keeps an
      // interval of 0 from dividing by zero.
      if (drawn && drawn->ColorTexture() != 0 && frameNumber % interval != 0) continue;
      camera->SetPixelSize(camera->targetTexture->Width(), camera->targetTexture->Height());
    } else {
      // The window's size holds even with a screen target: that picture is stretched over the
      // whole window at the end, so the camera has to see in the window's proportions.
      camera->SetPixelSize(screenWidth, screenHeight);
    }
    DrawCamera(*camera, settings, screenWidth, screenHeight);
    ++stats.cameras;
  }
  // Keeps buffer bindings made after this frame out of the last mesh's vertex array.
  glBindVertexArray(0);
  const GlRenderTexture* stretched = screenTarget ? GlRenderTexture::Find(*screenTarget) : nullptr;
  if (stretched && stretched->Framebuffer()) {
    // The world drawn at the chosen resolution, stretched (smoothly) over the window.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, stretched->Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The source rectangle is the built size, as that is what the framebuffer really holds. Linear
    // filtering is allowed here because only colour is copied.
    glBlitFramebuffer(0, 0, stretched->BuiltWidth(), stretched->BuiltHeight(), 0, 0, screenWidth,
                      screenHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws one camera's view: choose and clear the target, build the batches, set the per-camera
// uniforms, then draw batch by batch. A target that cannot be bound ends the call before anything
// is cleared.
void GlRenderer::DrawCamera(const Camera& camera, const RenderSettings& settings, int screenWidth,
                            int screenHeight) {
  // A camera's own texture takes precedence over the shared screen target, and the window is used
  // when there is neither.
  if (camera.targetTexture) {
    if (!GlRenderTexture::Of(*camera.targetTexture).BindForDrawing(*camera.targetTexture)) return;
    glViewport(0, 0, camera.targetTexture->Width(), camera.targetTexture->Height());
  } else if (screenTarget) {
    if (!GlRenderTexture::Of(*screenTarget).BindForDrawing(*screenTarget)) return;
    glViewport(0, 0, screenTarget->Width(), screenTarget->Height());
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth, screenHeight);
  }
  if (camera.clear == CameraClear::Color) {
    const Color bg = camera.BackgroundColor();
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    // Colour is kept, so this view is laid over what an earlier camera drew, while fresh depth
    // stops that camera's geometry from hiding it.
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  queue.Build(camera);
  // Comes after the clear, so a camera that sees nothing still shows its background.
  if (queue.Batches().empty()) return;
  UploadInstances();

  glUseProgram(program);
  glUniformMatrix4fv(uniforms.viewProjection, 1, GL_FALSE, camera.ViewProjectionMatrix().m.data());
  const Vec3 eye = camera.GetTransform().Position();
  glUniform3f(uniforms.cameraPosition, eye.x, eye.y, eye.z);
  if (const Light* sun = queue.Sun()) {
    // The shader wants the direction towards the light: a sun shining straight down, (0, -1, 0),
    // is passed as (0, 1, 0).
    const Vec3 towardSun = -sun->GetTransform().Forward();
    glUniform3f(uniforms.sunDirection, towardSun.x, towardSun.y, towardSun.z);
    SetColor3(uniforms.sunColor, sun->color, sun->intensity);
  } else {
    // The black colour is what removes the sun's share; the direction is merely a valid unit
    // vector.
    glUniform3f(uniforms.sunDirection, 0, 1, 0);
    glUniform3f(uniforms.sunColor, 0, 0, 0);
  }
  SetColor3(uniforms.ambient, settings.ambientLight);
  SetColor3(uniforms.flash, queue.Flash());
  glUniform1f(uniforms.lit, 1);
  glUniform1f(uniforms.softness, 0);
  // The shader keeps 0 for no fog, so the setting's value is shifted by one: a fogMode of 0
  // becomes 1.
  glUniform1i(uniforms.fogMode, settings.fog ? 1 + static_cast<int>(settings.fogMode) : 0);
  glUniform3f(uniforms.fogParameters, settings.fogDensity, settings.fogStart, settings.fogEnd);
  SetColor3(uniforms.fogColor, settings.fogColor);

  constexpr GLsizei stride = sizeof(RenderInstance);
  // These three mirror what GL holds now: blending off from Render, lit 1 and softness 0 from the
  // uniforms above. If they disagreed, the loop would skip a change that is needed.
  BlendMode blend = BlendMode::Opaque;
  bool lit = true;
  float softness = 0;
  for (const RenderBatch& batch : queue.Batches()) {
    // Relies on opaque batches coming first, as nothing in the loop returns to the opaque state.
    // The depth and culling switch happens once, on leaving opaque; later changes only swap the
    // blend function. For a source of 0.8 at alpha 0.5 over 0.4, alpha blending gives 0.6 and
    // additive gives 0.8.
    if (batch.blend != blend) {
      if (blend == BlendMode::Opaque) {
        // The transparent pass: tested against the opaque depth but not writing it, so
        // overlapping particles all show; both sides of a quad or a thin leaf are seen.
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
      }
      // The destination alpha stays as cleared, so a capture is opaque everywhere.
      if (batch.blend == BlendMode::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      blend = batch.blend;
    }
    if (batch.lit != lit) {
      lit = batch.lit;
      glUniform1f(uniforms.lit, lit ? 1.0f : 0.0f);
    }
    if (batch.softness != softness) {
      softness = batch.softness;
      glUniform1f(uniforms.softness, softness);
    }
    // Has to precede the two bindings below, because an upload inside it changes the array buffer
    // and unbinds the vertex array.
    GpuMesh& gpu = Prepare(batch.mesh);
    glBindVertexArray(gpu.vertexArray);
    // glVertexAttribPointer captures whichever array buffer is bound at that moment, so the
    // instance buffer must be bound before the pointers are set.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // GLES 3.0 has no base instance, so each batch points the per-instance attributes
    // at its own slice of the shared buffer instead.
    const std::size_t base = static_cast<std::size_t>(batch.first) * sizeof(RenderInstance);
    // One vec4 per matrix column, 16 bytes apart from the start of the instance: column 2 of the
    // batch's first instance lies at base + 32.
    for (GLuint k = 0; k < 4; ++k)
      glVertexAttribPointer(kInstanceModelLocation + k, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + k * 4 * sizeof(float)));
    glVertexAttribPointer(kInstanceTintLocation, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(RenderInstance, color)));
    const auto count = static_cast<GLsizei>(batch.count);
    if (gpu.indexed)
      glDrawElementsInstanced(GL_TRIANGLES, gpu.elementCount, GL_UNSIGNED_INT, nullptr, count);
    else
      glDrawArraysInstanced(GL_TRIANGLES, 0, gpu.elementCount, count);
    ++stats.drawCalls;
    ++stats.batches;
    stats.instances += count;
  }
  // Restores what Render set up, since the next camera's depth clear and opaque batches depend on
  // it.
  if (blend != BlendMode::Opaque) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
  }
}

// Reads from whichever framebuffer is bound for reading, so the callers bind theirs first. A size
// without area gives an empty Bitmap.
Bitmap GlRenderer::ReadPixels(int width, int height) const {
  Bitmap image;
  if (width <= 0 || height <= 0) return image;
  image.width = width;
  image.height = height;
  // The cast comes first so that the whole product is computed in size_t; 1920 by 1080 needs
  // 8294400 bytes.
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  // Rows must be packed tightly to match the Bitmap. Under an alignment of 8 left by other code, a
  // row of 3 pixels would take 16 bytes instead of 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // GL reads bottom row first; images keep the top row first.
  image.FlipRows();
  return image;
}

// Reads the window's back buffer at the size of the last Render, so it belongs after Render and
// before the buffers are swapped, which leaves the back buffer undefined. Before the first Render
// the size is 0 and the result is empty.
Bitmap GlRenderer::CaptureToImage() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  return ReadPixels(lastScreenWidth, lastScreenHeight);
}

Bitmap GlRenderer::CaptureToImage(const RenderTexture& texture) {
  const GlRenderTexture* gl = GlRenderTexture::Find(texture);
  // A texture that was never drawn or uploaded to has no framebuffer yet and gives an empty
  // Bitmap; nothing is created for it here.
  if (!gl || !gl->Framebuffer()) return {};
  // The size it was last drawn at, which a pending SetSize has not changed yet.
  glBindFramebuffer(GL_FRAMEBUFFER, gl->Framebuffer());
  Bitmap image = ReadPixels(gl->BuiltWidth(), gl->BuiltHeight());
  // Leaves the window's framebuffer bound, as Render does.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return image;
}

}  // namespace engine
