#pragma once
// What one frame draws, worked out on the CPU: the active cameras in depth order, the
// sun, and for each camera the visible mesh renderers grouped into one batch per mesh
// (instances in scene order within a batch), so the GPU side makes one instanced draw
// call per mesh kind. The renderer owns one and reuses its buffers: a steady frame
// allocates nothing.
//
// An instance is a model matrix and a colour, the same layout the GPU reads.
// FIXME: particle systems are not drawn yet; they are meant to join as instances of a
// camera-facing quad mesh (matrix and colour per particle) in a batch of their own.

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
class Scene;
class GameObject;

struct RenderInstance {
  std::array<float, 16> model;  // column-major
  Color color;
};
static_assert(sizeof(RenderInstance) == 20 * sizeof(float), "the GPU reads instances as 20 packed floats");

struct RenderBatch {
  MeshId mesh = 0;
  std::uint32_t first = 0;  // index of its first instance
  std::uint32_t count = 0;
};

class RenderQueue {
 public:
  RenderQueue();

  // Walks the scene once (scene order): active cameras, the first active directional
  // light, and, with a library, the active and enabled mesh renderers with their mesh
  // (a name the library lacks is drawn as its fallback cube and logged once).
  void Gather(const Scene& scene, const MeshLibrary* meshes);
  // This camera's batches from what Gather found, in mesh id order.
  void Build(const Camera& camera);

  [[nodiscard]] std::span<Camera* const> Cameras() const noexcept { return cameras; }
  [[nodiscard]] const Light* Sun() const noexcept { return sun; }
  [[nodiscard]] std::span<const RenderBatch> Batches() const noexcept { return batches; }
  [[nodiscard]] std::span<const RenderInstance> Instances() const noexcept { return instances; }
  // Renderers of the last Gather drawn as the fallback cube.
  [[nodiscard]] int FallbackCount() const noexcept { return fallbackCount; }

 private:
  struct Item {
    RenderInstance instance;
    MeshId mesh;
    int layer;
  };
  void Visit(GameObject& object);

  const MeshLibrary* library = nullptr;
  std::vector<Camera*> cameras;
  const Light* sun = nullptr;
  std::vector<Item> items;
  std::vector<std::uint32_t> cursor;  // per mesh id: where its next instance goes
  std::vector<RenderBatch> batches;
  std::vector<RenderInstance> instances;
  std::unordered_set<std::string> reportedMissing;
  int fallbackCount = 0;
};

}  // namespace engine
