#pragma once
// What one frame draws, worked out on the CPU: the active cameras in depth order, the
// sun and the flashes, and for each camera two passes of batches. The opaque pass holds
// the visible mesh renderers grouped into one batch per mesh (instances in scene order
// within a batch), so the GPU side makes one instanced draw call per mesh kind. The
// transparent pass follows it: mesh renderers whose material colour has alpha below 1
// and particle systems, sorted back to front by their distance along the camera's view
// (each particle system sorts as one, by its object's position, so particles of one
// system are not sorted among themselves), with neighbours that draw the same way
// merged into one batch. The renderer owns one and reuses its buffers: a steady frame
// allocates nothing.
//
// An instance is a model matrix and a colour, the same layout the GPU reads. Particles
// of a "quad" system are turned to face each camera (or stretched along their velocity)
// when that camera's batches are built.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/render/MeshLibrary.h"
#include "engine/runtime/Math.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class Scene;
class GameObject;

enum class BlendMode : std::uint8_t {
  Opaque,    // depth written, no blending
  Alpha,     // straight alpha over what is behind; depth tested, not written
  Additive,  // adds its colour times its alpha; depth tested, not written
};

struct RenderInstance {
  std::array<float, 16> model;  // column-major
  Color color;
};
static_assert(sizeof(RenderInstance) == 20 * sizeof(float), "the GPU reads instances as 20 packed floats");

struct RenderBatch {
  MeshId mesh = 0;
  std::uint32_t first = 0;  // index of its first instance
  std::uint32_t count = 0;
  BlendMode blend = BlendMode::Opaque;
  bool lit = true;     // false: shown in its own colour (particles), fog still applies
  float softness = 0;  // the built-in quad only: 0 a square, 1 a round blob
};

class RenderQueue {
 public:
  // The camera-facing square particles are drawn with, which the renderer provides
  // unless the library has a mesh named "quad" of its own.
  static constexpr MeshId kQuadMesh = 0xFFFFFFFFu;

  RenderQueue();

  // Walks the scene once (scene order): active cameras, the first active directional
  // light, the active flashes, and, with a library, the active and enabled mesh
  // renderers and particle systems with live particles, with their mesh (a name the
  // library lacks is drawn as its fallback cube and logged once).
  void Gather(const Scene& scene, const MeshLibrary* meshes);
  // This camera's batches from what Gather found: the opaque ones in mesh id order,
  // then the transparent ones back to front.
  void Build(const Camera& camera);

  [[nodiscard]] std::span<Camera* const> Cameras() const noexcept { return cameras; }
  [[nodiscard]] const Light* Sun() const noexcept { return sun; }
  // The sum of the active flashes' colours times their intensities (black without).
  [[nodiscard]] Color Flash() const noexcept { return flash; }
  [[nodiscard]] std::span<const RenderBatch> Batches() const noexcept { return batches; }
  [[nodiscard]] std::span<const RenderInstance> Instances() const noexcept { return instances; }
  // Renderers of the last Gather drawn as the fallback cube.
  [[nodiscard]] int FallbackCount() const noexcept { return fallbackCount; }

 private:
  struct Item {
    RenderInstance instance;
    MeshId mesh;
    int layer;
    float radius;  // world radius of a sphere round the object's origin holding its mesh
  };
  // The six planes of a camera's view volume, each (a, b, c, d) with a unit normal
  // pointing inside.
  struct Frustum {
    std::array<std::array<float, 4>, 6> planes;
    [[nodiscard]] bool Holds(const Item& item) const noexcept;
  };
  [[nodiscard]] bool Draws(const Camera& camera, const Frustum& frustum, const Item& item) const noexcept;
  [[nodiscard]] static Frustum FrustumOf(const Camera& camera) noexcept;
  struct Emitter {
    const ParticleSystem* system;
    MeshId mesh;
    int layer;
  };
  // One piece of the transparent pass before sorting: a transparent item or an emitter.
  struct Group {
    float depth;
    std::uint32_t index;  // into transparentItems or emitters
    bool isEmitter;
  };
  void Visit(GameObject& object);
  [[nodiscard]] MeshId Resolve(const std::string& mesh, const GameObject& user);
  void BuildTransparent(const Camera& camera, const Frustum& frustum);
  void AppendEmitter(const Emitter& emitter, const Camera& camera);

  const MeshLibrary* library = nullptr;
  std::vector<Camera*> cameras;
  const Light* sun = nullptr;
  Color flash = Color::Black();
  std::vector<Item> items;
  std::vector<Item> transparentItems;
  std::vector<Emitter> emitters;
  std::vector<Group> groups;
  std::vector<std::uint32_t> cursor;  // per mesh id: where its next instance goes
  std::vector<RenderBatch> batches;
  std::vector<RenderInstance> instances;
  std::unordered_set<std::string> reportedMissing;
  int fallbackCount = 0;
};

}  // namespace engine
