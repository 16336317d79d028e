#include "engine/ui/UiDrawList.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiPictures.h"

namespace engine {

namespace {

// How far an outline lowers a glyph's edge in the distance field: the cells fall from
// the edge (128 of 255) to 0 over kGlyphPadding atlas pixels.
static_assert(Label::kMaxOutlineWidth * UiAtlas::kGlyphPixelsPerEm < UiAtlas::kGlyphPadding,
              "an outline must stay inside the glyph cells' distance field");
// Works out as 48 / 6 * 128 / 255, about 4.02 per em on a 0 to 1 scale. An outline 0.05 em wide
// therefore lowers the edge by about 0.2.
constexpr float kEdgeDropPerEm = UiAtlas::kGlyphPixelsPerEm / UiAtlas::kGlyphPadding * (128.0f / 255.0f);

// Clamping first keeps a colour outside 0 to 1 from wrapping round in the byte: 1.2 gives 255, and
// 0.5 gives 128.
std::uint8_t Channel(float v) noexcept {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// A load error is only logged; the table is returned either way, so the atlas is still built and
// text keeps working.
PictureTable LoadPictureTable(const std::filesystem::path& file) {
  PictureTable table = LoadPictures(file);
  if (!table.error.empty())
    spdlog::error("UI pictures not loaded, images show plain rectangles: {}", table.error);
  return table;
}

}  // namespace

// What the vertices of one image or glyph share: where its rectangle lands in window
// pixels, and which part of which texture it shows.
struct UiDrawList::Quad {
  UiAffine toPixels;                     // canvas units to window pixels
  UiRect rect;                           // canvas units
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // at the bottom-left and top-right corners
  // The unit of radius depends on kind: canvas units of corner rounding for kind 0, a drop in the
  // 0 to 1 distance field for kind 1.
  float radius = 0, kind = 0;
  std::uint8_t color[4] = {255, 255, 255, 255};
};

// The atlas is baked from fonts, so fonts must stay declared before atlas in the class: members
// are initialized in declaration order. The picture table is a temporary that is gone once the
// atlas is constructed.
UiDrawList::UiDrawList(const std::filesystem::path& picturesFile, const std::filesystem::path& fontFolder,
                       TextureName textureName, const std::filesystem::path& atlasCache)
    : fonts(fontFolder),
      atlas(std::make_unique<UiAtlas>(fonts, LoadPictureTable(picturesFile), atlasCache)),
      textureName(std::move(textureName)) {
  // Room for 512 full rectangles of two triangles each; a larger UI just makes the vector grow.
  vertices.reserve(6 * 512);
  batches.reserve(16);
}

UiDrawList::~UiDrawList() = default;

void UiDrawList::Use(std::uint32_t texture) {
  // The atlas is always bound, so atlas-only quads join whatever batch is open.
  if (!batches.empty() &&
      (texture == 0 || batches.back().texture == texture || batches.back().texture == 0)) {
    // An open batch that has needed only the atlas so far can still take on a picture texture.
    // Quads with textures 0, 5, 0, 7 end up in two batches: the first three under 5, the last
    // under 7.
    if (texture != 0) batches.back().texture = texture;
    return;
  }
  // The count starts at 0 and is raised by the caller after it has emitted, so it stays 0 if
  // nothing comes out, as with an image whose fill amount is 0.
  batches.push_back({texture, static_cast<int>(vertices.size()), 0});
}

// fx and fy run from 0 to 1 across the whole rectangle, from bottom-left to top-right. Texture
// coordinates and local position come from these same fractions, so a partial fill crops the
// picture instead of squeezing it, and rounded corners stay where the full rectangle has them. At
// fx 0.75 on a width of 200, localX is 50.
void UiDrawList::Emit(const Quad& q, float fx, float fy) {
  const Vec2 canvasPoint{q.rect.x + fx * q.rect.width, q.rect.y + fy * q.rect.height};
  const Vec2 p = q.toPixels.Apply(canvasPoint);
  UiVertex v{};
  v.x = p.x;
  v.y = p.y;
  v.u = Lerp(q.u0, q.u1, fx);
  v.v = Lerp(q.v0, q.v1, fy);
  std::copy(std::begin(q.color), std::end(q.color), v.color);
  v.localX = (fx - 0.5f) * q.rect.width;
  v.localY = (fy - 0.5f) * q.rect.height;
  v.halfWidth = q.rect.width * 0.5f;
  v.halfHeight = q.rect.height * 0.5f;
  v.radius = q.radius;
  v.kind = q.kind;
  vertices.push_back(v);
}

void UiDrawList::EmitFilled(const Quad& q, const Image& image) {
  const float amount = std::clamp(image.fillAmount, 0.0f, 1.0f);
  float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
  switch (image.fillMethod) {
    case FillMethod::None:
      break;
    case FillMethod::Horizontal:
      // Origin 1 fills from the right, any other value from the left: with amount 0.25 the first
      // keeps x from 0.75 to 1, the second from 0 to 0.25.
      if (image.fillOrigin == 1)
        x0 = 1 - amount;
      else
        x1 = amount;
      break;
    case FillMethod::Vertical:
      if (image.fillOrigin == 1)
        y0 = 1 - amount;
      else
        y1 = amount;
      break;
    case FillMethod::Radial360: {
      if (amount <= 0) return;
      // A fan from the centre along the rectangle's edge, clockwise from the top: one
      // triangle per stretch of edge between corners, the last ending where the fill does.
      const float end = amount * 360.0f;
      // Pushes the direction out until its longer component reaches half the unit square. 45
      // degrees thus lands on the corner (1, 1) whatever the rectangle's proportions, and 90
      // degrees on (1, 0.5).
      const auto edgePoint = [](float degrees, float& fx, float& fy) {
        const float dx = std::sin(degrees * kDegToRad), dy = std::cos(degrees * kDegToRad);
        const float t = 0.5f / std::max(std::abs(dx), std::abs(dy));
        fx = 0.5f + dx * t;
        fy = 0.5f + dy * t;
      };
      float from = 0;
      float ax = 0.5f, ay = 1;
      while (from < end) {
        // The next corner lies at 45, 135, 225 or 315 degrees. A half fill ends at 180 and takes
        // the stretches 0-45, 45-135 and 135-180; a full one takes five. Starting exactly on a
        // corner gives the following one, so the loop always moves on.
        const float to = std::min(end, std::floor((from + 45.0f) / 90.0f) * 90.0f + 45.0f);
        float bx, by;
        edgePoint(to, bx, by);
        Emit(q, 0.5f, 0.5f);
        Emit(q, ax, ay);
        Emit(q, bx, by);
        ax = bx, ay = by, from = to;
      }
      return;
    }
  }
  if (x1 <= x0 || y1 <= y0) return;
  // These two triangles wind counter-clockwise while the radial fan winds clockwise, so a backend
  // cannot cull by winding.
  Emit(q, x0, y0);
  Emit(q, x1, y0);
  Emit(q, x1, y1);
  Emit(q, x0, y0);
  Emit(q, x1, y1);
  Emit(q, x0, y1);
}

void UiDrawList::AddImage(const Image& image, const UiPlacement& placement, float pixelsPerUnit) {
  if (image.color.a <= 0 || placement.rect.width <= 0 || placement.rect.height <= 0) return;
  Quad q;
  q.toPixels = UiAffine{pixelsPerUnit, 0, 0, pixelsPerUnit, 0, 0} * placement.toCanvas;
  q.rect = placement.rect;
  q.color[0] = Channel(image.color.r), q.color[1] = Channel(image.color.g);
  q.color[2] = Channel(image.color.b), q.color[3] = Channel(image.color.a);
  std::uint32_t texture = 0;
  if (image.texture) {
    texture = textureName(*image.texture);
    // Leaving before Use means a target with nothing to show opens no batch.
    if (texture == 0) return;  // not drawn into yet
    q.kind = 2;
  } else if (!image.picture.empty()) {
    if (const UiAtlas::Entry* e = atlas->Picture(image.picture)) {
      q.kind = 1;
      q.u0 = e->u0, q.u1 = e->u1, q.v0 = e->v1, q.v1 = e->v0;  // atlas rows go top down
    } else if (std::find(missingPictures.begin(), missingPictures.end(), image.picture) ==
               missingPictures.end()) {
      missingPictures.push_back(image.picture);
      spdlog::warn(
          "UI picture '{}' is not in the picture table (data/ui/pictures.toml); drawing a plain rectangle",
          image.picture);
    }
  }
  if (q.kind == 0) {
    // Limited to half the shorter side, where the corners meet: a radius of 30 on a 100 by 20
    // rectangle becomes 10. A picture missing from the table arrives here too, as kind 0.
    q.radius = std::min({std::max(image.cornerRadius, 0.0f), q.rect.width * 0.5f, q.rect.height * 0.5f});
  }
  Use(texture);
  const std::size_t before = vertices.size();
  EmitFilled(q, image);
  batches.back().count += static_cast<int>(vertices.size() - before);
}

void UiDrawList::AddLabel(const Label& label, const UiPlacement& placement, float pixelsPerUnit) {
  if (label.color.a <= 0 || label.text.empty()) return;
  const UiRect& rect = placement.rect;
  textLayout.Layout(fonts, label, {rect.width, rect.height}, glyphs);
  if (glyphs.empty()) return;
  Quad q;
  q.toPixels = UiAffine{pixelsPerUnit, 0, 0, pixelsPerUnit, 0, 0} * placement.toCanvas;
  q.kind = 1;
  Use(0);
  const std::size_t before = vertices.size();
  const float size = label.fontSize;
  const auto emitGlyphs = [&] {
    for (const PlacedGlyph& g : glyphs) {
      const UiAtlas::Entry* e = atlas->Glyph(g.face, g.codepoint);
      if (!e) continue;
      // The entry is in ems from the pen, so the font size scales it. Its top is measured upwards
      // and the rectangle wants the bottom edge: top 0.8 and height 1 at size 20 put the bottom 4
      // units below the baseline.
      q.rect = {rect.x + g.pen.x + e->left * size, rect.y + g.pen.y + (e->top - e->height) * size,
                e->width * size, e->height * size};
      q.u0 = e->u0, q.u1 = e->u1, q.v0 = e->v1, q.v1 = e->v0;
      Emit(q, 0, 0);
      Emit(q, 1, 0);
      Emit(q, 1, 1);
      Emit(q, 0, 0);
      Emit(q, 1, 1);
      Emit(q, 0, 1);
    }
  };
  // Every rim first, then every letter: a rim never covers the letter beside it.
  const float outlineAlpha = label.outlineColor.a * label.color.a;
  if (outlineAlpha > 0 && label.outlineWidth > 0) {
    const Color& c = label.outlineColor;
    q.color[0] = Channel(c.r), q.color[1] = Channel(c.g), q.color[2] = Channel(c.b);
    q.color[3] = Channel(outlineAlpha);
    q.radius = std::min(label.outlineWidth, Label::kMaxOutlineWidth) * kEdgeDropPerEm;
    emitGlyphs();
  }
  q.color[0] = Channel(label.color.r), q.color[1] = Channel(label.color.g);
  q.color[2] = Channel(label.color.b), q.color[3] = Channel(label.color.a);
  // The letters reuse the same Quad, so the rim's lowered edge has to be reset or they would come
  // out as thick as the outline.
  q.radius = 0;
  emitGlyphs();
  batches.back().count += static_cast<int>(vertices.size() - before);
}

void UiDrawList::AddFocusRing(const GameObject& object, const UiPlacement& placement, float pixelsPerUnit) {
  if (placement.rect.width <= 0 || placement.rect.height <= 0) return;
  // Canvas units of the button: a gap, so the ring never touches the button's own
  // edge, and a rim thick enough to find at a glance on a phone-sized screen.
  constexpr float kGap = 8, kWidth = 10;
  constexpr std::uint8_t kColor[4] = {255, 214, 74, 255};  // warm gold: reads on dark glass and on grass
  Quad q;
  q.toPixels = UiAffine{pixelsPerUnit, 0, 0, pixelsPerUnit, 0, 0} * placement.toCanvas;
  const float grow = kGap + kWidth;
  q.rect = {placement.rect.x - grow, placement.rect.y - grow, placement.rect.width + 2 * grow,
            placement.rect.height + 2 * grow};
  const Image* image = object.GetComponent<Image>();
  const float inner = image ? std::max(image->cornerRadius, 0.0f) : 0.0f;
  // The ring follows the button's corners at its distance from them.
  q.radius = std::min({inner + grow, q.rect.width * 0.5f, q.rect.height * 0.5f});
  q.kind = 3;
  q.u0 = q.u1 = kWidth;
  q.v0 = q.v1 = 0;
  std::copy(std::begin(kColor), std::end(kColor), q.color);
  Use(0);
  Emit(q, 0, 0);
  Emit(q, 1, 0);
  Emit(q, 1, 1);
  Emit(q, 0, 0);
  Emit(q, 1, 1);
  Emit(q, 0, 1);
  batches.back().count += 6;
}

void UiDrawList::Build(const Scene& scene) {
  vertices.clear();
  batches.clear();
  CollectCanvases(scene, canvases);
  for (const Canvas* canvas : canvases) {
    const float pixelsPerUnit = canvas->ScaleFactor();
    WalkCanvas(*canvas, [&](GameObject& object, const UiPlacement& placement) {
      // Components in the order added; an image under the text on the same object.
      for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& c = object.ComponentAt(i);
        if (!c.Enabled()) continue;
        if (const auto* image = dynamic_cast<const Image*>(&c)) {
          AddImage(*image, placement, pixelsPerUnit);
        } else if (const auto* label = dynamic_cast<const Label*>(&c)) {
          AddLabel(*label, placement, pixelsPerUnit);
        } else if (const auto* button = dynamic_cast<const Button*>(&c); button && button->focused) {
          AddFocusRing(object, placement, pixelsPerUnit);
        }
      }
    });
  }
}

}  // namespace engine
