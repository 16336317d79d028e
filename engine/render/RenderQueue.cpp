#include "engine/render/RenderQueue.h"

#include <spdlog/spdlog.h>

#include <typeinfo>
#include <utility>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Scene.h"

namespace engine {

namespace {
// Room for a width-20 world (ground, trees, actors, collectables) before any vector grows.
constexpr std::size_t kReservedItems = 1024;
}  // namespace

RenderQueue::RenderQueue() {
  cameras.reserve(8);
  items.reserve(kReservedItems);
  instances.reserve(kReservedItems);
  batches.reserve(64);
  cursor.reserve(64);
}

void RenderQueue::Gather(const Scene& scene, const MeshLibrary* meshes) {
  library = meshes;
  cameras.clear();
  sun = nullptr;
  items.clear();
  fallbackCount = 0;
  for (std::size_t i = 0; i < scene.RootCount(); ++i) Visit(scene.Root(i));
  // Insertion sort: stable like std::stable_sort, which would take a temporary buffer
  // from the heap every frame; there are only ever a few cameras.
  for (std::size_t i = 1; i < cameras.size(); ++i)
    for (std::size_t j = i; j > 0 && cameras[j]->depth < cameras[j - 1]->depth; --j)
      std::swap(cameras[j], cameras[j - 1]);
}

void RenderQueue::Visit(GameObject& object) {
  if (!object.ActiveInHierarchy()) return;
  for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
    Component& c = object.ComponentAt(i);
    if (!c.Enabled()) continue;
    // The three classes are final, so comparing the exact type is enough and cheaper
    // than a cast for every component of every object.
    const std::type_info& type = typeid(c);
    if (type == typeid(MeshRenderer)) {
      if (!library) continue;
      const auto& renderer = static_cast<const MeshRenderer&>(c);
      const MeshId mesh = library->Find(renderer.Mesh());
      if (mesh == MeshLibrary::kFallbackCube) {
        ++fallbackCount;
        if (!reportedMissing.contains(renderer.Mesh())) {
          reportedMissing.insert(renderer.Mesh());
          spdlog::warn("No mesh named '{}' (used by '{}'): drawing a unit cube until it is registered",
                       renderer.Mesh(), object.Name());
        }
      }
      if (library->Get(mesh).Empty()) continue;
      const Transform& t = object.GetTransform();
      const Material* material = renderer.GetMaterial();
      items.push_back({{Matrix4x4::TRS(t.Position(), t.Rotation(), t.LossyScale()).m,
                        material ? material->color : Color::White()},
                       mesh,
                       object.Layer()});
    } else if (type == typeid(Camera)) {
      cameras.push_back(&static_cast<Camera&>(c));
    } else if (type == typeid(Light)) {
      const auto& light = static_cast<const Light&>(c);
      if (!sun && light.type == LightType::Directional) sun = &light;
    }
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) Visit(object.Child(i));
}

void RenderQueue::Build(const Camera& camera) {
  batches.clear();
  instances.clear();
  if (!library) return;
  // A counting sort by mesh id: counts first, then each batch's start, then the fill.
  cursor.assign(library->Count(), 0);
  std::uint32_t visible = 0;
  for (const Item& item : items)
    if (camera.DrawsLayer(item.layer)) {
      ++cursor[item.mesh];
      ++visible;
    }
  std::uint32_t first = 0;
  for (MeshId mesh = 0; mesh < cursor.size(); ++mesh) {
    const std::uint32_t count = cursor[mesh];
    if (count > 0) batches.push_back({mesh, first, count});
    cursor[mesh] = first;
    first += count;
  }
  instances.resize(visible);
  for (const Item& item : items)
    if (camera.DrawsLayer(item.layer)) instances[cursor[item.mesh]++] = item.instance;
}

}  // namespace engine
