#include "app/content/WorldContent.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "app/content/TomlFile.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VoxelModel.h"
#include "engine/runtime/Scene.h"
#include "game/actors/CollectableScript.h"
#include "game/actors/EnemyMovement.h"
#include "game/actors/PlayerMovement.h"
#include "game/actors/TimedCollectableScript.h"
#include "game/presentation/WindMillSpinScript.h"
#include "game/world/WorldDetails.h"

namespace app {

namespace {

// Edge of a ground block at scale 1: the grid's spacing, and the footprint of a tower.
constexpr float kBlockSize = 2;
// How far under the lowest probe origin a tower's box ends.
constexpr float kProbeClearance = 0.1f;

// Content colours are "#rrggbb": opaque (an alpha would move a model to the blending pass).
std::optional<engine::Color> ParseColour(std::string_view hex) {
  return hex.size() == 7 ? engine::ParseHexColor(hex) : std::nullopt;
}

// Three finite numbers, or the fallback when the key is absent; nullopt for anything else.
std::optional<engine::Vec3> ReadVec3(const toml::node_view<const toml::node>& node, engine::Vec3 fallback) {
  if (!node) return fallback;
  const toml::array* a = node.as_array();
  if (!a || a->size() != 3) return std::nullopt;
  float v[3] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto d = (*a)[i].value<double>();
    if (!d || !std::isfinite(*d) || std::abs(*d) > Tunables::kFar) return std::nullopt;
    v[i] = static_cast<float>(*d);
  }
  return engine::Vec3{v[0], v[1], v[2]};
}

// An actor's speed in world units per physics step: more than a block's half-width
// a step would carry it past the cell where it should turn or stop.
constexpr double kFastestSpeed = 1.0;

// A speed of the content, or the editor-set one when the content gives none.
std::optional<float> ReadSpeed(const toml::node_view<const toml::node>& node, float fallback) {
  if (!node) return fallback;
  const auto d = node.value<double>();
  if (!d || !(*d > 0 && *d <= kFastestSpeed)) return std::nullopt;
  return static_cast<float>(*d);
}

// A template with a mesh, on a layer, with a tag.
engine::GameObject& MakeTemplate(engine::Scene& scene, const std::string& name, const std::string& mesh,
                                 std::string tag, int layer, const engine::Material* material = nullptr) {
  engine::GameObject& t = scene.CreateTemplate(name);
  t.SetTag(std::move(tag));
  t.SetLayer(layer);
  t.AddComponent<engine::MeshRenderer>(mesh, material);
  return t;
}

// A timed collectable of kind 2..5, tagged "Collectable<kind>".
template <int Kind>
engine::GameObject& MakeTimedTemplate(engine::Scene& scene, const Tunables& t, const std::string& name,
                                      const std::string& mesh, const Layers& layers) {
  const std::string table = "Collectable" + std::to_string(Kind) + "Script.";
  engine::GameObject& g =
      MakeTemplate(scene, name, mesh, "Collectable" + std::to_string(Kind), layers.collectable);
  auto& script = g.AddComponent<game::TimedCollectableScript<Kind>>();
  script.rayLayerMask = engine::LayerMask::Of(layers.player);
  script.durationOfAvailability = t.Int(table + "durationOfAvailability", 1, 600);
  script.spinSpeedInDegrees = t.Float(table + "spinSpeedInDegrees", -3600, 3600);
  script.rayRadius = t.Float(table + "rayRadius", 0.01f, 50);
  script.rayLegth = t.Float(table + "rayLegth", 0.01f, 50);
  script.rayYPos = t.Float(table + "rayYPos", -50, 50);
  return g;
}

// Every model a world names is one of the models folder's: a misspelt name would leave
// the animal, an enemy or a tower invisible in a window (and headless runs would never
// show it).
std::optional<std::string> CheckMeshes(const std::vector<game::WorldData>& worlds,
                                       const std::filesystem::path& models) {
  for (const game::WorldData& world : worlds) {
    std::vector<const engine::GameObject*> templates = {world.player, world.specialObject};
    templates.insert(templates.end(), world.enemies.begin(), world.enemies.end());
    templates.insert(templates.end(), world.environmentObjects.begin(), world.environmentObjects.end());
    for (const engine::GameObject* templ : templates) {
      if (!templ) continue;
      std::vector<engine::MeshRenderer*> renderers;
      templ->GetComponentsInChildren(renderers, true);
      for (const engine::MeshRenderer* renderer : renderers) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(engine::VoxelModel::FileFor(models, renderer->Mesh()), ec))
          return "world " + world.worldID + ": " + templ->Name() + ": no model \"" + renderer->Mesh() +
                 "\" in " + models.string();
      }
    }
  }
  return std::nullopt;
}

// The grid generator colours and places environment objects by these tags; any other
// would stand uncoloured (a misspelt "Tress" would not even warn).
std::optional<std::string> CheckTags(const std::vector<game::WorldData>& worlds) {
  constexpr std::array<std::string_view, 5> kTags = {"Trees", "Rocks", "Cactus", "Home", "SnowMen"};
  for (const game::WorldData& world : worlds)
    for (const engine::GameObject* object : world.environmentObjects)
      if (std::none_of(kTags.begin(), kTags.end(),
                       [&](std::string_view tag) { return object->CompareTag(tag); }))
        return "world " + world.worldID + ": " + object->Name() +
               ": the tag must be one of Trees, Rocks, Cactus, Home, SnowMen";
  return std::nullopt;
}

// A key the loader does not read would look as if it set something: a misspelt "sped"
// would leave the animal at the default speed without a word.
std::optional<std::string> CheckKeys(const toml::table& root) {
  using Keys = std::initializer_list<std::string_view>;
  const auto unknown = [](const toml::node* node, Keys known,
                          const std::string& where) -> std::optional<std::string> {
    const toml::table* table = node ? node->as_table() : nullptr;
    if (!table) return std::nullopt;  // the loader names a wrong shape itself
    for (const auto& [key, value] : *table)
      if (std::find(known.begin(), known.end(), key.str()) == known.end()) {
        std::string list;
        for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        return where + "unknown key '" + std::string(key.str()) + "' (the keys are " + list + ")";
      }
    return std::nullopt;
  };
  if (auto problem = unknown(&root, {"world"}, "")) return problem;
  const toml::array* worlds = root["world"].as_array();
  if (!worlds) return std::nullopt;
  for (const toml::node& node : *worlds) {
    const toml::table* w = node.as_table();
    if (!w) continue;
    const std::string where = "world " + (*w)["worldID"].value_or(std::string("?")) + ": ";
    auto problem = unknown(
        w, {"worldID", "worldName", "player", "enemies", "environment", "special", "materials"}, where);
    if (!problem)
      problem = unknown(w->get("player"), {"name", "mesh", "speed", "doubleSpeed"}, where + "player: ");
    if (!problem)
      problem = unknown(w->get("special"), {"name", "mesh", "position", "scale"}, where + "special: ");
    if (!problem)
      problem = unknown(w->get("materials"), {"tree", "rock", "background", "ground", "home", "aquaPlant"},
                        where + "materials: ");
    if (const toml::array* enemies = (*w)["enemies"].as_array())
      for (const toml::node& e : *enemies)
        if (!problem) problem = unknown(&e, {"name", "mesh", "speed"}, where + "enemies: ");
    if (const toml::array* env = (*w)["environment"].as_array())
      for (const toml::node& e : *env) {
        if (!problem) problem = unknown(&e, {"name", "mesh", "tag", "spinner"}, where + "environment: ");
        if (!problem && e.as_table())
          problem = unknown(e.as_table()->get("spinner"), {"mesh", "at"}, where + "environment: spinner: ");
      }
    if (problem) return problem;
  }
  return std::nullopt;
}

}  // namespace

const engine::Material* WorldContent::Colour(const std::string& hex) {
  for (const engine::Material& m : materials)
    if (m.name == hex) return &m;
  const auto colour = ParseColour(hex);
  if (!colour) return nullptr;
  return &materials.emplace_back(engine::Material{.name = hex, .color = *colour});
}

const game::WorldData* WorldContent::Find(std::string_view worldID) const noexcept {
  for (const auto& w : worlds)
    if (w.worldID == worldID) return &w;
  return nullptr;
}

std::variant<WorldContent, std::string> WorldContent::Load(const std::filesystem::path& file,
                                                           engine::Scene& scene, const Tunables& t) {
  auto parsed = ReadTomlFile(file);
  if (auto* problem = std::get_if<std::string>(&parsed)) return *problem;
  const toml::table root = std::move(std::get<toml::table>(parsed));
  if (auto problem = CheckKeys(root)) return file.string() + ": " + *problem;
  WorldContent content;
  const Layers& layers = content.layers;

  // The ground block: 2 units wide at scale 1, which is the grid's spacing.
  engine::GameObject& block = MakeTemplate(scene, "GroundBlock", "block", "Ground", layers.ground);
  block.AddComponent<engine::BoxCollider>(engine::Vec3{kBlockSize, kBlockSize, kBlockSize});
  content.groundBlock = &block;

  engine::GameObject& carrot = MakeTemplate(scene, "Carrot", "carrot", "Collectable1", layers.collectable);
  auto& carrotScript = carrot.AddComponent<game::CollectableScript>();
  carrotScript.rayLayerMask = engine::LayerMask::Of(layers.player);
  carrotScript.spinSpeedInDegrees = t.Float("CollectableScript.spinSpeedInDegrees", -3600, 3600);
  carrotScript.rayRadius = t.Float("CollectableScript.rayRadius", 0.01f, 50);
  carrotScript.rayLegth = t.Float("CollectableScript.rayLegth", 0.01f, 50);
  carrotScript.rayYPos = t.Float("CollectableScript.rayYPos", -50, 50);
  content.carrot = &carrot;
  content.shield = &MakeTemplate(scene, "Shield", "shield", "Untagged", 0);
  content.special[0] = &MakeTimedTemplate<2>(scene, t, "Golden Carrot", "goldencarrot", layers);
  content.special[1] = &MakeTimedTemplate<3>(scene, t, "Diamond Carrot", "diamondcarrot", layers);
  content.special[2] = &MakeTimedTemplate<4>(scene, t, "Shield Star", "shieldstar", layers);
  content.special[3] = &MakeTimedTemplate<5>(scene, t, "Heart", "heart", layers);

  const toml::array* worlds = root["world"].as_array();
  if (!worlds || worlds->empty()) return file.string() + ": no [[world]] entries";
  content.worlds.reserve(worlds->size());
  for (const toml::node& node : *worlds) {
    const toml::table* w = node.as_table();
    if (!w) return file.string() + ": every [[world]] must be a table";
    game::WorldData data;
    data.worldID = (*w)["worldID"].value_or(std::string());
    data.worldName = (*w)["worldName"].value_or(std::string());
    const std::string where = file.string() + ": world " + (data.worldID.empty() ? "?" : data.worldID) + ": ";
    if (data.worldID.empty()) return where + "worldID is missing";

    // Player animal.
    const auto player = (*w)["player"];
    const std::string playerName = player["name"].value_or(std::string("Player"));
    engine::GameObject& p = MakeTemplate(scene, playerName, player["mesh"].value_or(std::string("player")),
                                         "Player", layers.player);
    p.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
    auto& movement = p.AddComponent<game::PlayerMovement>();
    const auto speed = ReadSpeed(player["speed"], t.Float("PlayerMovement.speed", 0.001f, kFastestSpeed));
    const auto doubleSpeed =
        ReadSpeed(player["doubleSpeed"], t.Float("PlayerMovement.doubleSpeed", 0.001f, kFastestSpeed));
    if (!speed || !doubleSpeed)
      return where + "player.speed and player.doubleSpeed must be numbers above 0 and at most 1";
    movement.speed = *speed;
    movement.doubleSpeed = *doubleSpeed;
    movement.rayLegth = t.Float("PlayerMovement.rayLegth", 0.1f, 50);
    movement.rayCenterPoint = t.Float("PlayerMovement.rayCenterPoint", 0, 10);
    movement.rayDistance = t.Float("PlayerMovement.rayDistance", 0, 10);
    movement.inVulnerableRayLayerMask = layers.Walkable();
    movement.rayLayerMask = layers.WithEnemies();
    data.player = &p;

    // Enemies.
    if (const toml::array* enemies = (*w)["enemies"].as_array()) {
      for (const toml::node& e : *enemies) {
        const auto enemy = toml::node_view<const toml::node>(e);
        engine::GameObject& et =
            MakeTemplate(scene, enemy["name"].value_or(std::string("Enemy")),
                         enemy["mesh"].value_or(std::string("enemy")), "Enemy", layers.enemy);
        // Nearly a cell wide: the animal's probes, just ahead of it, meet an enemy that
        // crosses its way, not only one that comes at it head on.
        et.AddComponent<engine::SphereCollider>().SetRadius(0.9f);
        auto& em = et.AddComponent<game::EnemyMovement>();
        const auto enemySpeed =
            ReadSpeed(enemy["speed"], t.Float("EnemyMovement.speed", 0.001f, kFastestSpeed));
        if (!enemySpeed)
          return where + "enemy " + et.Name() + ": speed must be a number above 0 and at most 1";
        em.speed = *enemySpeed;
        em.rayLegth = t.Float("EnemyMovement.rayLegth", 0.1f, 50);
        em.rayCenterPoint = t.Float("EnemyMovement.rayCenterPoint", 0, 10);
        em.rayDistance = t.Float("EnemyMovement.rayDistance", 0, 10);
        em.rayLayerMask = layers.Walkable();
        data.enemies.push_back(&et);
      }
    }
    if (data.enemies.empty()) return where + "it needs at least one enemy";

    // Environment objects: obstacles on layer 11.
    if (const toml::array* env = (*w)["environment"].as_array()) {
      for (const toml::node& e : *env) {
        const auto object = toml::node_view<const toml::node>(e);
        engine::GameObject& et = MakeTemplate(scene, object["name"].value_or(std::string("Tree")),
                                              object["mesh"].value_or(std::string("tree")),
                                              object["tag"].value_or(std::string("Trees")), layers.obstacle);
        // Sized to its cell by FitObstacles once the heights of the scene are known.
        et.AddComponent<engine::BoxCollider>(engine::Vec3{kBlockSize, kBlockSize, kBlockSize});
        // A part that turns on its own (a windmill's sails), on its own object so that
        // the world's colouring of the body leaves it as it is.
        if (const auto spinner = object["spinner"]; spinner.is_table()) {
          engine::GameObject& part = scene.CreateObject(et.Name() + " Sails", &et);
          const auto at = ReadVec3(spinner["at"], {});
          if (!at) return where + et.Name() + ": spinner.at must be three numbers";
          part.GetTransform().SetLocalPosition(*at);
          part.AddComponent<engine::MeshRenderer>(spinner["mesh"].value_or(std::string("windmill")), nullptr);
          part.AddComponent<game::WindMillSpinScript>();
        }
        data.environmentObjects.push_back(&et);
      }
    }
    if (data.environmentObjects.empty()) return where + "it needs at least one environment object";

    if (const auto special = (*w)["special"]; special.is_table()) {
      engine::GameObject& s = MakeTemplate(scene, special["name"].value_or(std::string("Special")),
                                           special["mesh"].value_or(std::string("special")), "Untagged", 0);
      const auto position = ReadVec3(special["position"], {});
      const auto scale = ReadVec3(special["scale"], engine::Vec3::One());
      if (!position || !scale) return where + "special.position and special.scale must be three numbers";
      s.GetTransform().SetLocalPosition(*position);
      s.GetTransform().SetLocalScale(*scale);
      data.specialObject = &s;
    }

    // Materials.
    const auto m = (*w)["materials"];
    // A colour that is given must be one; some worlds have no tree or rock colour.
    std::string badColour;
    auto colour = [&](const char* key, const toml::node& node) -> const engine::Material* {
      const auto hex = node.value<std::string>();
      const engine::Material* material = hex ? content.Colour(*hex) : nullptr;
      if (!material && badColour.empty())
        badColour = std::string("materials.") + key + " " + (hex ? "\"" + *hex + "\"" : "value");
      return material;
    };
    auto one = [&](const char* key) -> const engine::Material* {
      return m[key] ? colour(key, *m[key].node()) : nullptr;
    };
    auto many = [&](const char* key, std::vector<const engine::Material*>& out) -> bool {
      if (const toml::array* list = m[key].as_array())
        for (const toml::node& c : *list) {
          const engine::Material* mat = colour(key, c);
          if (!mat) return false;
          out.push_back(mat);
        }
      return true;
    };
    data.treeMaterial = one("tree");
    data.rockMaterial = one("rock");
    data.backgroundMaterial = one("background");
    if (!many("ground", data.groundBlockMaterials) || !many("home", data.homeMaterials) ||
        !many("aquaPlant", data.aquaPlantMaterials) || !badColour.empty())
      return where + badColour + " is not a colour \"#rrggbb\"";
    if (data.groundBlockMaterials.empty()) return where + "materials.ground needs at least one colour";
    // What the grid generator and the world manager count on finding.
    auto has = [&](std::string_view tag) {
      for (const engine::GameObject* o : data.environmentObjects)
        if (o->CompareTag(tag)) return true;
      return false;
    };
    if (has("Home") && data.homeMaterials.empty()) return where + "houses need materials.home colours";
    if (data.worldName == "Aqua" && has("Cactus") && data.aquaPlantMaterials.empty())
      return where + "underwater plants need materials.aquaPlant colours";
    if (data.worldName == "Desert" && has("Trees") && data.aquaPlantMaterials.empty())
      return where + "desert trees need a materials.aquaPlant colour";
    if (data.worldName == "Aqua" && !data.specialObject)
      return where + "the underwater world needs its special object";
    if (content.Find(data.worldID)) return where + "a second world with this id";
    content.worlds.push_back(std::move(data));
  }
  for (const auto& entry : game::Constants::WorldDetails::allWorldData)
    if (!content.Find(entry.worldID))
      return file.string() + ": no world for catalogue id " + std::string(entry.worldID);
  if (auto problem = CheckMeshes(content.Worlds(), file.parent_path() / "models"))
    return file.string() + ": " + *problem;
  if (auto problem = CheckTags(content.Worlds())) return file.string() + ": " + *problem;
  return content;
}

std::optional<std::string> WorldContent::FitObstacles(const ObstacleHeights& h) {
  const float blockHalf = kBlockSize / 2;
  float lowestElevation = 0;
  float highestElevation = 0;
  if (!h.blockElevations.empty()) {
    lowestElevation = *std::min_element(h.blockElevations.begin(), h.blockElevations.end());
    highestElevation = *std::max_element(h.blockElevations.begin(), h.blockElevations.end());
  }
  const float bottom = lowestElevation + blockHalf;  // the lowest block top
  const float highestTop = highestElevation + blockHalf;
  for (game::WorldData& world : worlds) {
    // A probe that starts inside a box passes through it, so every probe of the world
    // (the animal's and each enemy's) must start above the tower's box.
    float lowestOrigin = std::numeric_limits<float>::max();
    if (const auto* m = world.player ? world.player->GetComponent<game::PlayerMovement>() : nullptr)
      lowestOrigin = std::min(lowestOrigin, h.playerY + m->rayCenterPoint);
    for (const engine::GameObject* e : world.enemies)
      if (const auto* m = e->GetComponent<game::EnemyMovement>())
        lowestOrigin = std::min(lowestOrigin, h.enemyY + m->rayCenterPoint);
    const float top = lowestOrigin - kProbeClearance;
    // Above every block top, or a probe over a raised block beside the tower's foot
    // would meet the ground first.
    if (!(top > highestTop))
      return "world " + world.worldID + ": the probes start at " + std::to_string(lowestOrigin) +
             ", too low to pass over towers standing above the block tops at " + std::to_string(highestTop);
    for (engine::GameObject* object : world.environmentObjects)
      if (auto* box = object->GetComponent<engine::BoxCollider>()) {
        box->SetSize({kBlockSize, top - bottom, kBlockSize});
        box->SetCenter({0, (top + bottom) / 2 - h.placedAtY, 0});
      }
  }
  return std::nullopt;
}

}  // namespace app
