/*
 * Walks UTF-8 text one code point at a time to clean it for labels, count it or cut it. The three
 * public functions all advance by the length Decode returns, which is at least 1, so their loops
 * end and they agree on what one character is.
 */
#include "game/core/util/PlainText.h"

#include <utility>

namespace game {

namespace {

// Length of the UTF-8 sequence that starts with lead, or 1 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) noexcept {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// The code point at text[at] and its byte length; -1 for a broken sequence (length 1).
std::pair<long, std::size_t> Decode(std::string_view text, std::size_t at) noexcept {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = SequenceLength(lead);
  if (length == 1) return {lead < 0x80 ? static_cast<long>(lead) : -1, 1};
  // A sequence cut off by the end of the text gives up only its lead byte, so a final E2 82 counts
  // as two characters.
  if (at + length > text.size()) return {-1, 1};
  // Masks off the length bits: C3 A9 leaves 3 from the lead, then 3 << 6 | 0x29 gives 0xE9.
  long codepoint = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {-1, 1};
    codepoint = (codepoint << 6) | (next & 0x3F);
  }
  return {codepoint, length};
}

void AppendUtf8(std::string& out, long codepoint) {
  if (codepoint < 0x80) {
    out += static_cast<char>(codepoint);
  } else {  // Latin-1 only reaches here
    out += static_cast<char>(0xC0 | (codepoint >> 6));
    out += static_cast<char>(0x80 | (codepoint & 0x3F));
  }
}

}  // namespace

std::string PlainLabelText(std::string_view text, std::size_t maxCharacters) {
  std::string out;
  std::size_t kept = 0;
  for (std::size_t at = 0; at < text.size() && kept < maxCharacters; ++kept) {
    const auto [codepoint, length] = Decode(text, at);
    at += length;
    // Tested after decoding, so the overlong form C0 BC, which decodes to 0x3C, is replaced too.
    if (codepoint == '<')
      AppendUtf8(out, 0xAB);
    else if ((codepoint >= 0x20 && codepoint < 0x7F) || (codepoint >= 0xA0 && codepoint <= 0xFF))
      AppendUtf8(out, codepoint);
    else
      out += '?';
  }
  return out;
}

std::size_t CharacterCount(std::string_view text) noexcept {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += Decode(text, at).second;
  return count;
}

std::string_view FirstCharacters(std::string_view text, std::size_t count) noexcept {
  std::size_t at = 0;
  for (std::size_t taken = 0; at < text.size() && taken < count; ++taken) at += Decode(text, at).second;
  // A view into the caller's text, which must outlive it.
  return text.substr(0, at);
}

}  // namespace game
