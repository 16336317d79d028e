/*
 * Trims a name, decodes it to code points and tests those in turn; the first failed test sets
 * reason and ends the check, while success leaves reason as it was.
 */
#include "server/DisplayName.h"

#include <algorithm>
#include <vector>

namespace server {

std::optional<std::string> CleanDisplayName(std::string_view name, std::string& reason) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::vector<char32_t> points;
  if (!DecodeUtf8(name, points)) {
    reason = "display_name is not valid UTF-8";
    return std::nullopt;
  }
  // Code points are counted, not bytes: 32 letters of two bytes each make 64 bytes and still pass.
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
    if (IsHiddenFormatCharacter(cp)) {
      reason = "display_name must not contain invisible or direction-changing characters";
      return std::nullopt;
    }
  }
  if (std::none_of(points.begin(), points.end(), IsVisibleCharacter)) {
    reason = "display_name needs at least one visible letter, digit or symbol";
    return std::nullopt;
  }
  // The original bytes of the trimmed view, copied because name only points into the caller's
  // storage.
  return std::string(name);
}

}  // namespace server
