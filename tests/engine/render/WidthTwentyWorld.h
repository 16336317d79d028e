#pragma once
// The scene the steady-state tests draw: a width-20 world as the game builds it.

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/runtime/Scene.h"

namespace engine::test {

// A width-20 world as the game builds it: 240 ground blocks, 40 trees, 20 actors (some of
// whose models do not exist yet), a camera over it and the sun.
struct WidthTwentyWorld {
  explicit WidthTwentyWorld(MeshLibrary& meshes) {
    meshes.Add("block", MeshData::Cube({0.4f, 0.7f, 0.3f, 1}));
    MeshData tree;
    tree.AddBox({0, 0.5f, 0}, {0.3f, 1, 0.3f}, {0.5f, 0.3f, 0.1f, 1});
    tree.AddBox({0, 1.4f, 0}, {0.9f, 0.9f, 0.9f}, {0.1f, 0.6f, 0.2f, 1});
    meshes.Add("tree", std::move(tree));
    for (int i = 0; i < 240; ++i)
      Add("block", {static_cast<float>(i % 20), 0, static_cast<float>(i / 20)}, &ground);
    for (int i = 0; i < 40; ++i)
      Add("tree", {static_cast<float>((i * 7) % 20), 0.5f, static_cast<float>((i * 3) % 12)}, &leaves);
    for (int i = 0; i < 20; ++i)
      Add(i % 2 ? "enemy" : "carrot", {static_cast<float>(i), 1, static_cast<float>(i % 12)}, nullptr);
    GameObject& c = scene.CreateObject("camera");
    c.GetTransform().SetPosition({9.5f, 14, -9});
    c.GetTransform().SetEulerAngles({45, 0, 0});
    camera = &c.AddComponent<Camera>();
    camera->backdrop = &sky;
    scene.CreateObject("sun").GetTransform().SetEulerAngles({50, -30, 0});
    scene.Root(scene.RootCount() - 1).AddComponent<Light>();
    settings.fog = true;
    scene.Provide(settings);
  }
  void Add(const char* mesh, Vec3 p, const Material* material) {
    GameObject& o = scene.CreateObject(mesh);
    o.GetTransform().SetPosition(p);
    o.AddComponent<MeshRenderer>(mesh, material);
  }
  // Moves a few objects, as actors do every frame.
  void Step(int frame) {
    for (int k = 0; k < 20; ++k)
      scene.Root(static_cast<std::size_t>(280 + k))
          .GetTransform()
          .Translate({0.01f * ((frame + k) % 3 - 1), 0, 0});
  }

  Material sky{"sky", {0.55f, 0.75f, 0.95f, 1}};
  Material ground{"ground", Color::White()};
  Material leaves{"leaves", {0.9f, 1, 0.9f, 1}};
  RenderSettings settings;
  Scene scene;
  Camera* camera = nullptr;
};

}  // namespace engine::test
