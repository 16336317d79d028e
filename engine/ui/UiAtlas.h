#pragma once
// One 8-bit picture that holds everything the UI draws from a texture: the glyphs of the
// three faces and the pictures of the picture table, each as a signed-distance cell, so
// text and icons stay sharp at any canvas scale and all of them batch into one draw
// call. Built once on the CPU (no GL) by the UI renderer, which uploads it. Building it
// is the slowest part of a launch, so it can be kept in a cache file that is reused only
// while the fonts, the picture table and the baking parameters are the same; a damaged
// or stale cache is built afresh and written over.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ui/Label.h"

namespace engine {

class UiFonts;
struct PictureTable;

class UiAtlas {
 public:
  // Glyphs are baked at this many pixels per em, with this many pixels of distance
  // around them; pictures are square cells of kPictureSize with kPicturePadding.
  static constexpr float kGlyphPixelsPerEm = 48;
  static constexpr int kGlyphPadding = 6;
  static constexpr int kPictureSize = 128;
  static constexpr int kPicturePadding = 16;

  struct Entry {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // v0 is the top row
    // Glyphs: the cell's left and top edges from the pen on the baseline, and its size,
    // in ems (y up). Pictures: unused.
    float left = 0, top = 0, width = 0, height = 0;
  };

  // An empty cacheFile builds without a cache. A cache that cannot be written is logged
  // and otherwise ignored.
  UiAtlas(const UiFonts& fonts, const PictureTable& pictures, const std::filesystem::path& cacheFile = {});

  // Removes the temporaries that earlier versions left beside cacheFile when killed while
  // writing it ("atlas.cache.tmp" and digits). Returns how many were removed.
  static int RemoveCacheLeftovers(const std::filesystem::path& cacheFile);

  // Null for a character the atlas lacks (it then draws as nothing).
  [[nodiscard]] const Entry* Glyph(FontFace face, char32_t codepoint) const noexcept;
  // Null for a name the picture table lacks.
  [[nodiscard]] const Entry* Picture(std::string_view name) const noexcept;

  [[nodiscard]] int Width() const noexcept { return width; }
  [[nodiscard]] int Height() const noexcept { return height; }
  // Width * Height bytes, top row first.
  [[nodiscard]] const std::vector<std::uint8_t>& Pixels() const noexcept { return pixels; }
  // Whether this atlas was read from the cache file rather than built.
  [[nodiscard]] bool FromCache() const noexcept { return fromCache; }

 private:
  struct Face {
    int ascii[128];                                // index into entries, -1 if absent
    std::vector<std::pair<char32_t, int>> others;  // sorted by codepoint
  };

  void Build(const UiFonts& fonts, const PictureTable& pictures);
  [[nodiscard]] std::vector<std::uint8_t> Serialize() const;
  bool Deserialize(const std::vector<std::uint8_t>& bytes);

  std::vector<Entry> entries;
  Face faces[3];
  std::vector<std::pair<std::string, int>> pictureEntries;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  bool fromCache = false;
};

}  // namespace engine
