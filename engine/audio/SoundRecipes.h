#pragma once
// Reads sound recipes from TOML text (data/sounds.toml): an array of tables
// `[[sound]]`, one per sound, each with a `name` and any of SoundRecipe's fields
// under the same key names; left-out fields keep SoundRecipe's defaults. The file's
// order is kept, since the game indexes its sounds by position.
//
// Bad content never stops the reader: each problem becomes one message saying what
// to fix, and the entry it was found in is kept in its place but silent. The game
// refuses to start on such a file (its scene assembly); tools may play on.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/SoundRecipe.h"

namespace engine {

struct SoundRecipeList {
  std::vector<SoundRecipe> recipes;  // file order; entries with errors have volume 0
  std::vector<std::string> errors;   // "<source>: sound <n> '<name>': <what to fix>"
};

class SoundRecipes {
 public:
  // `sourceName` names the text in messages (usually the file's path).
  [[nodiscard]] static SoundRecipeList Parse(std::string_view tomlText, std::string_view sourceName);
  // Reads and parses a file, logging each error; an unreadable file gives no recipes.
  [[nodiscard]] static SoundRecipeList Load(const std::filesystem::path& file);
};

}  // namespace engine
