#pragma once
// What the UI looks like this frame, for any graphics backend: every active canvas, in
// sortOrder and then scene order, turned into one stream of triangles in window pixels
// and the batches that split it where the picture texture changes. Images, pictures,
// text and render-target pictures share the stream; the font and picture cells come
// from one atlas (Atlas()) that the backend uploads once. A backend draws the batches in
// order with straight alpha blending over the 3D picture. Buffers are reused, so a
// steady frame does not allocate.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiTextLayout.h"

namespace engine {

class Image;
class Label;
class RenderTexture;
class Scene;

// One corner of a triangle. `kind` says how the fragment is coloured: 0 a plain
// rectangle with rounded corners (localX/Y, halfWidth/Height and radius shape it), 1 an
// atlas cell (a picture, or a glyph whose edge `radius` lowers for an outline), 2 the
// batch's picture texture, 3 the rim of a rounded rectangle, `u` wide (the focus ring).
struct UiVertex {
  float x, y;  // window pixels
  float u, v;
  std::uint8_t color[4];
  float localX, localY;  // from the image's centre, canvas units (rounded corners)
  float halfWidth, halfHeight, radius, kind;
};

// A run of the stream drawn with one picture texture bound (0: the atlas alone).
struct UiBatch {
  std::uint32_t texture = 0;
  int first = 0, count = 0;
};

class UiDrawList {
 public:
  // The backend's name for a render target's picture; 0 while it has nothing to show
  // (not drawn into yet), and the image is left out.
  using TextureName = std::function<std::uint32_t(const RenderTexture&)>;

  // A picture table that is missing or broken is logged and leaves every picture a
  // plain rectangle; missing fonts are logged by UiFonts and draw no text.
  // With an atlas cache file, the baked atlas is kept there and reused while it matches.
  UiDrawList(const std::filesystem::path& picturesFile, const std::filesystem::path& fontFolder,
             TextureName textureName, const std::filesystem::path& atlasCache = {});
  ~UiDrawList();
  UiDrawList(const UiDrawList&) = delete;
  UiDrawList& operator=(const UiDrawList&) = delete;

  // Builds this frame's stream from the scene's canvases, replacing the last one.
  void Build(const Scene& scene);

  [[nodiscard]] const std::vector<UiVertex>& Vertices() const noexcept { return vertices; }
  [[nodiscard]] const std::vector<UiBatch>& Batches() const noexcept { return batches; }
  [[nodiscard]] const UiAtlas& Atlas() const noexcept { return *atlas; }
  // The faces text is laid out with, for measuring (MeasureText).

 private:
  struct Quad;  // one image's frame of reference while its vertices are made

  void AddImage(const Image& image, const UiPlacement& placement, float pixelsPerUnit);
  void AddLabel(const Label& label, const UiPlacement& placement, float pixelsPerUnit);
  // The ring round the button that has the keyboard's focus, just outside its rectangle.
  void AddFocusRing(const GameObject& object, const UiPlacement& placement, float pixelsPerUnit);
  void Use(std::uint32_t texture);
  void Emit(const Quad& q, float fx, float fy);
  void EmitFilled(const Quad& q, const Image& image);

  UiFonts fonts;
  std::unique_ptr<UiAtlas> atlas;
  TextureName textureName;
  UiTextLayout textLayout;
  std::vector<PlacedGlyph> glyphs;
  std::vector<Canvas*> canvases;
  std::vector<UiVertex> vertices;
  std::vector<UiBatch> batches;
  std::vector<std::string> missingPictures;  // logged once each
};

}  // namespace engine
