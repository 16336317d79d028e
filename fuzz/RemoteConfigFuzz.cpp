// Feeds arbitrary bytes as a value the remote configuration serves: the value parser,
// the apply of a record holding it in every entry, and what the screens make of the
// texts (bounded, valid UTF-8) and links (only https opens). Anything else traps.

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/UrlOpener.h"
#include "game/services/ConfigStates.h"
#include "game/services/MyRemoteConfigScript.h"
#include "game/services/MyRemoteConfigStateManager.h"
#include "game/ui/RemoteText.h"

namespace {

// Whole code points only, none of them a surrogate or past U+10FFFF.
bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if ((byte & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (byte & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::size_t Characters(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {  // the link gate logs every decision
    spdlog::set_level(spdlog::level::off);
    return true;
  }();
  (void)quiet;
  const std::string_view served(reinterpret_cast<const char*>(data), size);
  const game::MyRemoteConfigValues values = game::MyRemoteConfigScript::GetValuesFromConfigData(served);
  if (!values.state) __builtin_trap();  // every text has a state, if only an empty one
  if (values.extras && !values.content) __builtin_trap();

  game::MyAllRemoteConfigData record;
  game::MyAllRemoteConfigData::Entries(record, [&](std::string_view, auto& entry) { entry = values; });
  game::MyRemoteConfigStateManager::AssignData(record);  // a full record never fails
  if (game::ConfigStates::disableRemoteConfigCommunication == (values.state == std::string("0")))
    __builtin_trap();

  for (const std::string* text :
       {&game::ConfigStates::announcementContent, &game::ConfigStates::quotesContent}) {
    const std::string shown = game::BoundRemoteText(game::WithLineBreaks(*text), 40);
    if (!IsValidUtf8(shown) || Characters(shown) > 40) __builtin_trap();
  }
  engine::UrlOpener opener;  // without launchers: it only decides and logs
  const bool opened = opener.Open(game::ConfigStates::announcementDataExtra);
  if (opened && !engine::UrlOpener::IsWebAddress(game::ConfigStates::announcementDataExtra)) __builtin_trap();
  return 0;
}
