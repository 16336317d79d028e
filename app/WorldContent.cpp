/*
 * Builds object templates in the scene and fills one WorldData per [[world]] entry of a TOML file.
 * The ground block, carrot, shield and timed collectables come first and belong to no single
 * world; each entry then adds its own player, enemies, environment objects and optional special
 * object, and its colours become materials that worlds can share. Checks run as each world is
 * read, and the first problem found ends the load with a message naming the file. A last pass
 * compares the worlds with the game's catalogue.
 */
#include "WorldContent.h"

#include <toml++/toml.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/FileRead.h"
#include "engine/runtime/Scene.h"
#include "game/actors/CollectableScript.h"
#include "game/actors/EnemyMovement.h"
#include "game/actors/PlayerMovement.h"
#include "game/actors/TimedCollectableScript.h"
#include "game/core/WorldDetails.h"
#include "game/presentation/WindMillSpinScript.h"

namespace app {

namespace {

// Content colours are "#rrggbb": opaque (an alpha would move a model to the blending pass).
std::optional<engine::Color> ParseColour(std::string_view hex) {
  // Seven characters are the '#' and six digits. A nine-character "#rrggbbaa" is turned down here,
  // before the engine's parser could see it.
  return hex.size() == 7 ? engine::ParseHexColor(hex) : std::nullopt;
}

// A missing value or a list that does not have three entries gives the whole fallback. Inside a
// list of three, an entry that is not a number becomes 0, not the fallback's component.
engine::Vec3 ReadVec3(const toml::node_view<const toml::node>& node, engine::Vec3 fallback) {
  const toml::array* a = node.as_array();
  if (!a || a->size() != 3) return fallback;
  auto at = [&](std::size_t i) { return static_cast<float>((*a)[i].value_or(0.0)); };
  return {at(0), at(1), at(2)};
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
  // The kind picks the settings table as well as the tag: kind 2 reads
  // "Collectable2Script.durationOfAvailability" and is tagged "Collectable2".
  const std::string table = "Collectable" + std::to_string(Kind) + "Script.";
  engine::GameObject& g =
      MakeTemplate(scene, name, mesh, "Collectable" + std::to_string(Kind), layers.collectable);
  auto& script = g.AddComponent<game::TimedCollectableScript<Kind>>();
  script.rayLayerMask = engine::LayerMask::Of(layers.player);
  script.durationOfAvailability = t.Int(table + "durationOfAvailability", 8);
  script.spinSpeedInDegrees = t.Float(table + "spinSpeedInDegrees", 120);
  return g;
}

}  // namespace

// Makes one material per distinct text and reuses it on later calls. The match is on the exact
// text, so "#FF0000" and "#ff0000" become two materials. Worlds keep the returned pointers, so the
// container has to leave its elements in place as it grows. Null means the text is not a colour.
const engine::Material* WorldContent::Colour(const std::string& hex) {
  for (const engine::Material& m : materials)
    if (m.name == hex) return &m;
  const auto colour = ParseColour(hex);
  if (!colour) return nullptr;
  return &materials.emplace_back(engine::Material{.name = hex, .color = *colour});
}

// A plain scan, which Load also uses to spot duplicate ids and gaps against the catalogue. The
// pointer leads into worlds, so it lasts only until that container is changed.
const game::WorldData* WorldContent::Find(std::string_view worldID) const noexcept {
  for (const auto& w : worlds)
    if (w.worldID == worldID) return &w;
  return nullptr;
}

std::variant<WorldContent, std::string> WorldContent::Load(const std::filesystem::path& file,
                                                           engine::Scene& scene, const Tunables& t) {
  const engine::FileBytes text = engine::ReadWholeFile(file);  // capped: content is a few kilobytes
  if (!text.bytes) return file.string() + ": cannot be read (" + text.problem + ")";
  toml::table root;
  try {
    root = toml::parse(*text.bytes, file.string());
  } catch (const toml::parse_error& e) {
    return file.string() + ": " + std::string(e.description()) + " at line " +
           std::to_string(e.source().begin.line);
  }
  WorldContent content;
  const Layers& layers = content.layers;

  // The ground block: 2 units wide at scale 1, which is the grid's spacing.
  engine::GameObject& block = MakeTemplate(scene, "GroundBlock", "block", "Ground", layers.ground);
  block.AddComponent<engine::BoxCollider>(engine::Vec3{2, 2, 2});
  content.groundBlock = &block;

  engine::GameObject& carrot = MakeTemplate(scene, "Carrot", "carrot", "Collectable1", layers.collectable);
  auto& carrotScript = carrot.AddComponent<game::CollectableScript>();
  carrotScript.rayLayerMask = engine::LayerMask::Of(layers.player);
  carrotScript.spinSpeedInDegrees = t.Float("CollectableScript.spinSpeedInDegrees", 120);
  content.carrot = &carrot;
  content.shield = &MakeTemplate(scene, "Shield", "shield", "Untagged", 0);
  // The index is the kind less 2: kind 2 sits at 0 and kind 5 at 3.
  content.special[0] = &MakeTimedTemplate<2>(scene, t, "Golden Carrot", "goldencarrot", layers);
  content.special[1] = &MakeTimedTemplate<3>(scene, t, "Diamond Carrot", "diamondcarrot", layers);
  content.special[2] = &MakeTimedTemplate<4>(scene, t, "Shield Star", "shieldstar", layers);
  content.special[3] = &MakeTimedTemplate<5>(scene, t, "Heart", "heart", layers);

  const toml::array* worlds = root["world"].as_array();
  if (!worlds || worlds->empty()) return file.string() + ": no [[world]] entries";
  // Room for the full count up front, so adding a world does not move those already stored.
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
    // The world's own speed wins, then the editor-set value, then 0.12. The argument of value_or
    // is evaluated either way, so a missing editor-set value is logged even when the world gives a
    // speed.
    movement.speed = player["speed"].value_or(t.Float("PlayerMovement.speed", 0.12f));
    movement.doubleSpeed = player["doubleSpeed"].value_or(t.Float("PlayerMovement.doubleSpeed", 0.2f));
    movement.rayLegth = t.Float("PlayerMovement.rayLegth", 3);
    movement.inVulnerableRayLayerMask = layers.Walkable();
    movement.rayLayerMask = layers.WithEnemies();
    data.player = &p;

    // Enemies.
    if (const toml::array* enemies = (*w)["enemies"].as_array()) {
      for (const toml::node& e : *enemies) {
        // The view makes lookups forgiving: an absent key, or an entry that is not a table, yields
        // nothing and value_or fills in the default.
        const auto enemy = toml::node_view<const toml::node>(e);
        engine::GameObject& et =
            MakeTemplate(scene, enemy["name"].value_or(std::string("Enemy")),
                         enemy["mesh"].value_or(std::string("enemy")), "Enemy", layers.enemy);
        // Nearly a cell wide: the animal's probes, just ahead of it, meet an enemy that
        // crosses its way, not only one that comes at it head on.
        et.AddComponent<engine::SphereCollider>().SetRadius(0.9f);
        auto& em = et.AddComponent<game::EnemyMovement>();
        em.speed = enemy["speed"].value_or(t.Float("EnemyMovement.speed", 0.08f));
        em.rayLegth = t.Float("EnemyMovement.rayLegth", 3);
        em.rayLayerMask = layers.Walkable();
        data.enemies.push_back(&et);
      }
    }
    // A missing list, a value that is not a list and an empty list all end here.
    if (data.enemies.empty()) return where + "it needs at least one enemy";

    // Environment objects: obstacles on layer 11.
    if (const toml::array* env = (*w)["environment"].as_array()) {
      for (const toml::node& e : *env) {
        const auto object = toml::node_view<const toml::node>(e);
        // The tag matters beyond the object itself: the checks after the materials look for
        // "Home", "Cactus" and "Trees" to decide which colours the world has to supply.
        engine::GameObject& et = MakeTemplate(scene, object["name"].value_or(std::string("Tree")),
                                              object["mesh"].value_or(std::string("tree")),
                                              object["tag"].value_or(std::string("Trees")), layers.obstacle);
        // 1.6 wide against the grid's spacing of 2, so a box centred on its cell leaves 0.2 free
        // on each side.
        et.AddComponent<engine::BoxCollider>(engine::Vec3{1.6f, 3, 1.6f});
        // A part that turns on its own (a windmill's sails), on its own object so that
        // the world's colouring of the body leaves it as it is.
        if (const auto spinner = object["spinner"]; spinner.is_table()) {
          engine::GameObject& part = scene.CreateObject(et.Name() + " Sails", &et);
          part.GetTransform().SetLocalPosition(ReadVec3(spinner["at"], {}));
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
      s.GetTransform().SetLocalPosition(ReadVec3(special["position"], {}));
      // The scale falls back to one and not to zero, which would shrink the object to nothing.
      s.GetTransform().SetLocalScale(ReadVec3(special["scale"], engine::Vec3::One()));
      data.specialObject = &s;
    }

    // Materials.
    const auto m = (*w)["materials"];
    // For colours a world may leave out. An absent key and a malformed colour both give null, with
    // no error, unlike the lists below.
    auto one = [&](const char* key) -> const engine::Material* {
      const auto hex = m[key].value<std::string>();
      return hex ? content.Colour(*hex) : nullptr;
    };
    // False means a listed colour could not be made. An absent list is no error and leaves out
    // empty; the checks further down decide which lists a world has to have.
    auto many = [&](const char* key, std::vector<const engine::Material*>& out) -> bool {
      if (const toml::array* list = m[key].as_array())
        for (const toml::node& c : *list) {
          const engine::Material* mat = content.Colour(c.value_or(std::string()));
          if (!mat) return false;
          out.push_back(mat);
        }
      return true;
    };
    data.treeMaterial = one("tree");
    data.rockMaterial = one("rock");
    data.backgroundMaterial = one("background");
    if (!many("ground", data.groundBlockMaterials) || !many("home", data.homeMaterials) ||
        !many("aquaPlant", data.aquaPlantMaterials))
      return where + "a colour is not \"#rrggbb\"";
    if (data.groundBlockMaterials.empty()) return where + "materials.ground needs at least one colour";
    // What the grid generator and the world manager count on finding.
    auto has = [&](std::string_view tag) {
      for (const engine::GameObject* o : data.environmentObjects)
        if (o->CompareTag(tag)) return true;
      return false;
    };
    // These rules apply only when the world holds an object that uses the colours, so a world
    // without houses can omit materials.home.
    if (has("Home") && data.homeMaterials.empty()) return where + "houses need materials.home colours";
    // This check and the next two go by worldName, not worldID, so giving the world another name
    // in the content file turns them off.
    if (data.worldName == "Aqua" && has("Cactus") && data.aquaPlantMaterials.empty())
      return where + "underwater plants need materials.aquaPlant colours";
    // Desert trees draw on the same aquaPlant list as underwater plants, so the key is needed here
    // too despite its name.
    if (data.worldName == "Desert" && has("Trees") && data.aquaPlantMaterials.empty())
      return where + "desert trees need a materials.aquaPlant colour";
    if (data.worldName == "Aqua" && !data.specialObject)
      return where + "the underwater world needs its special object";
    // Has to come before the push_back, or the world would find itself. data is moved from on the
    // next line and must not be read after it.
    if (content.Find(data.worldID)) return where + "a second world with this id";
    content.worlds.push_back(std::move(data));
  }
  // The check runs one way: a catalogue id without a world fails the load, while a world the
  // catalogue does not list is accepted.
  for (const auto& entry : game::Constants::WorldDetails::allWorldData)
    if (!content.Find(entry.worldID))
      return file.string() + ": no world for catalogue id " + std::string(entry.worldID);
  return content;
}

}  // namespace app
