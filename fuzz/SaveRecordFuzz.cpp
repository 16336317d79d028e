// Feeds arbitrary bytes to the save-record decoders, as the game meets them in its save
// folder. A record that decodes must be checkable for playable values, must write back,
// and must read back equal. Anything else traps.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "game/persistence/SaveRecordChecks.h"
#include "game/persistence/SaveRecordCodec.h"

namespace {

template <class Record>
void DecodeAs(std::string_view bytes) {
  const auto record = game::DecodeSaveRecord<Record>(bytes);
  if (!record) return;
  if constexpr (std::is_same_v<Record, game::PlayLaterData>) {
    (void)game::UnplayableValue(*record, 5);
  } else {
    (void)game::UnplayableValue(*record);
  }
  const auto written = game::EncodeSaveRecord(*record);
  if (!written) __builtin_trap();  // read, so it must write
  const auto back = game::DecodeSaveRecord<Record>(*written);
  if (!back || !(*back == *record)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  DecodeAs<game::ScoreData>(bytes);
  DecodeAs<game::LeaderBoardData>(bytes);
  DecodeAs<game::PlayLaterData>(bytes);
  DecodeAs<game::MyAllRemoteConfigData>(bytes);
  const auto any = game::DecodeAnySaveRecord(bytes);
  if (any && !game::EncodeSaveRecord(*any)) __builtin_trap();
  return 0;
}
