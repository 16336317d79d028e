#include "engine/render/RenderQueue.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Scene.h"

namespace engine {

namespace {
// Room for a width-20 world (ground, trees, actors, collectables) before any vector grows.
constexpr std::size_t kReservedItems = 1024;
// The heaviest climate with a few bursts on top.
constexpr std::size_t kReservedParticles = 4096;

bool SameLook(const RenderBatch& a, MeshId mesh, BlendMode blend, bool lit, float softness) {
  return a.mesh == mesh && a.blend == blend && a.lit == lit && a.softness == softness;
}

BlendMode BlendOf(const ParticleSystem& system) {
  return system.blend == ParticleBlend::Additive ? BlendMode::Additive : BlendMode::Alpha;
}
}  // namespace

RenderQueue::RenderQueue() {
  cameras.reserve(8);
  items.reserve(kReservedItems);
  transparentItems.reserve(64);
  emitters.reserve(64);
  groups.reserve(128);
  instances.reserve(kReservedItems + kReservedParticles);
  batches.reserve(128);
  cursor.reserve(64);
}

void RenderQueue::Gather(const Scene& scene, const MeshLibrary* meshes) {
  library = meshes;
  cameras.clear();
  sun = nullptr;
  flash = Color::Black();
  items.clear();
  transparentItems.clear();
  emitters.clear();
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
    // The classes are final, so comparing the exact type is enough and cheaper than a
    // cast for every component of every object. The type records are compared by
    // address: in one program each class has one, and comparing with == would compare
    // names, character by character, for every component that is not a match.
    const std::type_info* type = &typeid(c);
    if (type == &typeid(MeshRenderer)) {
      if (!library) continue;
      const auto& renderer = static_cast<const MeshRenderer&>(c);
      const MeshId mesh = Resolve(renderer.Mesh(), object);
      const MeshData& data = library->Get(mesh);
      if (data.Empty()) continue;
      const Transform& t = object.GetTransform();
      const Material* material = renderer.GetMaterial();
      const Color color = material ? material->color : Color::White();
      const Vec3 scale = t.LossyScale();
      const float largest = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
      (color.a < 1 || data.translucent ? transparentItems : items)
          .push_back({{Matrix4x4::TRS(t.Position(), t.Rotation(), scale).m, color},
                      mesh,
                      object.Layer(),
                      library->Radius(mesh) * largest});
    } else if (type == &typeid(ParticleSystem)) {
      const auto& system = static_cast<const ParticleSystem&>(c);
      if (!library || system.ParticleCount() == 0) continue;
      const MeshId mesh = Resolve(system.mesh, object);
      if (mesh != kQuadMesh && library->Get(mesh).Empty()) continue;
      emitters.push_back({&system, mesh, object.Layer()});
    } else if (type == &typeid(Camera)) {
      cameras.push_back(&static_cast<Camera&>(c));
    } else if (type == &typeid(Light)) {
      const auto& light = static_cast<const Light&>(c);
      if (!sun && light.type == LightType::Directional) sun = &light;
      if (light.type == LightType::Flash)
        flash = {flash.r + light.color.r * light.intensity, flash.g + light.color.g * light.intensity,
                 flash.b + light.color.b * light.intensity, 1};
    }
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) Visit(object.Child(i));
}

MeshId RenderQueue::Resolve(const std::string& name, const GameObject& user) {
  const MeshId mesh = library->Find(name);
  if (mesh != MeshLibrary::kFallbackCube) return mesh;
  // The two names particles use draw without a model of their own; content may still
  // register either to replace it.
  if (name == "quad") return kQuadMesh;
  if (name == "cube") return MeshLibrary::kFallbackCube;
  ++fallbackCount;
  if (!reportedMissing.contains(name)) {
    reportedMissing.insert(name);
    spdlog::warn("No mesh named '{}' (used by '{}'): drawing a unit cube until it is registered", name,
                 user.Name());
  }
  return mesh;
}

RenderQueue::Frustum RenderQueue::FrustumOf(const Camera& camera) noexcept {
  // Each plane is the last row of the view-projection matrix plus or minus one of the
  // others (clip space keeps -w <= x, y, z <= w inside).
  const Matrix4x4 m = camera.ViewProjectionMatrix();
  Frustum f;
  for (int i = 0; i < 6; ++i) {
    const int row = i / 2;
    const float sign = i % 2 == 0 ? 1.0f : -1.0f;
    std::array<float, 4> p;
    for (int column = 0; column < 4; ++column) p[column] = m(3, column) + sign * m(row, column);
    const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (length > 0)
      for (float& v : p) v /= length;
    f.planes[i] = p;
  }
  return f;
}

bool RenderQueue::Frustum::Holds(const Item& item) const noexcept {
  const float x = item.instance.model[12], y = item.instance.model[13], z = item.instance.model[14];
  for (const auto& p : planes)
    if (p[0] * x + p[1] * y + p[2] * z + p[3] < -item.radius) return false;
  return true;
}

bool RenderQueue::Draws(const Camera& camera, const Frustum& frustum, const Item& item) const noexcept {
  return camera.DrawsLayer(item.layer) && frustum.Holds(item);
}

void RenderQueue::Build(const Camera& camera) {
  batches.clear();
  instances.clear();
  if (!library) return;
  // What lies outside the camera's view is left out: on wide grids the main camera sees
  // a part of the world.
  const Frustum frustum = FrustumOf(camera);
  // A counting sort by mesh id: counts first, then each batch's start, then the fill.
  cursor.assign(library->Count(), 0);
  std::uint32_t visible = 0;
  for (const Item& item : items)
    if (Draws(camera, frustum, item)) {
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
    if (Draws(camera, frustum, item)) instances[cursor[item.mesh]++] = item.instance;
  BuildTransparent(camera, frustum);
}

void RenderQueue::BuildTransparent(const Camera& camera, const Frustum& frustum) {
  const Transform& view = camera.GetTransform();
  const Vec3 eye = view.Position(), forward = view.Forward();
  groups.clear();
  for (std::uint32_t i = 0; i < transparentItems.size(); ++i) {
    const Item& item = transparentItems[i];
    if (!Draws(camera, frustum, item)) continue;
    const Vec3 at{item.instance.model[12], item.instance.model[13], item.instance.model[14]};
    groups.push_back({(at - eye).Dot(forward), i, false});
  }
  for (std::uint32_t i = 0; i < emitters.size(); ++i) {
    const Emitter& emitter = emitters[i];
    if (!camera.DrawsLayer(emitter.layer)) continue;
    groups.push_back({(emitter.system->GetTransform().Position() - eye).Dot(forward), i, true});
  }
  // Farthest first. Insertion sort: stable and without the temporary buffer that
  // std::stable_sort takes from the heap; there are tens of groups, not thousands.
  for (std::size_t i = 1; i < groups.size(); ++i)
    for (std::size_t j = i; j > 0 && groups[j].depth > groups[j - 1].depth; --j)
      std::swap(groups[j], groups[j - 1]);

  const std::size_t opaqueBatches = batches.size();
  for (const Group& group : groups) {
    MeshId mesh;
    BlendMode blend;
    bool lit;
    float softness;
    if (group.isEmitter) {
      const Emitter& emitter = emitters[group.index];
      mesh = emitter.mesh;
      blend = BlendOf(*emitter.system);
      lit = emitter.system->lit;
      softness = emitter.system->softness;
    } else {
      mesh = transparentItems[group.index].mesh;
      blend = BlendMode::Alpha;
      lit = true;
      softness = 0;
    }
    const auto first = static_cast<std::uint32_t>(instances.size());
    if (batches.size() > opaqueBatches && SameLook(batches.back(), mesh, blend, lit, softness)) {
      // Its instances follow the last batch's directly: one draw call for both.
    } else {
      batches.push_back({mesh, first, 0, blend, lit, softness});
    }
    if (group.isEmitter)
      AppendEmitter(emitters[group.index], camera);
    else
      instances.push_back(transparentItems[group.index].instance);
    batches.back().count += static_cast<std::uint32_t>(instances.size()) - first;
  }
}

void RenderQueue::AppendEmitter(const Emitter& emitter, const Camera& camera) {
  const ParticleSystem& system = *emitter.system;
  const Transform& view = camera.GetTransform();
  const Vec3 right = view.Right(), up = view.Up(), forward = view.Forward();
  const Transform& place = system.GetTransform();
  const bool local = system.space == SimulationSpace::Local;
  const Quat placeRotation = place.Rotation();
  const Color tint = system.material ? system.material->color : Color::White();
  const bool billboard = emitter.mesh == kQuadMesh || system.mesh == "quad";
  for (const Particle& p : system.Particles()) {
    const Vec3 at = local ? place.TransformPoint(system.PositionOf(p)) : system.PositionOf(p);
    const float size = system.SizeOf(p);
    const Color c = system.ColorOf(p);
    RenderInstance instance;
    instance.color = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    if (billboard) {
      Vec3 across, along;
      const Vec3 velocity = local ? placeRotation * system.VelocityOf(p) : system.VelocityOf(p);
      const float speed = velocity.Length();
      if (system.velocityStretch > 0 && speed > 1e-4f) {
        // A streak: its length along the motion, its width across the view of it.
        along = velocity / speed;
        across = along.Cross(forward).Normalized();
        if (across == Vec3{}) across = right;
        across *= size;
        along *= size + speed * system.velocityStretch;
      } else {
        const float turn = p.angle * kDegToRad;
        const float cs = std::cos(turn), sn = std::sin(turn);
        across = (right * cs + up * sn) * size;
        along = (up * cs - right * sn) * size;
      }
      const Vec3 facing = -forward;
      instance.model = {across.x, across.y, across.z, 0, along.x, along.y, along.z, 0,
                        facing.x, facing.y, facing.z, 0, at.x,    at.y,    at.z,    1};
    } else {
      Quat rotation = Quat::AngleAxis(p.angle, p.spinAxis);
      if (local) rotation = placeRotation * rotation;
      instance.model = Matrix4x4::TRS(at, rotation, {size, size, size}).m;
    }
    instances.push_back(instance);
  }
}

}  // namespace engine
