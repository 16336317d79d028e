#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/ui/Label.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiPictures.h"
#include "engine/ui/UiTextLayout.h"

namespace engine {
namespace {

TEST(UiPictures, TheTableHoldsEveryIconTheScreensName) {
  const PictureTable table = LoadPictures(std::filesystem::path(FH_SOURCE_DIR) / "data/ui/pictures.toml");
  ASSERT_TRUE(table.error.empty()) << table.error;
  UiFonts fonts;
  for (const char* name :
       {"soundOn", "soundOff", "pause", "play", "resume", "home", "save", "camera", "screenshot", "power",
        "plus", "star", "badge", "trophy", "world", "info", "gear", "quality"}) {
    SCOPED_TRACE(name);
    const auto it = std::find_if(table.pictures.begin(), table.pictures.end(),
                                 [&](const PictureDef& p) { return p.name == name; });
    // Must stop here when the name is absent, because the iterator is dereferenced next.
    ASSERT_NE(it, table.pictures.end());
    // A zero glyph marks a picture drawn from shapes, which needs nothing from the font.
    if (it->glyph) {
      EXPECT_TRUE(fonts.HasGlyph(it->face, it->glyph)) << "the font lacks the glyph";
    }
  }
}

// Distances are negative inside and positive outside. The point (50, 95) is 45 from the centre, so
// 45 - 40 = 5, and (50, 80) gives 30 - 40 = -10. A cut turns its own inside into outside, which
// makes the centre positive although the circle covers it.
TEST(UiPictures, ShapesGiveSignedDistancesAndCutsErase) {
  const PictureTable table = ParsePictures(
      "[dot]\nshapes = [{ kind = 'circle', center = [50, 50], radius = 40 },\n"
      "  { kind = 'rect', min = [40, 40], max = [60, 60], cut = true }]\n",
      "pictures.toml");
  ASSERT_TRUE(table.error.empty()) << table.error;
  const PictureDef& dot = table.pictures[0];
  EXPECT_NEAR(PictureDistance(dot, {50, 95}), 5, 1e-3f);    // outside the circle
  EXPECT_NEAR(PictureDistance(dot, {50, 80}), -10, 1e-3f);  // inside it
  EXPECT_GT(PictureDistance(dot, {50, 50}), 0);             // in the hole
}

TEST(UiPictures, MistakesNameTheFileAndTheKey) {
  struct Case {
    const char* text;
    const char* error;
  };
  // A shape is named by its index in the list, so the first is shapes[0]. In the fifth row the
  // shapes list is empty and still clashes with the glyph: having both keys is the mistake,
  // whatever they hold.
  const Case cases[] = {
      {"[a]\nglyph = 'ab'\n", "p.toml: a.glyph: expected one character"},
      {"[a]\nshapes = [{ kind = 'blob' }]\n", "p.toml: a.shapes[0].kind: expected one of"},
      {"[a]\nshapes = [{ kind = 'circle', center = [1, 2] }]\n", "p.toml: a.shapes[0].radius: missing"},
      {"[a]\nshapes = [{ kind = 'line', points = [[1, 2]], width = 3 }]\n",
       "p.toml: a.shapes[0].points: expected 2"},
      {"[a]\nglyph = 'x'\nshapes = []\n", "p.toml: a: expected either glyph or shapes"},
      {"[a]\ncolour = 'red'\n", "p.toml: a.colour: unknown key"},
  };
  for (const Case& c : cases) {
    const PictureTable table = ParsePictures(c.text, "p.toml");
    // The expected text is a prefix, so the list of allowed kinds may grow without breaking this
    // test.
    EXPECT_EQ(table.error.rfind(c.error, 0), 0u) << table.error;
    EXPECT_TRUE(table.pictures.empty());
  }
}

TEST(MeasureText, LinesBoldAndWrapping) {
  UiFonts fonts;
  Label label;
  label.fontSize = 100;
  label.text = "Score";
  const Vec2 plain = MeasureText(fonts, label);
  EXPECT_FLOAT_EQ(plain.y, 120);  // one line of 1.2 times the size
  EXPECT_GT(plain.x, 200);
  label.text = "<b>Score</b>";
  EXPECT_GT(MeasureText(fonts, label).x, plain.x * 1.05f);
  label.text = "Score\nScore";
  EXPECT_FLOAT_EQ(MeasureText(fonts, label).y, 240);
  // The width is that of the widest line, not the sum of the lines.
  EXPECT_FLOAT_EQ(MeasureText(fonts, label).x, plain.x);
  label.text = "Score Score Score";
  // Two words and a space need more than twice the width of one, so a limit of 1.5 words forces a
  // break after each: 3 * 120 = 360.
  EXPECT_FLOAT_EQ(MeasureText(fonts, label, plain.x * 1.5f).y, 360);  // one word a line
  label.wrap = false;
  // Still the three words from above: with wrapping off the width limit does not break them,
  // leaving one line.
  EXPECT_FLOAT_EQ(MeasureText(fonts, label, plain.x * 1.5f).y, 120);
}

// A font folder that does not exist gives fonts without faces, and measuring then returns zero
// instead of failing.
TEST(MeasureText, AMissingFontMeasuresNothing) {
  UiFonts fonts("/nonexistent-font-folder");
  Label label;
  label.text = "Score";
  EXPECT_FALSE(fonts.HasFace(FontFace::Sans));
  EXPECT_EQ(MeasureText(fonts, label), (Vec2{0, 0}));
}

TEST(NextCodepoint, DecodesUtf8AndReplacesBrokenBytes) {
  const std::string_view text = "a\xC3\xA9\xE2\x98\x85\xFF\xE2\x98";  // a é ★, a stray byte, a cut-off ★
  // NextCodepoint moves the index past what it read: 1, 3, 6, 7, then 9. The cut-off star's two
  // bytes are consumed together and give one replacement mark.
  std::size_t i = 0;
  for (const char32_t expected : {U'a', U'\u00E9', U'\u2605', U'\uFFFD', U'\uFFFD'}) {
    ASSERT_LT(i, text.size());
    EXPECT_EQ(NextCodepoint(text, i), expected);
  }
  EXPECT_EQ(i, text.size());
}

TEST(TextLayout, CharactersTheUiCannotDrawShowTheReplacementMark) {
  UiFonts fonts;
  // The test relies on the font having the mark itself, since the layout puts it in place of the
  // others.
  ASSERT_TRUE(fonts.HasGlyph(FontFace::Sans, UiFonts::kReplacementCharacter));
  Label label;
  label.fontSize = 50;
  // Cyrillic (in the font, not baked), a character no face has, a broken byte, a tab.
  label.text = "a\xD0\x96\xF0\x9F\x98\x80\xFF\tb";
  UiTextLayout layout;
  std::vector<PlacedGlyph> glyphs;
  // The box is wide enough for the six characters to stay on one line, so the glyphs come out in
  // reading order.
  layout.Layout(fonts, label, {1000, 100}, glyphs);
  std::vector<char32_t> shown;
  for (const PlacedGlyph& g : glyphs) shown.push_back(g.codepoint);
  EXPECT_EQ(shown, (std::vector<char32_t>{U'a', 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, U'b'}));
  // Every glyph placed is one the atlas bakes, so none draws as nothing.
  for (const char32_t cp : shown) EXPECT_TRUE(UiFonts::IsBaked(cp)) << static_cast<unsigned>(cp);
}

// A label that cuts: a line too wide for its box keeps the longest start that fits with
// "…" after it, wherever it is aligned; a line that fits is left whole.
TEST(TextLayout, ALineTooWideEndsInAnEllipsisInsideTheBox) {
  UiFonts fonts;
  struct Case {
    const char* text;
    TextAlign align;
    float width;
    bool cut;
  };
  const Case cases[] = {
      {"Wilhelmina Featherstonehaugh", TextAlign::Left, 300, true},
      {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", TextAlign::Right, 300, true},
      {"<b># 10</b> The Quick Brown Fox", TextAlign::Center, 300, true},
      {"Al", TextAlign::Left, 300, false},
      {"iiiiiiiiiiiiiiiiiiii", TextAlign::Left, 60, true},  // room for the ellipsis alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Label label;
    label.fontSize = 50;
    label.wrap = false;
    label.ellipsis = true;
    label.align = c.align;
    label.text = c.text;
    UiTextLayout layout;
    std::vector<PlacedGlyph> glyphs;
    const Vec2 block = layout.Layout(fonts, label, {c.width, 60}, glyphs);
    ASSERT_FALSE(glyphs.empty());
    EXPECT_EQ(glyphs.back().codepoint == kEllipsis, c.cut);
    if (!c.cut) continue;
    // What shows before the ellipsis is the start of the text, its blanks dropped.
    std::string visible, kept;
    Label plain = label;
    plain.ellipsis = false;
    std::vector<PlacedGlyph> all;
    layout.Layout(fonts, plain, {c.width, 60}, all);
    for (const PlacedGlyph& g : all) visible += static_cast<char>(g.codepoint);
    for (std::size_t k = 0; k + 1 < glyphs.size(); ++k) kept += static_cast<char>(glyphs[k].codepoint);
    EXPECT_EQ(visible.rfind(kept, 0), 0U) << kept;
    EXPECT_LT(kept.size(), visible.size());
    // Inside the box: the first pen and the ellipsis's advance.
    const PlacedGlyph& last = glyphs.back();
    const float ellipsis = fonts.Advance(last.face, kEllipsis) * label.fontSize;
    EXPECT_GE(glyphs.front().pen.x, -0.01f);
    EXPECT_LE(last.pen.x + ellipsis, c.width + 0.01f);
    EXPECT_LE(block.x, c.width + 0.01f) << "the block measures as cut";
    // The longest start: the next character would not have fitted with the ellipsis.
    if (c.width > ellipsis * 2) {
      EXPECT_GT(all[kept.size()].pen.x +
                    fonts.Advance(all[kept.size()].face, all[kept.size()].codepoint) * label.fontSize -
                    all.front().pen.x + ellipsis,
                c.width);
    }
  }
}

}  // namespace
}  // namespace engine
