#pragma once
// Public display names as players choose them: trimmed of spaces at both ends, then 1 to
// 32 characters of valid UTF-8 with no control characters, at least one character that
// shows by itself (a letter, digit or symbol: not only spaces or combining marks), and
// none that is invisible yet changes the row (bidirectional controls, zero-width
// characters, fillers). Anything else is refused (422) rather than repaired, so a player
// sees the name exactly as others will.

#include <optional>
#include <string>
#include <string_view>

#include "server/TextRules.h"

namespace server {

// The trimmed name, or nothing with reason saying why it is refused.
[[nodiscard]] std::optional<std::string> CleanDisplayName(std::string_view name, std::string& reason);

}  // namespace server
