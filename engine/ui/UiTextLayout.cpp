#include "engine/ui/UiTextLayout.h"

#include <algorithm>
#include <limits>

#include "engine/ui/UiFonts.h"

namespace engine {

namespace {

// Bold changes only Sans: text in another base face keeps that face inside bold tags, though the
// tags are still consumed.
FontFace FaceOf(FontFace base, bool bold) noexcept {
  return bold && base == FontFace::Sans ? FontFace::SansBold : base;
}

// Whether a bold tag starts at i; moves past it and sets `bold` if so.
bool ReadTag(std::string_view text, std::size_t& i, bool& bold) noexcept {
  // compare stops at the end of the text, so a tag cut short there is simply unequal; i itself
  // must not lie past the end.
  if (text.compare(i, 3, "<b>") == 0) {
    bold = true;
    i += 3;
    return true;
  }
  if (text.compare(i, 4, "</b>") == 0) {
    bold = false;
    i += 4;
    return true;
  }
  return false;
}

// One glyph of a walk along a line: its face and codepoint, the pen before it (kerning
// applied) and after it, and the byte just past it.
struct WalkedGlyph {
  FontFace face;
  char32_t cp;
  bool bold;
  float at;
  float next;
  std::size_t end;
};

// Walks the glyphs of text[begin, end) from the pen position x, bold tags read and
// kerning applied, handing each to glyph() until it returns false; the pen's position
// after the last glyph handed on.
template <class Glyph>
float WalkLine(const UiFonts& fonts, const Label& label, std::size_t begin, std::size_t end, bool bold,
               float x, Glyph&& glyph) {
  const std::string_view text = label.text;
  const float size = label.fontSize;
  char32_t previous = 0;
  std::size_t i = begin;
  while (i < end) {
    if (text[i] == '<' && ReadTag(text, i, bold)) continue;
    const FontFace face = FaceOf(label.font, bold);
    const char32_t cp = fonts.Shown(face, NextCodepoint(text, i));
    if (previous) x += fonts.Kerning(face, previous, cp) * size;
    const float at = x;
    x += fonts.Advance(face, cp) * size;
    previous = cp;
    if (!glyph(WalkedGlyph{face, cp, bold, at, x, i})) break;
  }
  return x;
}

}  // namespace

// Needs i below text.size(), since the lead byte is read unchecked. Each path moves i forward,
// which is what ends the callers' loops. For example E2 82 AC starts with cp 2, becomes 0x82 and
// then 0x20AC, and i moves by 3.
char32_t NextCodepoint(std::string_view text, std::size_t& i) noexcept {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + extra >= text.size()) {  // cut short
    i = text.size();
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Stops on the offending byte instead of after it, so that byte is read next as a lead of
      // its own.
      i += k;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += extra + 1;
  return cp;
}

void UiTextLayout::BreakLines(const UiFonts& fonts, const Label& label, float maxWidth) {
  lines.clear();
  const std::string_view text = label.text;
  const float size = label.fontSize;
  bool bold = false;
  Line line;
  // The last place the line may break (a space), and the line's width up to it.
  std::size_t breakAt = std::string_view::npos;
  bool boldAtBreak = false;
  float widthAtBreak = 0;
  char32_t previous = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // A '<' that starts no known tag falls through and is laid out as an ordinary character.
    if (text[i] == '<' && ReadTag(text, i, bold)) continue;
    if (text[i] == '\n') {
      lines.push_back(line);
      ++i;
      line = Line{i, i, bold, 0};
      breakAt = std::string_view::npos;
      previous = 0;
      continue;
    }
    const std::size_t at = i;
    const FontFace face = FaceOf(label.font, bold);
    const char32_t cp = fonts.Shown(face, NextCodepoint(text, i));
    const float advance =
        (fonts.Advance(face, cp) + (previous ? fonts.Kerning(face, previous, cp) : 0)) * size;
    // A space never triggers a wrap itself; it only records the break, with the width before it.
    if (cp == U' ') {
      breakAt = at;
      boldAtBreak = bold;
      widthAtBreak = line.width;
    } else if (line.width + advance > maxWidth && breakAt != std::string_view::npos) {
      // Wrap at the last space: it is dropped, the rest of the word starts the next line.
      Line wrapped = line;
      // With maxWidth 50 and 10 units a glyph, "abc def" reaches 60 at the 'e': the first line
      // ends at byte 3 with width 30, and reading resumes at byte 4, measuring "def" afresh. A
      // word with no space before it on its line runs past maxWidth.
      wrapped.end = breakAt;
      wrapped.width = widthAtBreak;
      lines.push_back(wrapped);
      const std::size_t next = breakAt + 1;
      line = Line{next, next, boldAtBreak, 0};
      breakAt = std::string_view::npos;
      previous = 0;
      i = next;
      bold = boldAtBreak;
      continue;
    }
    line.width += advance;
    line.end = i;
    previous = cp;
  }
  line.end = text.size();
  // The last line is pushed even when empty, so a text ending in a newline counts one more line.
  lines.push_back(line);
}

void UiTextLayout::CutToFit(const UiFonts& fonts, const Label& label, Line& line, float maxWidth) {
  const float size = label.fontSize;
  const auto ellipsisWidth = [&](bool bold) {
    const FontFace face = FaceOf(label.font, bold);
    return fonts.Advance(face, fonts.Shown(face, kEllipsis)) * size;
  };
  // The best cut so far: nothing of the line kept.
  std::size_t cutEnd = line.begin;
  float cutWidth = 0;
  bool cutBold = line.boldAtStart;
  WalkLine(fonts, label, line.begin, line.end, line.boldAtStart, 0, [&](const WalkedGlyph& g) {
    if (g.next + ellipsisWidth(g.bold) > maxWidth) return false;
    if (g.cp == U' ') return true;
    cutEnd = g.end;
    cutWidth = g.next;
    cutBold = g.bold;
    return true;
  });
  line.end = cutEnd;
  line.width = cutWidth + ellipsisWidth(cutBold);
  line.cut = true;
  line.cutBold = cutBold;
}

Vec2 UiTextLayout::Layout(const UiFonts& fonts, const Label& label, Vec2 box, std::vector<PlacedGlyph>& out) {
  out.clear();
  if (label.text.empty() || label.fontSize <= 0 || !fonts.HasFace(label.font)) return {};
  const float maxWidth = label.wrap && box.x > 0 ? box.x : std::numeric_limits<float>::infinity();
  BreakLines(fonts, label, maxWidth);
  if (label.ellipsis && box.x > 0)
    for (Line& line : lines)
      if (line.width > box.x) CutToFit(fonts, label, line, box.x);

  const float size = label.fontSize;
  const float lineHeight = kLineHeight * size;
  const float ascent = fonts.Ascent(label.font) * size;
  const float descent = fonts.Descent(label.font) * size;
  // The font's own ascent and descent sit centred in each line's height.
  const float baselineFromLineTop = (lineHeight - (ascent + descent)) * 0.5f + ascent;
  const float blockHeight = lineHeight * static_cast<float>(lines.size());
  float top = box.y;
  if (label.verticalAlign == TextVerticalAlign::Middle) top = (box.y + blockHeight) * 0.5f;
  if (label.verticalAlign == TextVerticalAlign::Bottom) top = blockHeight;

  float widest = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const Line& line = lines[n];
    widest = std::max(widest, line.width);
    float x = 0;
    if (label.align == TextAlign::Center) x = (box.x - line.width) * 0.5f;
    if (label.align == TextAlign::Right) x = box.x - line.width;
    const float baseline = top - lineHeight * static_cast<float>(n) - baselineFromLineTop;
    x = WalkLine(fonts, label, line.begin, line.end, line.boldAtStart, x, [&](const WalkedGlyph& g) {
      if (g.cp != U' ') out.push_back({g.face, g.cp, {g.at, baseline}});
      return true;
    });
    if (line.cut) {
      const FontFace face = FaceOf(label.font, line.cutBold);
      out.push_back({face, fonts.Shown(face, kEllipsis), {x, baseline}});
    }
  }
  return {widest, blockHeight};
}

Vec2 MeasureText(const UiFonts& fonts, const Label& label, float wrapWidth) {
  UiTextLayout layout;
  std::vector<PlacedGlyph> glyphs;
  // The zero box height shifts only the pens, which are dropped here; the returned size does not
  // depend on it.
  return layout.Layout(fonts, label, {wrapWidth, 0}, glyphs);
}

}  // namespace engine
