#include "server/TextRules.h"

#include <algorithm>
#include <iterator>

namespace server {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

bool InRanges(char32_t cp, const Range* begin, const Range* end) {
  return std::any_of(begin, end, [cp](const Range& r) { return cp >= r.first && cp <= r.last; });
}

// Spaces of every width: visible only as a gap.
constexpr Range kSpaces[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

// Marks drawn on the character before them: alone they show nothing (or a dotted circle).
constexpr Range kCombiningMarks[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x07EB, 0x07F3}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0x302A, 0x302F},
    {0x3099, 0x309A}, {0xFE20, 0xFE2F},
};

// Shown as nothing but still change the text: these are refused in names outright.
constexpr Range kHiddenFormat[] = {
    {0x00AD, 0x00AD},    // soft hyphen
    {0x034F, 0x034F},    // combining grapheme joiner
    {0x061C, 0x061C},    // Arabic letter mark
    {0x115F, 0x1160},    // Hangul fillers
    {0x17B4, 0x17B5},    // Khmer inherent vowels
    {0x180B, 0x180F},    // Mongolian free variation selectors and vowel separator
    {0x200B, 0x200F},    // zero-width space, joiners, left-to-right and right-to-left marks
    {0x202A, 0x202E},    // bidirectional embeddings and overrides
    {0x2060, 0x206F},    // word joiner, invisible operators, bidirectional isolates
    {0x2800, 0x2800},    // braille blank
    {0x3164, 0x3164},    // Hangul filler
    {0xFEFF, 0xFEFF},    // byte order mark, zero-width no-break space
    {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
    {0xFFF9, 0xFFFB},    // interlinear annotation controls
    {0x1D173, 0x1D17A},  // musical formatting controls
    {0xE0001, 0xE0001},  // language tag
};

// Invisible but harmless after a visible character (an emoji's presentation, a tag
// sequence of a flag): allowed, but they never make a name visible on their own.
constexpr Range kSelectors[] = {
    {0xFE00, 0xFE0F},
    {0xE0020, 0xE007F},
    {0xE0100, 0xE01EF},
};

// Walks well-formed UTF-8, handing each code point to take; false at the first
// malformed sequence.
template <class Take>
bool WalkUtf8(std::string_view text, Take take) {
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
    if (i + static_cast<std::size_t>(length) > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (length == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
      return false;
    }
    take(cp);
    i += static_cast<std::size_t>(length);
  }
  return true;
}

}  // namespace

bool DecodeUtf8(std::string_view text, std::vector<char32_t>& out) {
  return WalkUtf8(text, [&out](char32_t cp) { out.push_back(cp); });
}

// Checked without keeping the code points: every board entry's texts pass here.
bool IsValidUtf8(std::string_view text) {
  return WalkUtf8(text, [](char32_t) {});
}

bool HasForbiddenControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return true;
    // C1 controls are U+0080..U+009F, written 0xC2 0x80..0x9F in UTF-8.
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

bool IsHiddenFormatCharacter(char32_t cp) {
  return InRanges(cp, std::begin(kHiddenFormat), std::end(kHiddenFormat));
}

bool IsVisibleCharacter(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
  return !InRanges(cp, std::begin(kSpaces), std::end(kSpaces)) &&
         !InRanges(cp, std::begin(kCombiningMarks), std::end(kCombiningMarks)) &&
         !InRanges(cp, std::begin(kSelectors), std::end(kSelectors)) && !IsHiddenFormatCharacter(cp);
}

}  // namespace server
