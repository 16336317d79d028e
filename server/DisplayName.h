#pragma once
// Public display names as players choose them: trimmed of spaces at both ends, then 1 to
// 32 characters of valid UTF-8 with no control characters. Anything else is refused
// (422) rather than repaired, so a player sees the name exactly as others will.

#include <optional>
#include <string>
#include <string_view>

namespace server {

// The trimmed name, or nothing with reason saying why it is refused.
[[nodiscard]] std::optional<std::string> CleanDisplayName(std::string_view name, std::string& reason);

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
[[nodiscard]] bool IsValidUtf8(std::string_view text);

}  // namespace server
