#pragma once
// What a text sent to the service may hold. Both stores keep texts as the service hands
// them over, so every rule about characters is applied here, before any store sees a
// text: PostgreSQL cannot hold a NUL at all, and a store must never be the one to decide.

#include <string>
#include <string_view>
#include <vector>

namespace server {

// Decodes well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF)
// into code points; false at the first malformed sequence.
[[nodiscard]] bool DecodeUtf8(std::string_view text, std::vector<char32_t>& out);

// Whether text is well-formed UTF-8.
[[nodiscard]] bool IsValidUtf8(std::string_view text);

// Whether text holds a character no stored text may: NUL, a C0 control other than tab,
// line feed and carriage return, DEL, or a C1 control. (Line breaks and tabs may stand
// in free texts such as a notice or an event's value; names are stricter.)
[[nodiscard]] bool HasForbiddenControl(std::string_view text);

// Characters that change how the text around them is shown without being seen
// themselves: bidirectional controls (U+202E would reorder a board's row), zero-width
// spaces and joiners, the byte order mark, invisible fillers and soft hyphens.
[[nodiscard]] bool IsHiddenFormatCharacter(char32_t cp);

// Whether the character shows something by itself: not a space of any width, not a
// combining mark, not a control, format character or variation selector.
[[nodiscard]] bool IsVisibleCharacter(char32_t cp);

}  // namespace server
