/*
 * Turns one TOML file of weather and particle settings into a ClimateContent, then builds the
 * scene objects that use it. ClimateContent::Load checks the world lists, light angles and colours
 * first and makes the particle templates last; a failed check ends it with a message naming the
 * file. AddClimate takes the loaded content and creates the thunder light, the particle manager
 * and the climate manager, in that order, filling each before it is switched on. The managers
 * receive materials and templates as pointers, so the ClimateContent that holds the materials has
 * to outlive the particle manager.
 */
#include "ClimateContent.h"

#include <toml++/toml.h>

#include <optional>
#include <utility>

#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/FileRead.h"
#include "engine/runtime/Scene.h"
#include "game/presentation/ClimateManager.h"
#include "game/presentation/ParticleManager.h"

namespace app {

namespace {

using Node = toml::node_view<const toml::node>;

// "#rrggbb" with the alpha given.
std::optional<engine::Color> ParseColour(std::string_view hex, float alpha = 1) {
  // "#rrggbb" is seven characters, so a short form or one with alpha digits of its own gives
  // nullopt here, and the alpha can only come from the caller.
  std::optional<engine::Color> colour = hex.size() == 7 ? engine::ParseHexColor(hex) : std::nullopt;
  if (colour) colour->a = alpha;
  return colour;
}

// Reads the values of one [effect.NAME] table onto a particle system; the first problem
// found, if any, is returned as a message.
class EffectReader {
 public:
  EffectReader(Node table, std::string where) : table(table), where(std::move(where)) {}

  // A missing key or a value that is not a number leaves `out` as it was, so the particle system's
  // own default stands and no problem is recorded. Whole numbers are taken too: rate = 3 reads as
  // 3.0.
  void Float(const char* key, float& out) {
    if (auto v = table[key].value<double>()) out = static_cast<float>(*v);
  }
  // toml++ converts only without loss, so burst = 2.5 is passed over like a missing key instead of
  // being cut to 2.
  void Int(const char* key, int& out) {
    if (auto v = table[key].value<int64_t>()) out = static_cast<int>(*v);
  }
  void Bool(const char* key, bool& out) {
    if (auto v = table[key].value<bool>()) out = *v;
  }
  void Range(const char* key, float& lo, float& hi) {
    if (!table[key]) return;
    const toml::array* a = table[key].as_array();
    // Unlike the single values above, a list of the wrong shape is a problem: `lo` and `hi` are
    // set together or not at all.
    if (!a || a->size() != 2) return Fail(std::string(key) + " must be [min, max]");
    // Only the count is checked. An entry that is not a number reads as 0, and the pair may run
    // downwards: sizeOverLife uses it as start and end multipliers, so [1, 0] shrinks a particle.
    lo = static_cast<float>((*a)[0].value_or(0.0));
    hi = static_cast<float>((*a)[1].value_or(0.0));
  }
  void Vec3(const char* key, engine::Vec3& out) {
    if (!table[key]) return;
    const toml::array* a = table[key].as_array();
    if (!a || a->size() != 3) return Fail(std::string(key) + " must be [x, y, z]");
    out = {static_cast<float>((*a)[0].value_or(0.0)), static_cast<float>((*a)[1].value_or(0.0)),
           static_cast<float>((*a)[2].value_or(0.0))};
  }
  // "#rrggbb" with an alpha from `alphaKey` (1 without).
  void Colour(const char* key, const char* alphaKey, engine::Color& out) {
    // Without `alphaKey` the alpha already in `out` is kept, which for a fresh particle system is
    // its default and for the colour variant is the main colour's.
    const float alpha = static_cast<float>(table[alphaKey].value_or(static_cast<double>(out.a)));
    // An alpha may be given without a colour: the default colour then stays and only its
    // transparency changes.
    if (!table[key]) {
      out.a = alpha;
      return;
    }
    const auto colour = ParseColour(table[key].value_or(std::string()), alpha);
    if (!colour) return Fail(std::string(key) + " is not \"#rrggbb\"");
    out = *colour;
  }
  template <class Enum>
  void Choice(const char* key, Enum& out, std::initializer_list<std::pair<std::string_view, Enum>> names) {
    // A missing key keeps the default, but a name that is present must match one in the list
    // exactly, capitals included, or the effect is refused.
    if (!table[key]) return;
    const std::string name = table[key].value_or(std::string());
    for (const auto& [text, value] : names)
      if (name == text) {
        out = value;
        return;
      }
    Fail(std::string(key) + " \"" + name + "\" is not one of the known names");
  }

  [[nodiscard]] const std::optional<std::string>& Problem() const { return problem; }

 private:
  void Fail(std::string what) {
    // The first problem is kept and later ones are dropped. Reading does not stop at a problem, so
    // the caller has to ask Problem() at the end.
    if (!problem) problem = where + what;
  }
  Node table;
  // The file and table that begin a message, for example "effect.rain: " after the file's name.
  std::string where;
  std::optional<std::string> problem;
};

// Fills one template from its table. Every key is optional; what the table leaves out keeps the
// value the new ParticleSystem was built with, so changing a default there changes each effect
// that relies on it.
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
  r.Range("sizeOverLife", p.sizeStartMultiplier, p.sizeEndMultiplier);
  r.Range("spin", p.spinMin, p.spinMax);
  r.Bool("randomAngle", p.randomStartAngle);
  r.Colour("color", "alpha", p.startColor);
  // Copied before the variant is read, so an effect without colorVariant has two equal colours.
  // With color "#ff0000" and alpha 0.5 both are half-transparent red; a colorVariant "#00ff00"
  // then replaces the hue, and both share the one "alpha" key.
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
  // Asked for only after the last read: a template with a problem is still filled as far as its
  // values could be read.
  return r.Problem();
}

std::optional<std::string> ReadWorlds(const toml::table& root, const char* key, std::vector<std::string>& out,
                                      const std::string& where) {
  const toml::array* list = root["climate"][key].as_array();
  // The list has to be there even when no world belongs in it: an empty list passes, a missing key
  // does not.
  if (!list) return where + "climate." + key + " must be a list of world ids";
  for (const toml::node& id : *list) out.push_back(id.value_or(std::string()));
  return std::nullopt;
}

}  // namespace

std::variant<ClimateContent, std::string> ClimateContent::Load(const std::filesystem::path& file,
                                                               engine::Scene& scene) {
  const engine::FileBytes text = engine::ReadWholeFile(file);  // capped: content is a few kilobytes
  if (!text.bytes) return file.string() + ": cannot be read (" + text.problem + ")";
  toml::table root;
  try {
    // toml::parse throws on bad syntax, and the handler turns that into a message with a line
    // number. The checks further down name the key instead.
    root = toml::parse(*text.bytes, file.string());
  } catch (const toml::parse_error& e) {
    return file.string() + ": " + std::string(e.description()) + " at line " +
           std::to_string(e.source().begin.line);
  }
  const std::string where = file.string() + ": ";
  ClimateContent content;

  // Each key is paired with the list it fills, so a new world list needs one more pair here and
  // its copy in AddClimate.
  for (auto [key, list] : {std::pair{"rainUnsupportedWorlds", &content.rainUnsupportedWorlds},
                           std::pair{"winterSupportedWorlds", &content.winterSupportedWorlds},
                           std::pair{"glowSupportedWorlds", &content.glowSupportedWorlds},
                           std::pair{"fogUnsupportedWorlds", &content.fogUnsupportedWorlds},
                           std::pair{"sandStormSupportedWorlds", &content.sandStormSupportedWorlds}})
    if (auto problem = ReadWorlds(root, key, *list, where)) return *problem;

  // A missing or mistyped list is not reported here: it leaves the angles empty, and the check
  // after the loop catches that together with an empty list.
  if (const toml::array* angles = root["climate"]["mainLightRotations"].as_array()) {
    for (const toml::node& angle : *angles) {
      const toml::array* a = angle.as_array();
      if (!a || a->size() != 3) return where + "every climate.mainLightRotations entry must be [x, y, z]";
      content.mainLightRotations.push_back({static_cast<float>((*a)[0].value_or(0.0)),
                                            static_cast<float>((*a)[1].value_or(0.0)),
                                            static_cast<float>((*a)[2].value_or(0.0))});
    }
  }
  if (content.mainLightRotations.empty())
    return where + "climate.mainLightRotations needs at least one angle";
  // Optional: without it the content's own default colour stays. A text that is present but
  // malformed is an error.
  if (auto hex = root["climate"]["thunderColor"].value<std::string>()) {
    const auto colour = ParseColour(*hex);
    if (!colour) return where + "climate.thunderColor is not \"#rrggbb\"";
    content.thunderColor = *colour;
  }

  // Materials by world; the particle manager needs at least 13 and 8.
  const auto materialsOf = [&](const char* key, std::vector<const engine::Material*>& out,
                               std::size_t least) -> std::optional<std::string> {
    const toml::array* list = root["materials"][key].as_array();
    if (!list) return where + "materials." + key + " must be a list of \"#rrggbb\" colours";
    for (const toml::node& c : *list) {
      const std::string hex = c.value_or(std::string());
      const auto colour = ParseColour(hex);
      if (!colour) return where + "materials." + key + ": \"" + hex + "\" is not \"#rrggbb\"";
      // The lists hold pointers into `content.materials`, so that container must keep its elements
      // in place while it grows and when the content is moved out. The name joins key and colour,
      // as in "leaf#80a040".
      out.push_back(&content.materials.emplace_back(
          engine::Material{.name = std::string(key) + hex, .color = *colour}));
    }
    // Checked after the whole list is read, so a bad colour is reported before a short list: seven
    // good leaf colours fail here, eight pass.
    if (out.size() < least)
      return where + "materials." + key + " needs at least " + std::to_string(least) + " colours";
    return std::nullopt;
  };
  if (auto problem = materialsOf("playerDeath", content.playerDeathMaterials, 13)) return *problem;
  if (auto problem = materialsOf("leaf", content.leafMaterials, 8)) return *problem;

  struct Slot {
    const char* name;
    engine::GameObject** templ;
  };
  // Each name is both the [effect.NAME] table to read and the start of the template's name. The
  // pick-ups count from 1 in the file and from 0 in the array: collectable5 goes to pickUps[4].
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
  for (const Slot& slot : slots) {
    // as_const makes the lookup yield the read-only view that `Node` names; on the mutable root it
    // would be another type.
    const Node table = std::as_const(root)["effect"][slot.name];
    if (!table.is_table()) return where + "no [effect." + slot.name + "] table";
    // The scene is first touched here, once the lists, angles and materials have passed, so an
    // error in those leaves no templates behind.
    engine::GameObject& templ = scene.CreateTemplate(std::string(slot.name) + " Particles");
    // The slot's pointer is set only after this succeeds, so the content returned at the end has
    // all its templates.
    if (auto problem = ReadEffect(table, where + "effect." + slot.name + ": ", templ)) return *problem;
    *slot.templ = &templ;
  }
  return content;
}

// Needs content from a successful Load, and a sun whose intensity is already set, because that
// value is passed on as the normal one. The sun is kept by pointer and must live as long as the
// climate manager.
void AddClimate(engine::Scene& scene, const Tunables& t, const ClimateContent& content, engine::Light& sun) {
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
  // Filled while its object is inactive, so whatever the manager does on becoming active finds its
  // templates and materials in place.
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
  // The member's present value is passed along with the key, which leaves the component's own
  // default as the single place where that number is written.
  particles.collectableParticleElevatiionY =
      t.Float("ParticleManager.collectableParticleElevatiionY", particles.collectableParticleElevatiionY);
  particles.playerDeathParticleY =
      t.Float("ParticleManager.playerDeathParticleY", particles.playerDeathParticleY);
  particles.playerDeathParticleDuration =
      t.Float("ParticleManager.playerDeathParticleDuration", particles.playerDeathParticleDuration);
  particles.collectableParticleDuration =
      t.Float("ParticleManager.collectableParticleDuration", particles.collectableParticleDuration);
  // Switched on before the climate manager is even created, which secures the order explained
  // above. Moving this below the other activation would reverse it.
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
  climate.rainMinFrequency = t.Int("ClimateManager.rainMinFrequency", climate.rainMinFrequency);
  climate.rainMaxFrequency = t.Int("ClimateManager.rainMaxFrequency", climate.rainMaxFrequency);
  climate.fogMinFrequency = t.Int("ClimateManager.fogMinFrequency", climate.fogMinFrequency);
  climate.fogMaxFrequency = t.Int("ClimateManager.fogMaxFrequency", climate.fogMaxFrequency);
  // The sun's present intensity is passed here, not the manager's own default, so the scene's
  // lighting setup has to come before this call.
  climate.normalIntensity = t.Float("ClimateManager.normalIntensity", sun.intensity);
  climate.thunderMinIntensity = t.Float("ClimateManager.thunderMinIntensity", climate.thunderMinIntensity);
  climate.thunderMaxIntensity = t.Float("ClimateManager.thunderMaxIntensity", climate.thunderMaxIntensity);
  climate.thunderBlinkSpeed = t.Float("ClimateManager.thunderBlinkSpeed", climate.thunderBlinkSpeed);
  // The sun starts at its usual strength, so the first build has nothing to restore.
  sun.intensity = climate.normalIntensity;
  // Last, when the lights, angles, world lists and frequencies are all set.
  climateObject.SetActive(true);
}

}  // namespace app
