#pragma once
// A text on the UI: DejaVu Sans, Sans Bold or Sans Mono at a size in canvas units,
// aligned in its RectTransform. Rich text: "<b>...</b>" switches to bold, "\n" breaks
// the line; other tags are shown as written. Long lines wrap at the rectangle's width
// when wrap is set; a line still wider than the rectangle is cut and ends in "…" when
// ellipsis is set (the text itself stays whole). The colour's alpha fades the whole
// text. An outline (a rim of outlineColor around every glyph, outlineWidth ems wide)
// keeps a pale text readable over light ground; it fades with the text.

#include <cstdint>
#include <string>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

enum class FontFace : std::uint8_t { Sans, SansBold, SansMono };
enum class TextAlign : std::uint8_t { Left, Center, Right };
enum class TextVerticalAlign : std::uint8_t { Top, Middle, Bottom };

class Label final : public Cloneable<Label> {
 public:
  // Data for others: no Start or frame callbacks.
  [[nodiscard]] bool UsesFrameCallbacks() const noexcept override { return false; }

  std::string text;
  FontFace font = FontFace::Sans;
  float fontSize = 48;  // canvas units, line height about 1.2 of it
  Color color = Color::White();
  TextAlign align = TextAlign::Center;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Middle;
  bool wrap = true;
  bool ellipsis = false;           // a line wider than the rectangle ends in "…" where it is cut
  Color outlineColor{0, 0, 0, 0};  // transparent: no outline
  float outlineWidth = 0.08f;      // ems; the glyph cells hold at most kMaxOutlineWidth

  // The glyph cells' distance field reaches this far past an edge, so a wider rim
  // would be cut square at the cell's border.
  static constexpr float kMaxOutlineWidth = 0.12f;

  void SetText(std::string value) { text = std::move(value); }
  void SetAlpha(float alpha) noexcept { color.a = alpha; }
  [[nodiscard]] float Alpha() const noexcept { return color.a; }
};

}  // namespace engine
