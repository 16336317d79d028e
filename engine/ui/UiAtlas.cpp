#include "engine/ui/UiAtlas.h"

#include <algorithm>
#include <cstring>

#include "engine/ui/UiFonts.h"
#include "engine/ui/UiPictures.h"

namespace engine {

namespace {

constexpr int kAtlasWidth = 2048;

// Beyond ASCII: Latin-1 letters and the punctuation and symbols game text uses.
constexpr char32_t kExtraCodepoints[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                         0x2026, 0x20AC, 0x2190, 0x2191, 0x2192, 0x2193, 0x25B6,
                                         0x2605, 0x2606, 0x266A, 0x2713, 0x2715, 0x2665, 0x00D7};

struct Pending {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  int x = 0, y = 0;  // place in the atlas, once packed
};

}  // namespace

UiAtlas::UiAtlas(const UiFonts& fonts, const PictureTable& pictures) {
  std::vector<Pending> cells;
  std::vector<char32_t> codepoints;
  for (char32_t c = 33; c < 127; ++c) codepoints.push_back(c);
  for (char32_t c = 0xA1; c <= 0xFF; ++c) codepoints.push_back(c);
  codepoints.insert(codepoints.end(), std::begin(kExtraCodepoints), std::end(kExtraCodepoints));

  for (int f = 0; f < 3; ++f) {
    std::fill(std::begin(faces[f].ascii), std::end(faces[f].ascii), -1);
    const auto face = static_cast<FontFace>(f);
    for (const char32_t cp : codepoints) {
      if (!fonts.HasGlyph(face, cp)) continue;
      GlyphSdf sdf = fonts.MakeGlyphSdf(face, cp, kGlyphPixelsPerEm, kGlyphPadding);
      if (sdf.width == 0) continue;
      const int index = static_cast<int>(entries.size());
      Entry e;
      e.left = static_cast<float>(sdf.offsetX) / kGlyphPixelsPerEm;
      e.top = static_cast<float>(-sdf.offsetY) / kGlyphPixelsPerEm;
      e.width = static_cast<float>(sdf.width) / kGlyphPixelsPerEm;
      e.height = static_cast<float>(sdf.height) / kGlyphPixelsPerEm;
      entries.push_back(e);
      cells.push_back({sdf.width, sdf.height, std::move(sdf.pixels)});
      if (cp < 128) {
        faces[f].ascii[cp] = index;
      } else {
        faces[f].others.emplace_back(cp, index);
      }
    }
    std::sort(faces[f].others.begin(), faces[f].others.end());
  }
  for (const PictureDef& picture : pictures.pictures) {
    Pending cell{kPictureSize, kPictureSize, {}};
    RasterizePicture(picture, fonts, kPictureSize, kPicturePadding, cell.pixels);
    pictureEntries.emplace_back(picture.name, static_cast<int>(entries.size()));
    entries.push_back({});
    cells.push_back(std::move(cell));
  }

  // Shelves, tallest cells first so the rows waste little; a pixel of space between
  // cells keeps linear filtering from bleeding one into the next.
  std::vector<std::size_t> order(cells.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return cells[a].height > cells[b].height; });
  int x = 1, y = 1, rowHeight = 0;
  for (const std::size_t i : order) {
    Pending& c = cells[i];
    if (x + c.width + 1 > kAtlasWidth) {
      x = 1;
      y += rowHeight + 1;
      rowHeight = 0;
    }
    c.x = x;
    c.y = y;
    x += c.width + 1;
    rowHeight = std::max(rowHeight, c.height);
  }
  width = kAtlasWidth;
  height = 4;
  while (height < y + rowHeight + 1) height *= 2;
  pixels.assign(static_cast<std::size_t>(width) * height, 0);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Pending& c = cells[i];
    for (int row = 0; row < c.height; ++row) {
      std::memcpy(&pixels[static_cast<std::size_t>(c.y + row) * width + c.x],
                  &c.pixels[static_cast<std::size_t>(row) * c.width], static_cast<std::size_t>(c.width));
    }
    Entry& e = entries[i];
    e.u0 = static_cast<float>(c.x) / static_cast<float>(width);
    e.v0 = static_cast<float>(c.y) / static_cast<float>(height);
    e.u1 = static_cast<float>(c.x + c.width) / static_cast<float>(width);
    e.v1 = static_cast<float>(c.y + c.height) / static_cast<float>(height);
  }
}

const UiAtlas::Entry* UiAtlas::Glyph(FontFace face, char32_t codepoint) const noexcept {
  const Face& f = faces[static_cast<int>(face)];
  if (codepoint < 128) {
    const int index = f.ascii[codepoint];
    return index < 0 ? nullptr : &entries[static_cast<std::size_t>(index)];
  }
  const auto it = std::lower_bound(f.others.begin(), f.others.end(), std::pair<char32_t, int>{codepoint, -1});
  return it != f.others.end() && it->first == codepoint ? &entries[static_cast<std::size_t>(it->second)]
                                                        : nullptr;
}

const UiAtlas::Entry* UiAtlas::Picture(std::string_view name) const noexcept {
  for (const auto& [n, index] : pictureEntries)
    if (n == name) return &entries[static_cast<std::size_t>(index)];
  return nullptr;
}

}  // namespace engine
