// Feeds arbitrary text to the save tool's JSON input, for each kind of record. A record
// it accepts and the game can write must read back equal from the written bytes.
// Anything else traps.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "RecordJson.h"
#include "game/persistence/SaveRecordCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto json = nlohmann::ordered_json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return 0;
  using game::savetool::RecordKind;
  for (const RecordKind kind :
       {RecordKind::Score, RecordKind::LeaderBoard, RecordKind::PlayLater, RecordKind::RemoteConfig}) {
    const game::savetool::RecordFromJson parsed = game::savetool::FromJson(kind, json);
    if (!parsed.record) continue;
    const auto bytes = game::EncodeSaveRecord(*parsed.record);
    if (!bytes) continue;  // a record the game could not read back is refused, by design
    const auto back = game::DecodeAnySaveRecord(*bytes);
    if (!back || !(*back == *parsed.record)) __builtin_trap();
  }
  return 0;
}
