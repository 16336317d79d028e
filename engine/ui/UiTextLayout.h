#pragma once
// Lays a Label's text out in its rectangle: "<b>"/"</b>" switch to bold, "\n" breaks the
// line, long lines wrap at spaces when the label wraps, a line still too wide is cut
// with "…" when the label says so, then alignment. Glyph positions
// come out in canvas units relative to the rectangle's bottom-left corner. The renderer
// keeps one and reuses its buffers, so a steady frame does not allocate; layout code
// measures text with MeasureText.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/runtime/Math.h"
#include "engine/ui/Label.h"

namespace engine {

class UiFonts;

struct PlacedGlyph {
  FontFace face = FontFace::Sans;
  char32_t codepoint = 0;
  Vec2 pen;  // the pen on the baseline, canvas units from the rectangle's bottom-left
};

class UiTextLayout {
 public:
  static constexpr float kLineHeight = 1.2f;  // of the font size

  // Fills `out` (cleared first) with the visible glyphs of the label in a box of this
  // size; returns the size of the text block (widest line, lines times line height).
  Vec2 Layout(const UiFonts& fonts, const Label& label, Vec2 box, std::vector<PlacedGlyph>& out);

 private:
  struct Line {
    std::size_t begin = 0, end = 0;  // byte range in the text, tags included
    bool boldAtStart = false;
    float width = 0;
    bool cut = false;  // ends in an ellipsis (in bold when cutBold), counted in width
    bool cutBold = false;
  };
  void BreakLines(const UiFonts& fonts, const Label& label, float maxWidth);
  // Shortens the line to the longest start that fits maxWidth with "…" after it
  // (blanks before the ellipsis dropped).
  static void CutToFit(const UiFonts& fonts, const Label& label, Line& line, float maxWidth);

  std::vector<Line> lines;
};

// The size the label's text takes: unwrapped, or wrapped at wrapWidth when the label
// wraps and wrapWidth > 0.
[[nodiscard]] Vec2 MeasureText(const UiFonts& fonts, const Label& label, float wrapWidth = 0);

// The ellipsis a cut line ends in.
inline constexpr char32_t kEllipsis = 0x2026;

// Reads one UTF-8 sequence at `i` and moves past it; a broken byte reads as U+FFFD.
[[nodiscard]] char32_t NextCodepoint(std::string_view text, std::size_t& i) noexcept;

}  // namespace engine
