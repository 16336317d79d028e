#pragma once
// The three UI typefaces (DejaVu Sans, Sans Bold, Sans Mono) read from their font files:
// metrics for laying out text and signed-distance pictures of glyphs for the atlas. One
// instance serves a renderer (and any layout code that measures text); it is read-only
// after construction. A face whose file is missing is logged with the package that
// provides it and then has no glyphs: its text measures and draws as nothing.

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

  explicit UiFonts(const std::filesystem::path& folder = kDefaultFolder);
  ~UiFonts();
  UiFonts(const UiFonts&) = delete;
  UiFonts& operator=(const UiFonts&) = delete;

  [[nodiscard]] bool HasFace(FontFace face) const noexcept;
  // A hash of the three font files' bytes (and which are missing): what anything baked
  // from the glyphs must be checked against before it is reused.
  [[nodiscard]] std::uint64_t ContentHash() const noexcept;
  [[nodiscard]] bool HasGlyph(FontFace face, char32_t codepoint) const noexcept;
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
