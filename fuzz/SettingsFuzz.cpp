// Feeds arbitrary bytes to the settings file reader, through a real file as the game
// reads it. What loads must survive a change (which rewrites the file) and load again
// with the same values. Anything else traps.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("fernhollow-fuzz-settings-" + std::to_string(::getpid()) + ".toml");
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  engine::Settings settings(file);
  const std::string before = settings.GetString("fuzz.name", "");
  const int count = settings.GetInt("fuzz.count", 0);
  if (!settings.SetInt("fuzz.touched", 1)) return 0;  // a failed write keeps the value in memory
  engine::Settings again(file);
  if (again.GetString("fuzz.name", "") != before || again.GetInt("fuzz.count", 0) != count) __builtin_trap();
  if (again.GetInt("fuzz.touched", 0) != 1) __builtin_trap();
  return 0;
}
