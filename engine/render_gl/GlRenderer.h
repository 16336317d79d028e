#pragma once
// The OpenGL renderer: instanced batches of coloured meshes lit by the sun, the flashes
// and the ambient light, with optional fog, for every active camera. Made and used with the
// window's GL 3.3 core context current; its shaders keep to what GLES 3.0 also has, so
// a phone build only changes the version line. The app owns it, and the mesh library,
// which must outlive it; meshes are uploaded on first use and again when replaced.
//
// Per frame: one walk of the scene, one instance buffer upload per camera, one draw
// call per mesh kind the camera sees opaque, then the transparent pass (see
// RenderQueue): alpha or additive blending, depth tested but not written, no face
// culling, one draw call per run of neighbours that look alike. RenderQueue leaves
// out what lies outside a camera's view volume or off its layers. Particles shown in
// their own colour skip the sun; a "quad" batch may round its squares (softness) in
// the fragment shader. Buffers only grow, so a steady frame allocates nothing.
//
// FIXME: no textures; particles of one system are not sorted among themselves.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/MeshLibrary.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Renderer.h"

namespace engine {

class Camera;
struct RenderSettings;

class GlRenderer final : public Renderer {
 public:
  // Throws std::runtime_error if the context is older than 3.3 or a shader fails to build.
  explicit GlRenderer(const MeshLibrary& meshes);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void Render(const Scene& scene, int screenWidth, int screenHeight) override;
  [[nodiscard]] const RenderStats& Stats() const noexcept override { return stats; }
  [[nodiscard]] Bitmap CaptureToImage() override;
  [[nodiscard]] Bitmap CaptureToImage(const RenderTexture& texture) override;
  // Cameras without a target of their own draw into `target` (null: straight into the
  // window), which is then stretched over the whole window: the world is rendered at the
  // target's resolution whatever the window's size. Not owned.
  void SetScreenTarget(RenderTexture* target) noexcept { screenTarget = target; }

  // "3.3 (Core Profile) Mesa ..." or "OpenGL ES 3.2 Mesa ...": the context's version
  // and renderer, for the log.
  [[nodiscard]] static std::string DescribeContext();
  // True if a context is current and offers at least GL 3.3 or GLES 3.0.
  [[nodiscard]] static bool HasUsableContext();

 private:
  struct GpuMesh {
    std::uint32_t vertexArray = 0;
    std::uint32_t vertexBuffer = 0;
    std::uint32_t indexBuffer = 0;
    std::int32_t elementCount = 0;  // indices, or vertices when not indexed
    bool indexed = false;
    std::uint32_t revision = 0;
    bool uploaded = false;
  };
  struct Uniforms {
    std::int32_t viewProjection = -1, cameraPosition = -1, sunDirection = -1, sunColor = -1, ambient = -1,
                 fogMode = -1, fogParameters = -1, fogColor = -1, flash = -1, lit = -1, softness = -1;
  };

  void DrawCamera(const Camera& camera, const RenderSettings& settings, int screenWidth, int screenHeight);
  GpuMesh& Prepare(MeshId id);
  void Upload(GpuMesh& gpu, const MeshData& mesh);
  void UploadInstances();
  [[nodiscard]] Bitmap ReadPixels(int width, int height) const;

  const MeshLibrary& meshes;
  RenderQueue queue;
  RenderStats stats;
  std::vector<GpuMesh> gpuMeshes;
  GpuMesh quadMesh;  // RenderQueue::kQuadMesh
  std::uint32_t program = 0;
  Uniforms uniforms;
  std::uint32_t instanceBuffer = 0;
  std::size_t instanceCapacity = 0;  // instances the buffer holds
  std::uint64_t frameNumber = 0;     // frames rendered, for cameras that skip some
  RenderTexture* screenTarget = nullptr;
  int lastScreenWidth = 0;
  int lastScreenHeight = 0;
};

}  // namespace engine
