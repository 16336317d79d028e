#pragma once
// Text from outside the game (display names from the games service) made safe for the
// rich-text labels, and cut by characters rather than bytes so that a UTF-8 sequence is
// never split. Pure functions on UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace game {

// The text as the labels can show it: characters the UI fonts draw (printable ASCII and
// Latin-1) stay; '<' becomes '«', so no tag can open; any other character (control
// characters, scripts the fonts lack, broken UTF-8) becomes a visible '?'. At most
// maxCharacters characters are kept.
[[nodiscard]] std::string PlainLabelText(std::string_view text, std::size_t maxCharacters);

// Number of characters (code points) of a UTF-8 text; a broken byte counts as one.
[[nodiscard]] std::size_t CharacterCount(std::string_view text) noexcept;

// The first count characters of a UTF-8 text (all of it when shorter).
[[nodiscard]] std::string_view FirstCharacters(std::string_view text, std::size_t count) noexcept;

}  // namespace game
