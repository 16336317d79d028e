#pragma once
// The picture table (data/ui/pictures.toml): the named icons an Image may show, each a
// glyph of a UI font or a few simple shapes on a 100 x 100 grid. Every picture becomes
// a signed-distance cell of the UI atlas, drawn in the image's colour, so icons stay
// sharp at any size. Loaded once by whoever builds the atlas.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Math.h"
#include "engine/ui/Label.h"

namespace engine {

class UiFonts;

struct PictureShape {
  enum class Kind : std::uint8_t { Circle, Ring, Rect, Polygon, Line, Arc };
  Kind kind = Kind::Circle;
  bool cut = false;             // erases what the shapes before it drew
  Vec2 center, min, max;        // circle/ring/arc centre; rect corners
  float radius = 0, width = 0;  // circle/ring/arc radius, rect corner radius; ring/line/arc stroke
  float from = 0, to = 360;     // arc ends, degrees clockwise from the top
  std::vector<Vec2> points;     // polygon corners, or the line's two ends
};

struct PictureDef {
  std::string name;
  // A glyph picture: its codepoint in this face; 0 for a shape picture.
  char32_t glyph = 0;
  FontFace face = FontFace::Sans;
  std::vector<PictureShape> shapes;
};

struct PictureTable {
  std::vector<PictureDef> pictures;
  std::string error;  // "data/ui/pictures.toml: pause.shapes[1].kind: ..."; empty when it loaded
};

[[nodiscard]] PictureTable LoadPictures(const std::filesystem::path& file);
[[nodiscard]] PictureTable ParsePictures(std::string_view text, std::string_view sourceName);

// Signed distance from a point to the picture's shapes, in grid units, negative inside.
[[nodiscard]] float PictureDistance(const PictureDef& picture, Vec2 point) noexcept;

// Draws the picture as a size x size signed-distance cell (rows top first; 128 on the
// outline, falling by 128/padding a pixel), the 100-unit grid spanning the cell inside
// `padding` pixels. Glyph pictures are scaled to fit the same square.
void RasterizePicture(const PictureDef& picture, const UiFonts& fonts, int size, int padding,
                      std::vector<std::uint8_t>& out);

}  // namespace engine
