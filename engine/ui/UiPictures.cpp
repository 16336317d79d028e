/*
 * Reads a TOML table of small pictures and draws them into square byte images that store distance
 * to the outline instead of coverage. A picture is either one glyph from a font or a list of
 * shapes on a grid 100 units wide and high, with y pointing up. ParsePictures checks the text and
 * yields either all pictures or an error with none. For shapes, RasterizePicture asks
 * PictureDistance about each pixel's centre, and that combines the signed distances of the single
 * shapes, negative inside; glyphs get their distances from UiFonts.
 */
#include "engine/ui/UiPictures.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/runtime/FileRead.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiTextLayout.h"

namespace engine {

namespace {

float Clamp01(float v) noexcept { return std::clamp(v, 0.0f, 1.0f); }
float Dot(Vec2 a, Vec2 b) noexcept { return a.x * b.x + a.y * b.y; }

// Projects p onto the line and clamps to the ends. For a = (0, 0), b = (10, 0) and p = (13, 4), t
// is 1.3 and becomes 1, so the result is the distance to b, 5. When both ends coincide, t is 0 and
// the distance is to that point.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) noexcept {
  const Vec2 ab = b - a, ap = p - a;
  const float len2 = Dot(ab, ab);
  const float t = len2 > 0 ? Clamp01(Dot(ap, ab) / len2) : 0;
  return (ap - ab * t).Length();
}

// The size comes from the nearest edge, the sign from counting the edges crossed by a ray going
// right from p: an odd count is inside. Starting j at the last point includes the closing edge, so
// the list need not repeat its first point.
float PolygonDistance(Vec2 p, const std::vector<Vec2>& points) noexcept {
  float best = 1e9f;
  bool inside = false;
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const Vec2 a = points[j], b = points[i];
    best = std::min(best, SegmentDistance(p, a, b));
    // An edge counts only if its ends lie on different sides of p's height. A horizontal edge
    // fails that test first, so the division never sees b.y - a.y as 0, and a corner exactly at
    // p's height is not counted twice.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside ? -best : best;
}

// Distance from p to the shape's outline in grid units, negative inside. Relies on Shape below
// having checked the number of points.
float ShapeDistance(const PictureShape& s, Vec2 p) noexcept {
  switch (s.kind) {
    case PictureShape::Kind::Circle:
      return (p - s.center).Length() - s.radius;
    case PictureShape::Kind::Ring:
      // The radius runs along the middle of the band. With radius 30 and width 10 the ring covers
      // 25 to 35, and a point 33 from the centre gives 3 - 5 = -2.
      return std::abs((p - s.center).Length() - s.radius) - s.width * 0.5f;
    case PictureShape::Kind::Rect: {
      const Vec2 half = (s.max - s.min) * 0.5f;
      const Vec2 c = s.min + half;
      // Limits the corner radius to half the shorter side, beyond which the corner circles would
      // not fit.
      const float r = std::min({s.radius, half.x, half.y});
      const float qx = std::abs(p.x - c.x) - half.x + r, qy = std::abs(p.y - c.y) - half.y + r;
      // The first term measures outside the rectangle shrunk by r, the second inside it, and
      // taking off r rounds the corners. For a 100 by 60 rectangle with radius 10, the middle of
      // the right side has qx = 10 and qy = -20, giving 10 + 0 - 10 = 0; the centre gives 0 - 20 -
      // 10 = -30.
      return Vec2{std::max(qx, 0.0f), std::max(qy, 0.0f)}.Length() + std::min(std::max(qx, qy), 0.0f) - r;
    }
    case PictureShape::Kind::Polygon:
      return s.points.size() >= 3 ? PolygonDistance(p, s.points) : 1e9f;
    case PictureShape::Kind::Line:
      return SegmentDistance(p, s.points[0], s.points[1]) - s.width * 0.5f;
    case PictureShape::Kind::Arc: {
      const Vec2 d = p - s.center;
      // The sweep runs clockwise and may pass 0: from 350 to 20 the difference is -330, which
      // becomes 30. Equal angles come out as a full circle, and so does any difference of 360 or
      // more.
      float span = std::fmod(s.to - s.from, 360.0f);
      if (span <= 0) span += 360.0f;
      if (s.to - s.from >= 360.0f) span = 360.0f;
      // atan2 takes x first, so 0 degrees is straight up and angles grow clockwise. In the arc
      // from 350 to 20, a point straight above the centre gives -350, then 10, which is within the
      // span of 30.
      float t = std::fmod(std::atan2(d.x, d.y) * kRadToDeg - s.from, 360.0f);
      if (t < 0) t += 360.0f;
      if (t <= span) return std::abs(d.Length() - s.radius) - s.width * 0.5f;
      const auto end = [&](float deg) {
        return s.center + Vec2{std::sin(deg * kDegToRad), std::cos(deg * kDegToRad)} * s.radius;
      };
      // Beyond the sweep the nearer end point counts, which gives the arc round ends. Line shapes
      // end the same way through SegmentDistance.
      return std::min((p - end(s.from)).Length(), (p - end(s.from + span)).Length()) - s.width * 0.5f;
    }
  }
  return 1e9f;
}

// Reads the table; the first mistake wins and names its key.
class PictureReader {
 public:
  PictureReader(std::string_view source, PictureTable& out) : source(source), out(out) {}

  void Fail(const std::string& key, std::string_view what) {
    if (out.error.empty()) out.error = std::string(source) + ": " + key + ": " + std::string(what);
  }
  // Returns whether reading may go on. An optional key that is absent counts as success and leaves
  // value at its default.
  bool Number(const std::string& key, const toml::table& t, const char* name, float& value, bool required) {
    const toml::node* n = t.get(name);
    if (!n) {
      if (required) Fail(key + "." + name, "missing");
      return !required;
    }
    if (!n->is_number()) {
      Fail(key + "." + name, "expected a number");
      return false;
    }
    value = static_cast<float>(n->value<double>().value_or(0));
    return true;
  }
  // Takes a null node as well, so a missing key and a malformed one get the same message.
  bool Point(const std::string& key, const toml::node* n, Vec2& value) {
    const auto* a = n ? n->as_array() : nullptr;
    if (!a || a->size() != 2 || !(*a)[0].is_number() || !(*a)[1].is_number()) {
      Fail(key, "expected 2 numbers");
      return false;
    }
    value = {static_cast<float>((*a)[0].value<double>().value_or(0)),
             static_cast<float>((*a)[1].value<double>().value_or(0))};
    return true;
  }

  // Adds the shape to def only when all of its values were read; otherwise the reason is already
  // in out.error.
  void Shape(const std::string& key, const toml::node& node, PictureDef& def) {
    const auto* t = node.as_table();
    if (!t) return Fail(key, "expected a table { kind = ..., ... }");
    PictureShape s;
    const auto* kind = t->get_as<std::string>("kind");
    static constexpr std::pair<std::string_view, PictureShape::Kind> kKinds[] = {
        {"circle", PictureShape::Kind::Circle}, {"ring", PictureShape::Kind::Ring},
        {"rect", PictureShape::Kind::Rect},     {"polygon", PictureShape::Kind::Polygon},
        {"line", PictureShape::Kind::Line},     {"arc", PictureShape::Kind::Arc}};
    // With kind missing or not a string, no entry matches, so that case ends in the same message
    // as an unknown word.
    const auto found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [&](const auto& k) { return kind && k.first == kind->get(); });
    if (found == std::end(kKinds)) {
      return Fail(key + ".kind", "expected one of \"circle\" \"ring\" \"rect\" \"polygon\" \"line\" \"arc\"");
    }
    s.kind = found->second;
    for (const auto& [k, value] : *t) {
      static constexpr std::string_view kKeys[] = {"kind",   "cut",   "center", "min", "max",
                                                   "radius", "width", "from",   "to",  "points"};
      if (std::find(std::begin(kKeys), std::end(kKeys), k.str()) == std::end(kKeys)) {
        return Fail(key + "." + std::string(k.str()), "unknown key");
      }
    }
    if (const toml::node* cut = t->get("cut")) {
      if (!cut->is_boolean()) return Fail(key + ".cut", "expected true or false");
      s.cut = cut->value<bool>().value_or(false);
    }
    bool ok = true;
    switch (s.kind) {
      case PictureShape::Kind::Circle:
        ok = Point(key + ".center", t->get("center"), s.center) && Number(key, *t, "radius", s.radius, true);
        break;
      case PictureShape::Kind::Ring:
        ok = Point(key + ".center", t->get("center"), s.center) &&
             Number(key, *t, "radius", s.radius, true) && Number(key, *t, "width", s.width, true);
        break;
      case PictureShape::Kind::Rect:
        ok = Point(key + ".min", t->get("min"), s.min) && Point(key + ".max", t->get("max"), s.max) &&
             Number(key, *t, "radius", s.radius, false);
        break;
      case PictureShape::Kind::Arc:
        ok = Point(key + ".center", t->get("center"), s.center) &&
             Number(key, *t, "radius", s.radius, true) && Number(key, *t, "width", s.width, true) &&
             Number(key, *t, "from", s.from, true) && Number(key, *t, "to", s.to, true);
        break;
      case PictureShape::Kind::Polygon:
      case PictureShape::Kind::Line: {
        const auto* points = t->get_as<toml::array>("points");
        const bool line = s.kind == PictureShape::Kind::Line;
        // ShapeDistance reads points[0] and points[1] of a line without looking at the size, so
        // exactly 2 are required here.
        if (!points || (line ? points->size() != 2 : points->size() < 3)) {
          return Fail(key + ".points",
                      line ? "expected 2 points [[x, y], [x, y]]" : "expected 3 or more points");
        }
        for (std::size_t i = 0; i < points->size() && ok; ++i) {
          Vec2 p;
          ok = Point(key + ".points[" + std::to_string(i) + "]", points->get(i), p);
          s.points.push_back(p);
        }
        if (ok && line) ok = Number(key, *t, "width", s.width, true);
        break;
      }
    }
    if (ok) def.shapes.push_back(std::move(s));
  }

  void Picture(const std::string& name, const toml::node& node) {
    const auto* t = node.as_table();
    if (!t) return Fail(name, "expected a table");
    PictureDef def;
    def.name = name;
    for (const auto& [k, value] : *t) {
      if (k != "glyph" && k != "font" && k != "shapes") {
        return Fail(name + "." + std::string(k.str()), "unknown key (glyph, font, shapes)");
      }
    }
    const auto* glyph = t->get_as<std::string>("glyph");
    const auto* shapes = t->get_as<toml::array>("shapes");
    // True when both are present or both absent. A value of the wrong type reads as null and
    // counts as absent.
    if (!glyph == !shapes) return Fail(name, "expected either glyph or shapes");
    if (glyph) {
      std::size_t i = 0;
      const std::string& text = glyph->get();
      def.glyph = text.empty() ? 0 : NextCodepoint(text, i);
      // i has to end at the end of the text; if it stops earlier, there is more than one
      // character.
      if (text.empty() || i != text.size()) return Fail(name + ".glyph", "expected one character");
      if (const toml::node* font = t->get("font")) {
        const auto* f = font->as_string();
        if (f && f->get() == "sans") {
          def.face = FontFace::Sans;
        } else if (f && f->get() == "bold") {
          def.face = FontFace::SansBold;
        } else if (f && f->get() == "mono") {
          def.face = FontFace::SansMono;
        } else {
          return Fail(name + ".font", "expected one of \"sans\" \"bold\" \"mono\"");
        }
      }
    } else {
      for (std::size_t i = 0; i < shapes->size() && out.error.empty(); ++i) {
        Shape(name + ".shapes[" + std::to_string(i) + "]", *shapes->get(i), def);
      }
      if (def.shapes.empty() && out.error.empty())
        return Fail(name + ".shapes", "expected at least one shape");
    }
    out.pictures.push_back(std::move(def));
  }

 private:
  std::string_view source;
  PictureTable& out;
};

}  // namespace

PictureTable ParsePictures(std::string_view text, std::string_view sourceName) {
  PictureTable table;
  try {
    const toml::table doc = toml::parse(text, sourceName);
    PictureReader reader(sourceName, table);
    for (const auto& [name, node] : doc) {
      reader.Picture(std::string(name.str()), node);
      // Only the first mistake is kept, so reading further pictures would be wasted.
      if (!table.error.empty()) break;
    }
  } catch (const toml::parse_error& e) {
    std::ostringstream message;
    message << sourceName << ":" << e.source().begin.line << ":" << e.source().begin.column << ": "
            << e.description();
    table.error = message.str();
  }
  // Pictures read before the mistake are dropped too, so a table with an error holds no pictures.
  if (!table.error.empty()) table.pictures.clear();
  return table;
}

PictureTable LoadPictures(const std::filesystem::path& file) {
  const FileBytes read = ReadWholeFile(file);
  if (!read.bytes) return {{}, file.generic_string() + ": cannot be read (" + read.problem + ")"};
  return ParsePictures(*read.bytes, file.generic_string());
}

// Shapes apply in list order: a plain one is joined with min, a cut one removed with max. With a
// circle of radius 40 and then a cut of radius 20 on the same centre, the centre gives max(-40,
// 20) = 20, which is outside. A cut affects only what comes before it, so a later shape can fill
// the hole again.
float PictureDistance(const PictureDef& picture, Vec2 point) noexcept {
  float d = 1e9f;
  for (const PictureShape& s : picture.shapes) {
    const float sd = ShapeDistance(s, point);
    d = s.cut ? std::max(d, -sd) : std::min(d, sd);
  }
  return d;
}

void RasterizePicture(const PictureDef& picture, const UiFonts& fonts, int size, int padding,
                      std::vector<std::uint8_t>& out) {
  // Starts from 0, the value for far outside. The early returns below therefore leave an empty
  // cell, as do the pixels around a glyph's bitmap.
  out.assign(static_cast<std::size_t>(size) * size, 0);
  const float inner = static_cast<float>(size - 2 * padding);
  if (picture.glyph) {
    float box[4];
    if (!fonts.GlyphBox(picture.face, picture.glyph, box)) return;
    // The longer side is scaled to fill the area within the padding, so the glyph keeps its
    // proportions: an extent of 600 in an inner area of 48 gives a scale of 0.08.
    const float extent = std::max(box[2] - box[0], box[3] - box[1]);
    if (extent <= 0) return;
    const GlyphSdf sdf = fonts.MakeGlyphSdf(picture.face, picture.glyph, inner / extent, padding);
    // Centre the glyph's bitmap in the cell.
    const int left = (size - sdf.width) / 2, top = (size - sdf.height) / 2;
    for (int y = 0; y < sdf.height; ++y) {
      for (int x = 0; x < sdf.width; ++x) {
        const int cx = left + x, cy = top + y;
        // A bitmap larger than the cell makes left or top negative. The overhang is skipped so
        // that nothing is written outside out.
        if (cx < 0 || cy < 0 || cx >= size || cy >= size) continue;
        out[static_cast<std::size_t>(cy) * size + cx] =
            sdf.pixels[static_cast<std::size_t>(y) * sdf.width + x];
      }
    }
    return;
  }
  const float pixelsPerUnit = inner / 100.0f;
  // The padding is the distance over which values fall from 128 on the outline to 0. With padding
  // 8 a pixel is worth 16, so 4 pixels outside gives 64. Padding is a divisor here and must be
  // above 0.
  const float valuePerPixel = 128.0f / static_cast<float>(padding);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Samples pixel centres and turns y over, as rows go down while the grid goes up. With size
      // 64 and padding 8 a unit is 0.48 pixels, so the pixel at (8, 8) lies near (1.04, 98.96),
      // the grid's top left corner. Pixels in the padding get coordinates outside 0 to 100.
      const Vec2 grid{(static_cast<float>(x) + 0.5f - padding) / pixelsPerUnit,
                      100.0f - (static_cast<float>(y) + 0.5f - padding) / pixelsPerUnit};
      const float distancePixels = PictureDistance(picture, grid) * pixelsPerUnit;
      // Clamped before the cast because deep inside a shape the sum goes past 255, which a byte
      // cannot hold.
      out[static_cast<std::size_t>(y) * size + x] =
          static_cast<std::uint8_t>(std::clamp(128.0f - distancePixels * valuePerPixel, 0.0f, 255.0f));
    }
  }
}

}  // namespace engine
