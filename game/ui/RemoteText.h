#pragma once
// Texts that come from the remote configuration are outside input: before one reaches a
// label it is made valid UTF-8 (a broken byte sequence becomes U+FFFD, which the fonts
// draw as a visible mark) and cut to a length a screen can hold, an ellipsis marking
// the cut.

#include <cstddef>
#include <string>
#include <string_view>

namespace game {

// At most maxCharacters characters (code points), the last of them "…" when cut.
[[nodiscard]] std::string BoundRemoteText(std::string_view text, std::size_t maxCharacters);

// Every two-character sequence backslash-n becomes a line break.
[[nodiscard]] std::string WithLineBreaks(std::string_view text);

}  // namespace game
