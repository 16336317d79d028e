// Feeds arbitrary text to the script parser and every `fire` line it accepts to the
// record builder, as the game checks a script before it starts. Only crashes and
// sanitizer reports are findings: a refused line is the normal answer to bad text.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "app/headless/RecordText.h"
#include "app/headless/Script.h"
#include "game/core/records/RecordRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = app::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto* script = std::get_if<app::Script>(&parsed);
  if (!script) return 0;
  for (const app::ScriptAction& a : script->actions) {
    if (a.action != "fire") continue;
    const game::RecordInfo* info = game::RecordRegistry::Find(a.args[1]);
    if (!info) continue;
    app::ScriptRecord record;
    if (record.Build(*info, {a.args.begin() + 2, a.args.end()}, {})) continue;
    if (!record.GameRecord() && !record.UIRecord()) __builtin_trap();  // built, so there is a record
  }
  return 0;
}
