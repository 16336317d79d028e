// Feeds arbitrary text to the content loaders of data/: the worlds, the climate, the
// sound recipes and the editor-set values, as a broken or hostile content folder would.
// Only crashes and sanitizer reports are findings: a refusal is the normal answer.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <variant>

#include "app/content/ClimateContent.h"
#include "app/content/Tunables.h"
#include "app/content/WorldContent.h"
#include "engine/audio/SoundRecipes.h"
#include "engine/runtime/Scene.h"

namespace {

// The shipped values, which the world loader reads its defaults from.
const app::Tunables& ShippedTunables() {
  static const app::Tunables tunables = [] {
    auto loaded =
        app::Tunables::Load(std::filesystem::path(FERNHOLLOW_SOURCE_DIR) / "data" / "tunables.toml");
    if (auto* t = std::get_if<app::Tunables>(&loaded)) return std::move(*t);
    __builtin_trap();
  }();
  return tunables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("fernhollow-fuzz-content-" + std::to_string(::getpid()) + ".toml");
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(size));
  {
    engine::Scene scene;
    (void)app::WorldContent::Load(file, scene, ShippedTunables());
  }
  {
    engine::Scene scene;
    (void)app::ClimateContent::Load(file, scene);
  }
  (void)engine::SoundRecipes::Parse(text, "fuzz.toml");
  (void)app::Tunables::Parse(text, "fuzz.toml");
  return 0;
}
