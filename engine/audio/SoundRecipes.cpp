/*
 * Turns TOML text into recipes plus a list of error messages. Load reads the file and hands its
 * text to Parse, which runs one EntryReader over a default recipe for each [[sound]] table. The
 * reader checks keys and types; SoundSynthesizer::Validate then checks ranges, but only for a
 * table that read without problems. An entry's messages gather in a local list, and Parse puts the
 * source, position and name in front of them, so the reader's own messages leave those out.
 */
#include "engine/audio/SoundRecipes.h"

#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>
#include <toml++/toml.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "engine/audio/SoundSynthesizer.h"
#include "engine/runtime/FileRead.h"

namespace engine {

namespace {

// Matched exactly, case included; Choices lists the names in this order in messages.
constexpr std::array<std::pair<std::string_view, Waveform>, 5> kWaveforms = {{
    {"sine", Waveform::Sine},
    {"square", Waveform::Square},
    {"triangle", Waveform::Triangle},
    {"saw", Waveform::Saw},
    {"noise", Waveform::Noise},
}};
constexpr std::array<std::pair<std::string_view, SlideCurve>, 2> kSlides = {{
    {"linear", SlideCurve::Linear},
    {"exponential", SlideCurve::Exponential},
}};

// The article is part of the text because it goes straight into sentences such as "volume must be
// a number, not a string".
std::string_view TypeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table:
      return "a table";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::string:
      return "a string";
    case toml::node_type::integer:
      return "an integer";
    case toml::node_type::floating_point:
      return "a number";
    case toml::node_type::boolean:
      return "a boolean";
    default:
      return "a date or time";
  }
}

template <std::size_t N, class E>
std::string Choices(const std::array<std::pair<std::string_view, E>, N>& names) {
  std::string text;
  for (const auto& [name, value] : names) {
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

// Reads one [[sound]] table into `recipe`, adding a sentence per problem.
class EntryReader {
 public:
  EntryReader(SoundRecipe& recipe, std::vector<std::string>& problems) : recipe(recipe), problems(problems) {}

  void Read(const toml::table& table) {
    for (auto&& [key, node] : table) {
      const std::string_view k = key.str();
      if (k == "name") {
        String(k, node, recipe.name);
      } else if (k == "waveform") {
        Choice(k, node, kWaveforms, recipe.waveform);
      } else if (k == "slide") {
        Choice(k, node, kSlides, recipe.slide);
      } else if (k == "arpeggio") {
        Steps(k, node);
      } else if (k == "seed") {
        Seed(k, node);
      } else if (float* field = NumberField(k)) {
        Number(k, node, *field);
      } else {
        // Reported rather than skipped, so that a misspelt key cannot quietly leave a default in
        // force. The list in the message is written by hand: keep it in step with the branches
        // above and NumberField.
        problems.push_back(fmt::format(
            "unknown key '{}' (known: name, waveform, dutyCycle, startFrequency, endFrequency, slide, "
            "duration, "
            "attack, decay, sustain, release, vibratoDepth, vibratoRate, arpeggio, arpeggioStep, stepDecay, "
            "volume, lowPass, seed)",
            k));
      }
    }
    // Catches a missing name and an empty one alike, since both leave the default empty string.
    if (recipe.name.empty()) problems.push_back("has no name: add name = \"...\"");
  }

 private:
  // Gives a pointer into the recipe, so that one Number call serves every float field. Null means
  // the key is no float field, which sends Read on to its unknown-key message.
  float* NumberField(std::string_view k) {
    const std::array<std::pair<std::string_view, float*>, 14> fields = {{
        {"dutyCycle", &recipe.dutyCycle},
        {"startFrequency", &recipe.startFrequency},
        {"endFrequency", &recipe.endFrequency},
        {"duration", &recipe.duration},
        {"attack", &recipe.attack},
        {"decay", &recipe.decay},
        {"sustain", &recipe.sustain},
        {"release", &recipe.release},
        {"vibratoDepth", &recipe.vibratoDepth},
        {"vibratoRate", &recipe.vibratoRate},
        {"arpeggioStep", &recipe.arpeggioStep},
        {"stepDecay", &recipe.stepDecay},
        {"volume", &recipe.volume},
        {"lowPass", &recipe.lowPass},
    }};
    for (const auto& [name, field] : fields)
      if (name == k) return field;
    return nullptr;
  }

  void WrongType(std::string_view k, const toml::node& node, std::string_view expected) {
    problems.push_back(fmt::format("{} must be {}, not {}", k, expected, TypeName(node)));
  }

  void String(std::string_view k, const toml::node& node, std::string& out) {
    if (const auto v = node.value_exact<std::string>()) {
      out = *v;
    } else {
      WrongType(k, node, "a string");
    }
  }

  // Takes integers as well as floats, so `volume = 1` works like `volume = 1.0`. TOML's nan and
  // inf are floats too and pass here; ranges are left to Validate.
  void Number(std::string_view k, const toml::node& node, float& out) {
    if (node.is_number()) {
      out = static_cast<float>(*node.value<double>());
    } else {
      WrongType(k, node, "a number");
    }
  }

  template <std::size_t N, class E>
  void Choice(std::string_view k, const toml::node& node,
              const std::array<std::pair<std::string_view, E>, N>& names, E& out) {
    const auto v = node.value_exact<std::string>();
    if (!v) {
      WrongType(k, node, "a string");
      return;
    }
    for (const auto& [name, value] : names) {
      if (name == *v) {
        out = value;
        return;
      }
    }
    // `out` keeps its default here; the recorded problem is what silences the entry.
    problems.push_back(fmt::format("{} '{}' is not one of {}", k, *v, Choices(names)));
  }

  void Steps(std::string_view k, const toml::node& node) {
    const toml::array* array = node.as_array();
    if (!array) {
      WrongType(k, node, "an array of semitone offsets");
      return;
    }
    recipe.arpeggio.clear();
    for (const toml::node& item : *array) {
      const auto v = item.value_exact<std::int64_t>();
      if (!v || *v < -48 || *v > 48) {
        // The first bad step ends the reading. Steps before it stay in the recipe, but the problem
        // makes Parse silence the entry.
        problems.push_back(
            fmt::format("{} holds {}: each step must be a whole number of semitones, -48 to 48", k,
                        v ? fmt::format("{}", *v) : std::string(TypeName(item))));
        return;
      }
      recipe.arpeggio.push_back(static_cast<int>(*v));
    }
  }

  void Seed(std::string_view k, const toml::node& node) {
    const auto v = node.value_exact<std::int64_t>();
    // Checked as a signed 64-bit value before the cast, which would otherwise wrap: 4294967296
    // would become seed 0.
    if (!v || *v < 0 || *v > std::numeric_limits<std::uint32_t>::max()) {
      problems.push_back(fmt::format("{} must be a whole number from 0 to {}", k,
                                     std::numeric_limits<std::uint32_t>::max()));
      return;
    }
    recipe.seed = static_cast<std::uint32_t>(*v);
  }

  // Both refer to locals of Parse's loop, so a reader must not outlive the pass that made it.
  SoundRecipe& recipe;
  std::vector<std::string>& problems;
};

}  // namespace

SoundRecipeList SoundRecipes::Parse(std::string_view tomlText, std::string_view sourceName) {
  SoundRecipeList list;
  toml::table root;
  try {
    root = toml::parse(tomlText, sourceName);
  } catch (const toml::parse_error& error) {
    const auto& where = error.source().begin;
    list.errors.push_back(fmt::format("{}:{}:{}: not valid TOML: {}", sourceName, where.line, where.column,
                                      error.description()));
    // Broken syntax gives no recipes at all, unlike a bad entry, which keeps its place.
    return list;
  }
  // A stray top-level key adds an error but silences no sound, and reading goes on.
  for (auto&& [key, node] : root)
    if (key.str() != "sound")
      list.errors.push_back(
          fmt::format("{}: unknown top-level key '{}': sounds are [[sound]] tables", sourceName, key.str()));
  const toml::node* sounds = root.get("sound");
  if (!sounds) {
    list.errors.push_back(fmt::format("{}: no [[sound]] tables", sourceName));
    return list;
  }
  const toml::array* array = sounds->as_array();
  // The loop below dereferences as_table() unchecked and relies on this test: a single element
  // that is not a table refuses the whole array.
  if (!array || !array->is_array_of_tables()) {
    list.errors.push_back(
        fmt::format("{}: 'sound' must be an array of tables: write each as [[sound]]", sourceName));
    return list;
  }
  list.recipes.reserve(array->size());
  for (std::size_t i = 0; i < array->size(); ++i) {
    SoundRecipe recipe;
    std::vector<std::string> problems;
    EntryReader(recipe, problems).Read(*array->get(i)->as_table());
    // Skipped after a reading problem, because a field that failed to read still holds its default
    // and would be judged by a value the file never gave. Left-out fields are checked with their
    // defaults: with only a name and duration = 0.1, the envelope's 0.005 + 0.05 + 0.1 = 0.155 s
    // does not fit, and the sound is refused.
    if (problems.empty()) problems = SoundSynthesizer::Validate(recipe);
    // The list holds only the entries before this one, so of two sounds sharing a name the first
    // stays audible and the second is reported.
    for (const SoundRecipe& earlier : list.recipes)
      if (!recipe.name.empty() && earlier.name == recipe.name)
        problems.push_back(fmt::format("the name is used by an earlier sound too"));
    // Positions count from 0, so the file's first table is "sound 0".
    for (const std::string& problem : problems)
      list.errors.push_back(fmt::format("{}: sound {} '{}': {}", sourceName, i, recipe.name, problem));
    // Kept in place, so that the sounds after it keep their positions, but silent.
    if (!problems.empty()) recipe.volume = 0.0f;
    // Moved only now, since the checks and messages above still read the recipe's name.
    list.recipes.push_back(std::move(recipe));
  }
  return list;
}

SoundRecipeList SoundRecipes::Load(const std::filesystem::path& file) {
  SoundRecipeList list;
  const FileBytes read = ReadWholeFile(file);
  if (!read.bytes) {
    list.errors.push_back(
        fmt::format("{}: cannot be read ({}); the game plays without sound", file.string(), read.problem));
  } else {
    list = Parse(*read.bytes, file.string());
  }
  // Covers the unreadable file and Parse's findings alike. Parse logs nothing itself, so its
  // direct callers must look at `errors`.
  for (const std::string& error : list.errors) spdlog::error("{}", error);
  return list;
}

}  // namespace engine
