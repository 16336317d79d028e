/*
 * Turns the climate TOML file into particle templates, materials, world lists and sun angles, and
 * then wires them into the scene's weather objects. Load takes the file section by section and
 * gives up at the first problem, returning it as a message. Each effect table goes through an
 * EffectReader, which remembers the first bad value and which keys it was asked for, so that
 * leftover keys can be refused at the end. AddClimate comes second: it hands the loaded content
 * and the tunables to the ParticleManager and the ClimateManager, and the order in which it
 * activates them matters.
 */
#include "app/content/ClimateContent.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>

#include "app/content/TomlFile.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Scene.h"
#include "game/presentation/ClimateManager.h"
#include "game/presentation/ParticleManager.h"
#include "game/world/WorldDetails.h"

namespace app {

namespace {

using Node = toml::node_view<const toml::node>;

// "#rrggbb" with the alpha given.
std::optional<engine::Color> ParseColour(std::string_view hex, float alpha = 1) {
  // Seven characters is the length of '#' plus six digits, so a longer text such as "#ff000080" is
  // refused before ParseHexColor sees it, and opacity comes only from the argument.
  std::optional<engine::Color> colour = hex.size() == 7 ? engine::ParseHexColor(hex) : std::nullopt;
  if (colour) colour->a = alpha;
  return colour;
}

// Reads the values of one [effect.NAME] table onto a particle system; the first problem
// found, if any, is returned as a message.
class EffectReader {
 public:
  // `where` is put straight before each message, so it must bring its own separator, as in "FILE:
  // effect.rain: ".
  EffectReader(Node table, std::string where) : table(table), where(std::move(where)) {}

  // Every number of an effect is finite and within kFar of 0: sizes, speeds and
  // positions beyond that would draw nothing sensible and can overflow the draw.
  void Float(const char* key, float& out) {
    // The key is noted before any return, so a key with a bad value still counts as known. An
    // absent key leaves `out` as it was, which is how the particle system's own values serve as
    // defaults.
    asked.emplace(key);
    if (!table[key]) return;
    const auto v = Number(table[key]);
    if (!v) return Fail(std::string(key) + " must be a number from -10000 to 10000");
    out = *v;
  }
  // Counts (particles, a burst) are kept to what a frame can draw.
  void Int(const char* key, int& out) {
    asked.emplace(key);
    if (!table[key]) return;
    // value_exact takes a TOML integer only, so 20.0 is refused just as 20.5 is. The bounds are
    // tested on the 64-bit value, before the cast to int could cut it short.
    const auto v = table[key].value_exact<int64_t>();
    if (!v || *v < 0 || *v > kMostParticles)
      return Fail(std::string(key) + " must be a whole number from 0 to " + std::to_string(kMostParticles));
    out = static_cast<int>(*v);
  }
  void Bool(const char* key, bool& out) {
    asked.emplace(key);
    if (!table[key]) return;
    const auto v = table[key].value_exact<bool>();
    if (!v) return Fail(std::string(key) + " must be true or false");
    out = *v;
  }
  // Two numbers; a [min, max] range unless `ordered` is false (a start and an end).
  void Range(const char* key, float& lo, float& hi, bool ordered = true) {
    asked.emplace(key);
    if (!table[key]) return;
    // Anything but an array gives null here, and an array of another length leaves both ends
    // empty, so 5, [5] and [1, 2, 3] all end in the same message. Both ends are checked before
    // either is written: an ordered [5, 2] fails and leaves lo and hi alone, while [3, 3] passes.
    const toml::array* a = table[key].as_array();
    const auto low = a && a->size() == 2 ? Number(Node(a->get(0))) : std::nullopt;
    const auto high = a && a->size() == 2 ? Number(Node(a->get(1))) : std::nullopt;
    if (!low || !high || (ordered && *low > *high))
      return Fail(std::string(key) +
                  (ordered ? " must be [min, max] with min not above max" : " must be two numbers"));
    lo = *low;
    hi = *high;
  }
  void Vec3(const char* key, engine::Vec3& out) {
    asked.emplace(key);
    if (!table[key]) return;
    const toml::array* a = table[key].as_array();
    if (!a || a->size() != 3) return Fail(std::string(key) + " must be [x, y, z]");
    // All three are converted before `out` is touched, so a vector is replaced whole or not at
    // all.
    const auto x = Number(Node(a->get(0))), y = Number(Node(a->get(1))), z = Number(Node(a->get(2)));
    if (!x || !y || !z) return Fail(std::string(key) + " must be three numbers from -10000 to 10000");
    out = {*x, *y, *z};
  }
  // "#rrggbb" with an alpha from `alphaKey` (1 without).
  void Colour(const char* key, const char* alphaKey, engine::Color& out) {
    asked.emplace(key);
    asked.emplace(alphaKey);
    // Without the alpha key the opacity stays what `out` already holds, so a caller that fills
    // `out` beforehand decides the default.
    float alpha = out.a;
    if (table[alphaKey]) {
      const auto a = Number(table[alphaKey]);
      if (!a || *a < 0 || *a > 1) return Fail(std::string(alphaKey) + " must be a number from 0 to 1");
      alpha = *a;
    }
    // An alpha key on its own is enough: the colour stays and only its opacity changes.
    if (!table[key]) {
      out.a = alpha;
      return;
    }
    // A value that is not a text becomes an empty one, which fails ParseColour's length check and
    // is reported like any other bad colour.
    const auto colour = ParseColour(table[key].value_or(std::string()), alpha);
    if (!colour) return Fail(std::string(key) + " is not \"#rrggbb\"");
    out = *colour;
  }
  // One lookup for every enum of an effect. The match is exact and minds the case, so "Box" is
  // refused where "box" passes, and `out` is written only on a match.
  template <class Enum>
  void Choice(const char* key, Enum& out, std::initializer_list<std::pair<std::string_view, Enum>> names) {
    asked.emplace(key);
    if (!table[key]) return;
    const std::string name = table[key].value_or(std::string());
    for (const auto& [text, value] : names)
      if (name == text) {
        out = value;
        return;
      }
    Fail(std::string(key) + " \"" + name + "\" is not one of the known names");
  }

  // A key read elsewhere than through the reader.
  void Known(const char* key) { asked.emplace(key); }
  // A key nothing has read would look as if it set something (a misspelt "rat" for
  // "rate" would leave the default without a word).
  void NoOtherKeys() {
    // Must run after every read and every Known call: it judges by the keys asked for so far, so a
    // key read later would be reported as unknown.
    if (const toml::table* t = table.as_table())
      for (const auto& [key, value] : *t)
        if (!asked.contains(key.str())) return Fail("unknown key '" + std::string(key.str()) + "'");
  }

  [[nodiscard]] const std::optional<std::string>& Problem() const { return problem; }

 private:
  // Only the first failure is kept. That lets ReadEffect go through the whole table without
  // testing after each read and still return the earliest problem.
  void Fail(std::string what) {
    if (!problem) problem = where + what;
  }
  static constexpr int kMostParticles = 100000;
  // A text or a table has no double value and infinity fails the bound, so each of them gives
  // nothing and the caller words the message.
  static std::optional<float> Number(Node node) {
    const auto v = node.value<double>();                               // integers count as numbers too
    if (!v || !(std::abs(*v) <= Tunables::kFar)) return std::nullopt;  // false for nan as well
    return static_cast<float>(*v);
  }
  Node table;
  std::string where;
  std::optional<std::string> problem;
  // The transparent comparison lets NoOtherKeys look up a string view without building a
  // std::string for each key.
  std::set<std::string, std::less<>> asked;
};

// Fills one template from its table: the placement goes to the transform, the rest to a
// ParticleSystem added here. Reading goes on after a failure, so the template can be half filled
// when a message comes back, and the caller must not use it then.
std::optional<std::string> ReadEffect(Node table, const std::string& where, engine::GameObject& templ) {
  EffectReader r(table, where);
  engine::Vec3 position, rotation;
  r.Vec3("position", position);
  r.Vec3("rotation", rotation);
  templ.GetTransform().SetLocalPosition(position);
  templ.GetTransform().SetLocalEulerAngles(rotation);
  auto& p = templ.AddComponent<engine::ParticleSystem>();
  r.Bool("looping", p.looping);
  r.Float("duration", p.duration);
  r.Float("rate", p.emissionRate);
  r.Int("burst", p.burstCount);
  r.Int("maxParticles", p.maxParticles);
  r.Range("lifetime", p.lifetimeMin, p.lifetimeMax);
  r.Range("speed", p.speedMin, p.speedMax);
  r.Range("size", p.sizeMin, p.sizeMax);
  // These are a start and an end rather than a minimum and a maximum, so a particle that shrinks
  // away, [1, 0], is valid.
  r.Range("sizeOverLife", p.sizeStartMultiplier, p.sizeEndMultiplier, false);
  r.Range("spin", p.spinMin, p.spinMax);
  r.Bool("randomAngle", p.randomStartAngle);
  r.Colour("color", "alpha", p.startColor);
  // Copied before the variant is read, so without "colorVariant" both colours are equal. The
  // "alpha" key is shared: with alpha = 0.5 and no variant, both get the same colour at 0.5.
  p.startColorVariant = p.startColor;
  r.Colour("colorVariant", "alpha", p.startColorVariant);
  r.Colour("endColor", "endAlpha", p.endColor);
  r.Float("fadeIn", p.fadeInFraction);
  r.Vec3("gravity", p.gravity);
  r.Float("swayAmplitude", p.swayAmplitude);
  r.Float("swayFrequency", p.swayFrequency);
  r.Choice("shape", p.shape,
           {{"point", engine::EmitterShape::Point},
            {"box", engine::EmitterShape::Box},
            {"sphere", engine::EmitterShape::Sphere},
            {"cone", engine::EmitterShape::Cone}});
  r.Vec3("box", p.boxSize);
  r.Float("radius", p.radius);
  r.Float("coneAngle", p.coneAngle);
  r.Choice("space", p.space,
           {{"world", engine::SimulationSpace::World}, {"local", engine::SimulationSpace::Local}});
  if (auto mesh = table["mesh"].value<std::string>()) p.mesh = *mesh;
  r.Choice("blend", p.blend,
           {{"alpha", engine::ParticleBlend::Alpha}, {"additive", engine::ParticleBlend::Additive}});
  r.Bool("lit", p.lit);
  r.Float("softness", p.softness);
  r.Float("stretch", p.velocityStretch);
  // The mesh is read straight from the table above, not through the reader. Without this line
  // NoOtherKeys would refuse every effect that names a mesh.
  r.Known("mesh");
  r.NoOtherKeys();
  return r.Problem();
}

// Appends the ids under climate.KEY to `out`, checking each against the game's own world table, so
// a misspelt id stops the load instead of silently matching no world. The key must be there, but
// its list may be empty.
std::optional<std::string> ReadWorlds(const toml::table& root, const char* key, std::vector<std::string>& out,
                                      const std::string& where) {
  // Looking up through an absent node gives an empty view, so a missing [climate] table ends in
  // the same message as a missing key.
  const toml::array* list = root["climate"][key].as_array();
  if (!list) return where + "climate." + key + " must be a list of world ids";
  for (const toml::node& id : *list) {
    const std::string name = id.value_or(std::string());
    const auto& known = game::Constants::WorldDetails::allWorldData;
    if (std::none_of(known.begin(), known.end(), [&](const auto& w) { return w.worldID == name; }))
      return where + "climate." + key + ": \"" + name + "\" is not a world id (x1..x14 without x4)";
    out.push_back(name);
  }
  return std::nullopt;
}

}  // namespace

// Reads the required parts first and looks for unknown keys last. Templates are made in the scene
// as the effects are read, so when a message comes back some of them may already exist there.
std::variant<ClimateContent, std::string> ClimateContent::Load(const std::filesystem::path& file,
                                                               engine::Scene& scene) {
  auto parsed = ReadTomlFile(file);
  if (auto* problem = std::get_if<std::string>(&parsed)) return *problem;
  const toml::table root = std::move(std::get<toml::table>(parsed));
  const std::string where = file.string() + ": ";
  ClimateContent content;

  // Pairs each key with the vector it fills, so that all the lists share one check. A new list
  // needs its key here and again among the known climate keys near the end, or the load would
  // refuse it as unknown.
  for (auto [key, list] : {std::pair{"rainUnsupportedWorlds", &content.rainUnsupportedWorlds},
                           std::pair{"winterSupportedWorlds", &content.winterSupportedWorlds},
                           std::pair{"glowSupportedWorlds", &content.glowSupportedWorlds},
                           std::pair{"fogUnsupportedWorlds", &content.fogUnsupportedWorlds},
                           std::pair{"sandStormSupportedWorlds", &content.sandStormSupportedWorlds}})
    if (auto problem = ReadWorlds(root, key, *list, where)) return *problem;

  if (const toml::array* angles = root["climate"]["mainLightRotations"].as_array()) {
    for (const toml::node& angle : *angles) {
      const toml::array* a = angle.as_array();
      if (!a || a->size() != 3) return where + "every climate.mainLightRotations entry must be [x, y, z]";
      float angles[3] = {};
      for (std::size_t i = 0; i < 3; ++i) {
        const auto d = (*a)[i].value<double>();
        // Written as a negated <= so that nan, which fails every such comparison, is refused too.
        // The bounds themselves pass: 360 and -360 are valid.
        if (!d || !(std::abs(*d) <= 360))
          return where + "climate.mainLightRotations angles must be degrees from -360 to 360";
        angles[i] = static_cast<float>(*d);
      }
      content.mainLightRotations.push_back({angles[0], angles[1], angles[2]});
    }
  }
  // A missing key and an empty list both end here, as neither has added an angle.
  if (content.mainLightRotations.empty())
    return where + "climate.mainLightRotations needs at least one angle";
  // Optional: without a text here the colour stays the white that the class starts with.
  if (auto hex = root["climate"]["thunderColor"].value<std::string>()) {
    const auto colour = ParseColour(*hex);
    if (!colour) return where + "climate.thunderColor is not \"#rrggbb\"";
    content.thunderColor = *colour;
  }

  // Materials by world; the particle manager needs at least 13 and 8.
  const auto materialsOf = [&](const char* key, std::vector<const engine::Material*>& out,
                               std::size_t least) -> std::optional<std::string> {
    // Each colour becomes a Material owned by `content`, and `out` keeps the pointers in the
    // file's order, so moving a line in the file moves it to another world. The name joins key and
    // colour: "#ff8800" under leaf becomes "leaf#ff8800".
    const toml::array* list = root["materials"][key].as_array();
    if (!list) return where + "materials." + key + " must be a list of \"#rrggbb\" colours";
    for (const toml::node& c : *list) {
      const std::string hex = c.value_or(std::string());
      const auto colour = ParseColour(hex);
      if (!colour) return where + "materials." + key + ": \"" + hex + "\" is not \"#rrggbb\"";
      // The address taken here stays good because a deque does not relocate its elements when it
      // grows at the end, and a move of the content hands over the same storage. A copy of the
      // content would still point at the first one's materials.
      out.push_back(&content.materials.emplace_back(
          engine::Material{.name = std::string(key) + hex, .color = *colour}));
    }
    // More than the least is fine. A colour listed twice counts twice and makes two materials with
    // the same name.
    if (out.size() < least)
      return where + "materials." + key + " needs at least " + std::to_string(least) + " colours";
    return std::nullopt;
  };
  if (auto problem = materialsOf("playerDeath", content.playerDeathMaterials, 13)) return *problem;
  if (auto problem = materialsOf("leaf", content.leafMaterials, 8)) return *problem;

  // Ties an [effect.NAME] table to the pointer that receives its template. The pointer leads into
  // the local `content`, so slots are of use only inside Load.
  struct Slot {
    const char* name;
    engine::GameObject** templ;
  };
  // The file counts pick-ups from 1 and the array from 0, so "collectable3" fills pickUps[2].
  const Slot slots[] = {{"rain", &content.rain},
                        {"snow", &content.snow},
                        {"leaf", &content.leaf},
                        {"fog", &content.fog},
                        {"sandStorm1", &content.sandStorm1},
                        {"sandStorm2", &content.sandStorm2},
                        {"playerDeath", &content.playerDeath},
                        {"collectable1", &content.pickUps[0]},
                        {"collectable2", &content.pickUps[1]},
                        {"collectable3", &content.pickUps[2]},
                        {"collectable4", &content.pickUps[3]},
                        {"collectable5", &content.pickUps[4]}};
  // Every slot needs its table, though an empty one will do and gives an effect made of defaults.
  // The content's pointer is set only after the table has been read without a problem.
  for (const Slot& slot : slots) {
    const Node table = std::as_const(root)["effect"][slot.name];
    if (!table.is_table()) return where + "no [effect." + slot.name + "] table";
    engine::GameObject& templ = scene.CreateTemplate(std::string(slot.name) + " Particles");
    if (auto problem = ReadEffect(table, where + "effect." + slot.name + ": ", templ)) return *problem;
    *slot.templ = &templ;
  }
  // Tables and keys nothing reads would look as if they set something.
  const auto onlyKnown = [&](const toml::node* node, std::initializer_list<std::string_view> known,
                             const std::string& in) -> std::optional<std::string> {
    // By the time this runs, the reads above have shown that the sections are there as tables. The
    // null test covers what root.get returns for an absent key.
    if (const toml::table* table = node ? node->as_table() : nullptr)
      for (const auto& [key, value] : *table)
        if (std::find(known.begin(), known.end(), key.str()) == known.end())
          return where + in + "unknown key '" + std::string(key.str()) + "'";
    return std::nullopt;
  };
  // Taken from the slots, so a new slot entry is enough for an effect to be both read and accepted
  // as known.
  std::vector<std::string_view> effects;
  for (const Slot& slot : slots) effects.emplace_back(slot.name);
  if (auto problem = onlyKnown(&root, {"climate", "materials", "effect"}, "")) return *problem;
  if (auto problem = onlyKnown(
          root.get("climate"),
          {"rainUnsupportedWorlds", "winterSupportedWorlds", "glowSupportedWorlds", "fogUnsupportedWorlds",
           "sandStormSupportedWorlds", "mainLightRotations", "thunderColor"},
          "climate: "))
    return *problem;
  if (auto problem = onlyKnown(root.get("materials"), {"playerDeath", "leaf"}, "materials: "))
    return *problem;
  // A misspelt table is normally caught earlier as the missing one: with "effect.rian" in place of
  // "effect.rain", the load has already stopped at "no [effect.rain] table". What this loop finds
  // is a table beyond those the slots name.
  if (const toml::table* table = root["effect"].as_table())
    for (const auto& [key, value] : *table)
      if (std::find(effects.begin(), effects.end(), key.str()) == effects.end())
        return where + "effect: unknown effect '" + std::string(key.str()) + "'";
  return content;
}

// Both manager objects are created inactive and activated only once their fields are filled. The
// ParticleManager is activated before the ClimateManager's object is even created, so keep the two
// blocks in this order. The content must come from a Load that succeeded, since the template
// pointers are passed on without a test.
void AddClimate(engine::Scene& scene, const Tunables& t, const ClimateContent& content, engine::Light& sun,
                float cellSpacing) {
  // Dark and inactive until rain starts its thunder.
  engine::GameObject& thunderObject = scene.CreateObject("Thunder Light", nullptr, false);
  auto& thunder = thunderObject.AddComponent<engine::Light>();
  thunder.type = engine::LightType::Flash;
  thunder.color = content.thunderColor;
  thunder.intensity = 0;

  // The particle manager first: it must hear each build before the climate manager
  // does, or the glow and the sandstorm that build starts would be laid out for the last
  // build's width (for none at all on the first) in the last world's material.
  engine::GameObject& particlesObject = scene.CreateObject("ParticleManager", nullptr, false);
  auto& particles = particlesObject.AddComponent<game::ParticleManager>();
  particles.playerDeathParticle = content.playerDeath;
  particles.collectable1DeathParticle = content.pickUps[0];
  particles.collectable2DeathParticle = content.pickUps[1];
  particles.collectable3DeathParticle = content.pickUps[2];
  particles.collectable4DeathParticle = content.pickUps[3];
  particles.collectable5DeathParticle = content.pickUps[4];
  particles.rainParticle = content.rain;
  particles.snowParticle = content.snow;
  particles.leafParticle = content.leaf;
  particles.fogParticle = content.fog;
  particles.sandStormParticle1 = content.sandStorm1;
  particles.sandStormParticle2 = content.sandStorm2;
  particles.playerDeathParticleMaterials = content.playerDeathMaterials;
  particles.LeafMaterials = content.leafMaterials;
  // AddWeather passes twice the ground block's x scale, so a block scaled to 1.5 gives 3 units
  // between columns.
  particles.cellSpacing = cellSpacing;
  // A missing or out-of-range tunable comes back as its lower bound, here -50, and the problem is
  // noted in `t`. Setup carries on with that value, so the caller has to look at the noted
  // problems afterwards.
  particles.collectableParticleElevatiionY =
      t.Float("ParticleManager.collectableParticleElevatiionY", -50, 50);
  particles.playerDeathParticleY = t.Float("ParticleManager.playerDeathParticleY", -50, 50);
  particles.playerDeathParticleDuration = t.Float("ParticleManager.playerDeathParticleDuration", 0, 60);
  particles.collectableParticleDuration = t.Float("ParticleManager.collectableParticleDuration", 0, 60);
  particlesObject.SetActive(true);

  engine::GameObject& climateObject = scene.CreateObject("ClimateManager", nullptr, false);
  auto& climate = climateObject.AddComponent<game::ClimateManager>();
  climate.mainDirectionalLight = &sun;
  climate.thunderLight = &thunder;
  climate.mainLightRotations = content.mainLightRotations;
  climate.rainUnsupportedWorlds = content.rainUnsupportedWorlds;
  climate.winterSupportedWorlds = content.winterSupportedWorlds;
  climate.glowSupportedWorlds = content.glowSupportedWorlds;
  climate.fogUnsupportedWorlds = content.fogUnsupportedWorlds;
  climate.sandStormSupportedWorlds = content.sandStormSupportedWorlds;
  climate.rainMinFrequency = t.Int("ClimateManager.rainMinFrequency", 1, 1000);
  climate.rainMaxFrequency = t.Int("ClimateManager.rainMaxFrequency", 1, 1000);
  climate.fogMinFrequency = t.Int("ClimateManager.fogMinFrequency", 1, 1000);
  climate.fogMaxFrequency = t.Int("ClimateManager.fogMaxFrequency", 1, 1000);
  climate.normalIntensity = t.Float("ClimateManager.normalIntensity", 0, 10);
  climate.thunderMinIntensity = t.Float("ClimateManager.thunderMinIntensity", 0, 10);
  climate.thunderMaxIntensity = t.Float("ClimateManager.thunderMaxIntensity", 0, 10);
  // The lower bound is also the fallback, so it is kept above zero: a missing speed becomes 0.001,
  // not 0.
  climate.thunderBlinkSpeed = t.Float("ClimateManager.thunderBlinkSpeed", 0.001f, 10);
  // Each value has passed its own range by now, and only the pairs are left to compare; equal ends
  // are fine. A missing maximum reads as 1, so with a minimum of 5 it is reported twice: once as
  // missing and once here.
  t.RequireNotAbove("ClimateManager.rainMinFrequency", climate.rainMinFrequency,
                    "ClimateManager.rainMaxFrequency", climate.rainMaxFrequency);
  t.RequireNotAbove("ClimateManager.fogMinFrequency", climate.fogMinFrequency,
                    "ClimateManager.fogMaxFrequency", climate.fogMaxFrequency);
  t.RequireNotAbove("ClimateManager.thunderMinIntensity", climate.thunderMinIntensity,
                    "ClimateManager.thunderMaxIntensity", climate.thunderMaxIntensity);
  // The sun starts at its usual strength, so the first build has nothing to restore.
  sun.intensity = climate.normalIntensity;
  climateObject.SetActive(true);
}

}  // namespace app
