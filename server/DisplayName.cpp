/*
 * Names are trimmed, decoded to code points by a strict UTF-8 decoder, then checked for length and
 * control characters; the first check that fails sets the reason.
 */
#include "server/DisplayName.h"

#include <cstdint>
#include <vector>

namespace server {
namespace {

// Decodes text into code points; false at the first malformed sequence.
bool Decode(std::string_view text, std::vector<char32_t>& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      length = 1;
      cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
    } else {
      return false;
    }
    // Checked before the continuation bytes are read: a three-byte lead with one byte left fails
    // here instead of reading past the end.
    if (i + static_cast<std::size_t>(length) > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 41 = 233, U+00E9.
      cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong two-byte forms never get here, because leads C0 and C1 are refused above.
    if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (length == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
      return false;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(length);
  }
  return true;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  std::vector<char32_t> points;
  return Decode(text, points);
}

std::optional<std::string> CleanDisplayName(std::string_view name, std::string& reason) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::vector<char32_t> points;
  if (!Decode(name, points)) {
    reason = "display_name is not valid UTF-8";
    return std::nullopt;
  }
  // Counts code points, not bytes: 32 four-byte characters pass at 128 bytes, while a combining
  // mark counts as one more.
  if (points.empty() || points.size() > 32) {
    reason = "display_name must be 1 to 32 characters after trimming";
    return std::nullopt;
  }
  for (char32_t cp : points) {
    // C0 and C1 controls and DEL; line and paragraph separators break a row as a newline would.
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) {
      reason = "display_name must not contain control characters";
      return std::nullopt;
    }
  }
  return std::string(name);
}

}  // namespace server
