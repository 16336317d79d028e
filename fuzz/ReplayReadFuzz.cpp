// Feeds arbitrary bytes to the replay reader, as --replay and --verify-replay read a file
// from anywhere. Findings are crashes, sanitizer reports, and a replay that reads but does
// not read back the same once written again: the writer and the reader must agree on
// every replay the reader lets through.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "app/replay/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto decoded = app::replay::Decode(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto* replay = std::get_if<app::replay::Replay>(&decoded);
  if (!replay) return 0;
  const auto again = app::replay::Decode(app::replay::Encode(*replay));
  const auto* back = std::get_if<app::replay::Replay>(&again);
  if (!back || back->frames.size() != replay->frames.size() || back->header.seed != replay->header.seed ||
      back->header.files.size() != replay->header.files.size())
    __builtin_trap();
  for (std::size_t i = 0; i < replay->frames.size(); ++i)
    if (std::bit_cast<std::uint32_t>(back->frames[i].dt) !=
            std::bit_cast<std::uint32_t>(replay->frames[i].dt) ||
        !(back->frames[i].events == replay->frames[i].events))
      __builtin_trap();
  return 0;
}
