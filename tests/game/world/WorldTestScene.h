#pragma once
// A tiny game scene for the world tests: both buses, physics, tweens, a world
// manager and a grid generator wired as scene assembly would, thirteen world
// records with hand-made templates and materials, a stand-in enemy spawner that
// answers ReadyToSpawnEnemies with EnemiesSpawned, and a recorder of the records
// the two components fire, in firing order.

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/GameEvents.h"
#include "game/core/records/UIEvents.h"
#include "game/world/WorldDetails.h"
#include "game/world/WorldGeneratorScript.h"
#include "game/world/WorldManager.h"

namespace worldtest {

// Keeps a copy of every record of the listed classes and the order of all of them.
template <class... Records>
class Recorder {
 public:
  template <class T>
  void Listen(auto& bus) {
    bus.template RegisterListener<T>(this, nullptr, [this](const T& r) {
      order.push_back(T::Name);
      Get<T>().push_back(r);
    });
  }
  template <class T>
  std::vector<T>& Get() {
    return std::get<std::vector<T>>(lists);
  }
  void Clear() {
    order.clear();
    (Get<Records>().clear(), ...);
  }
  std::vector<std::string_view> order;

 private:
  std::tuple<std::vector<Records>...> lists;
};

using WorldRecorder =
    Recorder<game::ReadyToReGenerateWorld, game::PlatFormType, game::ReadyToSpawnEnemies,
             game::EnemiesSpawned, game::ReadyToSpawnCarrots, game::SpawnPlayer,
             game::SpawnPlayerForLoadOrStartGame, game::NewUnlockedLevelAsPerScore, game::DeActivatePlayer,
             game::UpdatePlayLaterStatus, game::PostProcessingEffectChange>;

struct WorldSceneOptions {
  std::uint64_t seed = 7;
  int patternArrayMultiplier = 0;
  bool withManager = true;
};

class WorldScene {
 public:
  // Heights a block may stand at; block tops are 1 above them (collider 2 high).
  static inline const std::vector<float> kHeights = {0.0f, 0.25f, 0.5f};
  static constexpr engine::Vec3 kOrigin{-5, 0, -11};

  explicit WorldScene(const WorldSceneOptions& options = {}) : scene(options.seed) {
    scene.Attach(tweens);
    bus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
    ui = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    MakeContent();

    seen.Listen<game::ReadyToReGenerateWorld>(*bus);
    seen.Listen<game::PlatFormType>(*bus);
    seen.Listen<game::ReadyToSpawnEnemies>(*bus);
    seen.Listen<game::EnemiesSpawned>(*bus);
    seen.Listen<game::ReadyToSpawnCarrots>(*bus);
    seen.Listen<game::SpawnPlayer>(*bus);
    seen.Listen<game::SpawnPlayerForLoadOrStartGame>(*bus);
    seen.Listen<game::NewUnlockedLevelAsPerScore>(*bus);
    seen.Listen<game::DeActivatePlayer>(*bus);
    seen.Listen<game::UpdatePlayLaterStatus>(*ui);
    seen.Listen<game::PostProcessingEffectChange>(*ui);
    // The stand-in enemy spawner: places nothing, reports at once. After the
    // recorder, so that the order it records is the order of firing.
    bus->RegisterListener<game::ReadyToSpawnEnemies>(
        this, nullptr, [this](const game::ReadyToSpawnEnemies&) { bus->FireEvent(game::EnemiesSpawned{}); });

    backdrop = &scene.CreateObject("Backdrop");
    backdrop->AddComponent<engine::MeshRenderer>("quad", &backdropContent);

    if (options.withManager) {
      engine::GameObject& m = scene.CreateObject("WorldManager", nullptr, false);
      manager = &m.AddComponent<game::WorldManager>();
      manager->worlds = worlds;
      manager->startFrom = 2;
      manager->buildNewWorldAfterSecs = 1.0f;
      m.SetActive(true);
    }
    engine::GameObject& g = scene.CreateObject("WorldGenerator", nullptr, false);
    generator = &g.AddComponent<game::WorldGeneratorScript>();
    generator->tileTemplate = block;
    generator->backdrop = backdrop;
    generator->patternArrayMultiplier = options.patternArrayMultiplier;
    generator->gridOrigin = kOrigin;
    generator->groundBlockMinimalElevationList = kHeights;
    g.SetActive(true);
    scene.RunFrame(0.02f);
  }

  // A record of a made-up world for one test, with one kind of environment object.
  game::WorldData& ExtraWorld(std::string name, engine::GameObject* object) {
    auto& w = extraWorlds.emplace_back(std::make_unique<game::WorldData>(worlds[0]));
    w->worldName = std::move(name);
    w->worldID = "extra";
    w->environmentObjects = {object};
    return *w;
  }
  engine::GameObject& Template(std::string name, std::string tag, const engine::Material* material) {
    engine::GameObject& t = scene.CreateTemplate(std::move(name));
    t.SetTag(std::move(tag));
    t.AddComponent<engine::MeshRenderer>("model", material);
    return t;
  }

  void Build(const game::WorldData& world, int width, bool preview = false) {
    bus->FireEvent(
        game::ReadyToReGenerateWorld{.worldData = &world, .eligibleGridX = width, .isPreviewMode = preview});
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.RunFrame(0.02f);
  }
  [[nodiscard]] const game::WorldData& World(std::string_view id) const {
    for (const auto& w : worlds)
      if (w.worldID == id) return w;
    return worlds.front();
  }
  [[nodiscard]] int ActiveBlocks() const {
    int n = 0;
    for (const auto* b : generator->SpawnedGroundBlocks()) n += b->ActiveSelf() ? 1 : 0;
    return n;
  }

  // Declared before the scene: components use them until the scene is gone.
  engine::Tweens tweens;
  engine::Material ground[2] = {{"GroundA", {0.2f, 0.6f, 0.2f, 1}}, {"GroundB", {0.3f, 0.5f, 0.1f, 1}}};
  engine::Material treeMat{"Tree", {0, 0.8f, 0, 1}};
  engine::Material rockMat{"Rock", {0.5f, 0.5f, 0.5f, 1}};
  engine::Material background{"Sky", {0.1f, 0.2f, 0.9f, 1}};
  engine::Material homes[2] = {{"HomeA", {0.9f, 0.1f, 0.1f, 1}}, {"HomeB", {0.9f, 0.9f, 0.1f, 1}}};
  engine::Material plants[2] = {{"PlantA", {0, 0.5f, 0.5f, 1}}, {"PlantB", {0, 0.4f, 0.6f, 1}}};
  engine::Material ownMat{"Own", {1, 0, 1, 1}};
  engine::Material backdropContent{"BackdropStart", {1, 1, 1, 1}};
  std::vector<game::WorldData> worlds;
  std::vector<std::unique_ptr<game::WorldData>> extraWorlds;
  engine::Scene scene;
  engine::Physics physics{scene};
  game::EventManager* bus = nullptr;
  game::UIEventManager* ui = nullptr;
  game::WorldManager* manager = nullptr;
  game::WorldGeneratorScript* generator = nullptr;
  engine::GameObject* backdrop = nullptr;
  engine::GameObject* block = nullptr;
  engine::GameObject* tree = nullptr;
  engine::GameObject* rock = nullptr;
  engine::GameObject* cactus = nullptr;
  engine::GameObject* home = nullptr;
  engine::GameObject* snowman = nullptr;
  engine::GameObject* special = nullptr;
  WorldRecorder seen;

 private:
  void MakeContent() {
    block = &scene.CreateTemplate("GroundBlock");
    block->GetTransform().SetLocalScale({1, 1, 1.5f});  // spacing 2 along X, 3 along Z
    block->AddComponent<engine::BoxCollider>(engine::Vec3{2, 2, 2 / 1.5f});
    block->AddComponent<engine::MeshRenderer>("block", nullptr);
    tree = &Template("Tree", "Trees", &ownMat);
    rock = &Template("Rock", "Rocks", &ownMat);
    cactus = &Template("Cactus", "Cactus", &ownMat);
    home = &Template("Home", "Home", &ownMat);
    snowman = &Template("SnowMan", "SnowMen", &ownMat);
    special = &scene.CreateTemplate("Seaweed");
    special->GetTransform().SetLocalPosition({3, -1, 20});
    special->GetTransform().SetLocalScale({1.5f, 2, 3});
    // One record per catalogued world, in catalogue order; x7 is the desert and x9
    // the underwater world.
    for (const auto& entry : game::Constants::WorldDetails::allWorldData) {
      game::WorldData w;
      w.worldID = std::string(entry.worldID);
      w.worldName = w.worldID == "x9" ? "Aqua" : w.worldID == "x7" ? "Desert" : "Forest";
      w.player = &scene.CreateTemplate("Player-" + w.worldID);
      w.environmentObjects = {tree, rock};
      if (w.worldID == "x9") {
        w.environmentObjects = {cactus, rock};
        w.specialObject = special;
      }
      if (w.worldID == "x8") w.environmentObjects = {snowman, home};
      w.treeMaterial = &treeMat;
      w.rockMaterial = &rockMat;
      w.backgroundMaterial = &background;
      w.groundBlockMaterials = {&ground[0], &ground[1]};
      w.homeMaterials = {&homes[0], &homes[1]};
      w.aquaPlantMaterials = {&plants[0], &plants[1]};
      worlds.push_back(std::move(w));
    }
  }
};

}  // namespace worldtest
