/*
 * Loads three font files once, at construction, and answers every later question about them
 * through stb_truetype. Metrics are converted from font units to ems, so callers only multiply by
 * a font size. A file that fails to load leaves its slot in faces null, and each query checks for
 * that and answers with zero, false or an empty picture. IsBaked and Shown decide which character
 * stands in for one that cannot be drawn, and ContentHash sums up the loaded bytes for cache
 * checks.
 */
#include "engine/ui/UiFonts.h"

#include <spdlog/spdlog.h>

#include <fstream>
#include <iterator>

#include "engine/ui/UiContentHash.h"

// Kept private to this file, so no other library's copy of the same code can clash.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine {

// info keeps a pointer into bytes, so bytes must not be changed or released while the face is in
// use.
struct UiFonts::Face {
  std::vector<unsigned char> bytes;  // stb_truetype reads straight from these
  stbtt_fontinfo info{};
  float emScale = 0;  // font units to ems
  float ascent = 0, descent = 0;
  float asciiAdvance[128] = {};  // most text is ASCII: no table lookups for it
};

namespace {

// The position here is the integer value of FontFace, which indexes faces directly; reordering the
// names would swap the typefaces.
constexpr const char* kFiles[3] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"};

}  // namespace

UiFonts::UiFonts(const std::filesystem::path& folder) {
  for (int i = 0; i < 3; ++i) {
    const auto path = folder / kFiles[i];
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
      spdlog::error(
          "UI font '{}' is missing: install the Debian package fonts-dejavu-core; its text is not drawn",
          path.string());
      // Only this face is given up; the loop goes on to the others.
      continue;
    }
    auto face = std::make_unique<Face>();
    face->bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    // The empty check must come first, because stb_truetype reads the header without knowing the
    // buffer's length.
    if (face->bytes.empty() || !stbtt_InitFont(&face->info, face->bytes.data(),
                                               stbtt_GetFontOffsetForIndex(face->bytes.data(), 0))) {
      spdlog::error("UI font '{}' cannot be read: reinstall the Debian package fonts-dejavu-core",
                    path.string());
      continue;
    }
    // One over the font's units per em: with 2048 units, an advance of 1024 becomes 0.5 em.
    face->emScale = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
    face->ascent = static_cast<float>(ascent) * face->emScale;
    // Font files store the descent as a negative number, so it is negated: -512 of 2048 units
    // gives 0.25.
    face->descent = static_cast<float>(-descent) * face->emScale;
    for (int c = 0; c < 128; ++c) {
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&face->info, c, &advance, &bearing);
      face->asciiAdvance[c] = static_cast<float>(advance) * face->emScale;
    }
    // Stored only once everything has been filled in, so a face that is not null is complete.
    faces[i] = std::move(face);
  }
}

// Defined here because Face is an incomplete type in the header, and unique_ptr needs the full
// type to delete it.
UiFonts::~UiFonts() = default;

bool UiFonts::HasFace(FontFace face) const noexcept { return faces[static_cast<int>(face)] != nullptr; }

std::uint64_t UiFonts::ContentHash() const noexcept {
  UiContentHash hash;
  for (const auto& face : faces) {
    // The size first (all ones for a missing face), so the three files cannot run together.
    hash.Value(face ? std::uint64_t{face->bytes.size()} : ~std::uint64_t{0});
    if (face) hash.Bytes(face->bytes.data(), face->bytes.size());
  }
  return hash.value;
}

bool UiFonts::IsBaked(char32_t codepoint) noexcept {
  // Space, DEL and the no-break space U+00A0 fall outside both ranges.
  if ((codepoint >= 33 && codepoint < 127) || (codepoint >= 0xA1 && codepoint <= 0xFF)) return true;
  for (const char32_t extra : kExtraCodepoints)
    if (extra == codepoint) return true;
  return false;
}

// Both tests must pass: a character the face has but the UI does not bake is still replaced.
// Control characters such as tab and newline are not baked either, so they come back as the mark
// too. For a missing face the answer is '?', which then measures 0.
char32_t UiFonts::Shown(FontFace face, char32_t codepoint) const noexcept {
  if (codepoint == U' ' || (IsBaked(codepoint) && HasGlyph(face, codepoint))) return codepoint;
  return HasGlyph(face, kReplacementCharacter) ? kReplacementCharacter : U'?';
}

bool UiFonts::HasGlyph(FontFace face, char32_t codepoint) const noexcept {
  const Face* f = faces[static_cast<int>(face)].get();
  // Glyph index 0 is the font's own missing-glyph shape, so it counts as not having the character.
  return f && stbtt_FindGlyphIndex(&f->info, static_cast<int>(codepoint)) != 0;
}

// A character the font lacks gets the advance of the missing-glyph shape, not 0; passing the
// result of Shown avoids that where the face has the replacement.
float UiFonts::Advance(FontFace face, char32_t codepoint) const noexcept {
  const Face* f = faces[static_cast<int>(face)].get();
  if (!f) return 0;
  if (codepoint < 128) return f->asciiAdvance[codepoint];
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&f->info, static_cast<int>(codepoint), &advance, &bearing);
  return static_cast<float>(advance) * f->emScale;
}

// Added to the left character's advance; a negative value draws the pair together, and 0 means the
// font has no adjustment for it.
float UiFonts::Kerning(FontFace face, char32_t left, char32_t right) const noexcept {
  const Face* f = faces[static_cast<int>(face)].get();
  if (!f) return 0;
  return static_cast<float>(
             stbtt_GetCodepointKernAdvance(&f->info, static_cast<int>(left), static_cast<int>(right))) *
         f->emScale;
}

float UiFonts::Ascent(FontFace face) const noexcept {
  const Face* f = faces[static_cast<int>(face)].get();
  return f ? f->ascent : 0;
}

float UiFonts::Descent(FontFace face) const noexcept {
  const Face* f = faces[static_cast<int>(face)].get();
  return f ? f->descent : 0;
}

// On false, box is left untouched. That happens for a missing face and for a character without an
// outline, such as a space.
bool UiFonts::GlyphBox(FontFace face, char32_t codepoint, float box[4]) const noexcept {
  const Face* f = faces[static_cast<int>(face)].get();
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!f || !stbtt_GetCodepointBox(&f->info, static_cast<int>(codepoint), &x0, &y0, &x1, &y1)) return false;
  box[0] = static_cast<float>(x0) * f->emScale;
  box[1] = static_cast<float>(y0) * f->emScale;
  box[2] = static_cast<float>(x1) * f->emScale;
  box[3] = static_cast<float>(y1) * f->emScale;
  return true;
}

GlyphSdf UiFonts::MakeGlyphSdf(FontFace face, char32_t codepoint, float pixelsPerEm, int padding) const {
  GlyphSdf out;
  const Face* f = faces[static_cast<int>(face)].get();
  if (!f) return out;
  const float scale = stbtt_ScaleForMappingEmToPixels(&f->info, pixelsPerEm);
  // The edge value is 128 and each pixel outwards takes off 128 / padding, so the field reaches 0
  // just at the cell's margin: with padding 6, 3 pixels out reads 64 and 6 pixels out reads 0.
  // Padding must be above zero because it is the divisor.
  unsigned char* pixels = stbtt_GetCodepointSDF(&f->info, scale, static_cast<int>(codepoint), padding, 128,
                                                128.0f / static_cast<float>(padding), &out.width, &out.height,
                                                &out.offsetX, &out.offsetY);
  if (!pixels) return GlyphSdf{};
  out.pixels.assign(pixels, pixels + static_cast<std::size_t>(out.width) * out.height);
  // The buffer belongs to stb_truetype's allocator, so it goes back through its own free function
  // once the pixels are copied.
  stbtt_FreeSDF(pixels, nullptr);
  return out;
}

}  // namespace engine
