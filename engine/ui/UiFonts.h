#pragma once
// The three UI typefaces (DejaVu Sans, Sans Bold, Sans Mono) read from their font files:
// metrics for laying out text and signed-distance pictures of glyphs for the atlas. One
// instance serves a renderer (and any layout code that measures text); it is read-only
// after construction. A face whose file is missing is logged with the package that
// provides it and then has no glyphs: its text measures and draws as nothing. A character
// a face has no baked glyph for shows as the replacement mark (Shown).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/ui/Label.h"

namespace engine {

// A glyph's signed-distance picture: 8-bit, rows top first, 128 on the outline, higher
// inside, falling by 128/padding per pixel. The offsets place its top-left corner from
// the pen position on the baseline, in pixels, y down.
struct GlyphSdf {
  int width = 0, height = 0;
  int offsetX = 0, offsetY = 0;
  std::vector<std::uint8_t> pixels;
};

class UiFonts {
 public:
  static constexpr const char* kDefaultFolder = "/usr/share/fonts/truetype/dejavu";
  // The characters the UI bakes beyond ASCII and Latin-1: the punctuation and symbols
  // game text uses, and the replacement mark.
  static constexpr char32_t kExtraCodepoints[] = {
      0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2191,
      0x2192, 0x2193, 0x25B6, 0x2605, 0x2606, 0x266A, 0x2713, 0x2715, 0x2665, 0x00D7, 0xFFFD};
  // What stands for a character the UI cannot draw (one from outside, a remote text).
  static constexpr char32_t kReplacementCharacter = 0xFFFD;

  // Whether the UI bakes this character (printable ASCII, Latin-1 from U+00A1, the extras).
  [[nodiscard]] static bool IsBaked(char32_t codepoint) noexcept;

  explicit UiFonts(const std::filesystem::path& folder = kDefaultFolder);
  ~UiFonts();
  UiFonts(const UiFonts&) = delete;
  UiFonts& operator=(const UiFonts&) = delete;

  [[nodiscard]] bool HasFace(FontFace face) const noexcept;
  // A hash of the three font files' bytes (and which are missing): what anything baked
  // from the glyphs must be checked against before it is reused.
  [[nodiscard]] std::uint64_t ContentHash() const noexcept;
  [[nodiscard]] bool HasGlyph(FontFace face, char32_t codepoint) const noexcept;
  // The character a label shows for codepoint: itself (or a space) when it is baked and
  // the face has it, else the replacement mark, or '?' where the face lacks even that,
  // so that no character of a text vanishes without a trace.
  [[nodiscard]] char32_t Shown(FontFace face, char32_t codepoint) const noexcept;
  // Metrics in ems (multiply by the font size): the pen's advance, the pair's kerning,
  // the face's ascent above and descent below the baseline (both positive).
  [[nodiscard]] float Advance(FontFace face, char32_t codepoint) const noexcept;
  [[nodiscard]] float Kerning(FontFace face, char32_t left, char32_t right) const noexcept;
  [[nodiscard]] float Ascent(FontFace face) const noexcept;
  [[nodiscard]] float Descent(FontFace face) const noexcept;
  // The glyph's outline box in ems, y up from the baseline: min x, min y, max x, max y.
  [[nodiscard]] bool GlyphBox(FontFace face, char32_t codepoint, float box[4]) const noexcept;
  // Empty (width 0) for a missing face, a missing glyph or a blank one (a space).
  [[nodiscard]] GlyphSdf MakeGlyphSdf(FontFace face, char32_t codepoint, float pixelsPerEm,
                                      int padding) const;

 private:
  struct Face;
  std::unique_ptr<Face> faces[3];
};

}  // namespace engine
