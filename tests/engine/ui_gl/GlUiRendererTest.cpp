// Draws canvases offscreen and checks pixels. Skipped without an EGL context.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "../ui/UiTestSupport.h"
#include "UiGlTestSupport.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui_gl/GlUiRenderer.h"

namespace engine {
namespace {

const std::filesystem::path kPictures = std::filesystem::path(FH_SOURCE_DIR) / "data/ui/pictures.toml";

// Draw clears to black before each render, so a pixel that is lit in the returned picture was
// drawn by that render alone.
class GlUiRendererTest : public test::UiGlTest {
 protected:
  // A 1080 x 1920 canvas in the 270 x 480 framebuffer: four canvas units a pixel.
  GameObject& MakeScaledCanvas(Scene& scene) {
    GameObject& canvas = test::MakeCanvas(scene);
    canvas.GetComponent<Canvas>()->SetScreenSize(kWidth, kHeight);
    return canvas;
  }
  Bitmap Draw(GlUiRenderer& renderer, const Scene& scene) {
    Clear(0, 0, 0);
    renderer.Render(scene, kWidth, kHeight);
    return ReadBack();
  }
  // Pixels in a window rectangle whose green channel is above the threshold.
  static int CountLit(const Bitmap& image, int x0, int y0, int x1, int y1, int channel = 1) {
    // The upper bounds are exclusive, so rectangles that share an edge, such as 50..135 and
    // 135..220, count no pixel twice. Channel 0 counts red instead of the default green.
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) count += Pixel(image, x, y)[channel] > 100 ? 1 : 0;
    return count;
  }
};

TEST_F(GlUiRendererTest, ImagesLandWhereTheirRectanglesAreWithFillsCornersAndScale) {
  struct Probe {
    int x, y;  // window pixels
    bool red;
  };
  // A case changes one thing on a red image and then probes points on both sides of the edge it
  // moves. With rounded corners, 100 canvas units are 25 pixels, half the image's height, so the
  // ends become half circles: (26, 50) at the tip stays red while (26, 26) in the corner does not.
  struct Case {
    const char* what;
    std::function<void(Image&, GameObject&)> change;
    std::vector<Probe> probes;
  };
  // The image covers canvas (100..500, 100..300): window (25..125, 25..75).
  const Case cases[] = {
      {"plain",
       [](Image&, GameObject&) {},
       {{75, 50, true}, {30, 30, true}, {20, 50, false}, {130, 50, false}}},
      {"rounded corners",
       [](Image& i, GameObject&) { i.cornerRadius = 100; },
       {{75, 50, true}, {26, 26, false}, {26, 50, true}, {123, 73, false}}},
      {"horizontal fill from the left",
       [](Image& i, GameObject&) {
         // Half of the window span 25..125 ends at x = 75, between the two probes.
         i.fillMethod = FillMethod::Horizontal;
         i.fillAmount = 0.5f;
       },
       {{50, 50, true}, {100, 50, false}}},
      {"vertical fill from the top",
       [](Image& i, GameObject&) {
         // Origin 1 fills from the top. A quarter of the 50 pixel height is 12.5, so only y from
         // 62.5 to 75 is lit: 70 is inside, 55 is not.
         i.fillMethod = FillMethod::Vertical;
         i.fillOrigin = 1;
         i.fillAmount = 0.25f;
       },
       {{75, 70, true}, {75, 55, false}}},
      {"radial quarter",
       [](Image& i, GameObject&) {
         // The centre is (75, 50), and the one quarter lit is the upper right.
         i.fillMethod = FillMethod::Radial360;
         i.fillAmount = 0.25f;
       },
       {{110, 70, true}, {40, 70, false}, {110, 30, false}}},
      {"radial three quarters",
       [](Image& i, GameObject&) {
         // The lower right and lower left join the first quarter and the upper left stays dark,
         // which pins the direction as clockwise from the top.
         i.fillMethod = FillMethod::Radial360;
         i.fillAmount = 0.75f;
       },
       {{110, 30, true}, {40, 30, true}, {40, 70, false}}},
      {"doubled about its centre",
       [](Image&, GameObject& o) {
         // Doubling 100 x 50 pixels about (75, 50) gives x from -25 to 175 and y from 0 to 100, so
         // y = 95 is lit and 105 is not.
         o.GetTransform().SetLocalScale({2, 2, 1});
       },
       {{5, 50, true}, {145, 50, true}, {75, 95, true}, {75, 105, false}}},
      {"transparent", [](Image& i, GameObject&) { i.SetAlpha(0); }, {{75, 50, false}}},
      {"inactive", [](Image&, GameObject& o) { o.SetActive(false); }, {{75, 50, false}}},
  };
  // One renderer draws all the cases, so state left over from one case would show up in the next.
  GlUiRenderer renderer(kPictures);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    GameObject& canvas = MakeScaledCanvas(scene);
    GameObject& object = test::MakeBox(scene, canvas, "Red", {100, 100, 400, 200});
    // The scaling case needs this: its probes expect the image to grow equally on both sides.
    test::CentrePivot(object);
    auto& image = object.AddComponent<Image>();
    image.color = {1, 0, 0, 1};
    // Runs after the colour is set; otherwise the transparent case would get its alpha overwritten
    // with 1.
    c.change(image, object);
    const Bitmap picture = Draw(renderer, scene);
    for (const Probe& p : c.probes) {
      const std::uint8_t* px = Pixel(picture, p.x, p.y);
      // Comparing with the flag checks both ways, red where expected and not red elsewhere. The
      // cast to int prints the byte as a number instead of a character.
      EXPECT_EQ(px[0] > 200 && px[1] < 50, p.red) << "at " << p.x << ", " << p.y << ": " << int(px[0]);
    }
  }
}

TEST_F(GlUiRendererTest, LabelsDrawInsideTheirRectangleAndBoldIsHeavier) {
  GlUiRenderer renderer(kPictures);
  // Draws one label in a scene of its own and returns the lit pixels of the left and right halves
  // of its rectangle, split at x = 135.
  const auto lit = [&](const char* text, TextAlign align) {
    Scene scene;
    GameObject& canvas = MakeScaledCanvas(scene);
    // Canvas (200..880, 800..1000): window (50..220, 200..250).
    auto& label = test::MakeBox(scene, canvas, "Text", {200, 800, 680, 200}).AddComponent<Label>();
    label.text = text;
    label.fontSize = 120;
    label.color = {0, 1, 0, 1};
    label.align = align;
    const Bitmap picture = Draw(renderer, scene);
    // The bands checked for stray pixels start 5 pixels outside the label's 200..250, which leaves
    // a little room at its edges.
    EXPECT_EQ(CountLit(picture, 0, 0, kWidth, 195) + CountLit(picture, 0, 255, kWidth, kHeight), 0);
    return std::pair{CountLit(picture, 50, 200, 135, 250), CountLit(picture, 135, 200, 220, 250)};
  };
  const auto [regularLeft, regularRight] = lit("HHH", TextAlign::Left);
  const auto [boldLeft, boldRight] = lit("<b>HHH</b>", TextAlign::Left);
  EXPECT_GT(regularLeft, 200);
  EXPECT_EQ(regularRight, 0);  // three letters of 120 units fit in the left half
  EXPECT_GT(boldLeft, regularLeft * 1.15);
  const auto [rightLeft, rightRight] = lit("HHH", TextAlign::Right);
  EXPECT_EQ(rightLeft, 0);
  // The same letters moved to the other side should light about the same number of pixels; the
  // tolerance allows for edges that fall differently on the pixel grid.
  EXPECT_NEAR(rightRight, regularLeft, regularLeft * 0.1);
  // Three renders have run by now, so the expected 1 holds only because the count covers the
  // latest render alone.
  EXPECT_EQ(renderer.DrawCalls(), 1);
}

// A green text with a red rim: the rim rings the letters (red just outside the green),
// stays out of the letters themselves, and fades with the text.
TEST_F(GlUiRendererTest, OutlineRingsTheLettersAndFadesWithTheText) {
  GlUiRenderer renderer(kPictures);
  const auto draw = [&](float outlineWidth, float alpha) {
    Scene scene;
    GameObject& canvas = MakeScaledCanvas(scene);
    // Canvas (200..880, 800..1000): window (50..220, 200..250).
    auto& label = test::MakeBox(scene, canvas, "Text", {200, 800, 680, 200}).AddComponent<Label>();
    label.text = "<b>HH</b>";
    label.fontSize = 160;
    label.color = {0, 1, 0, alpha};
    // Without a width the outline is transparent as well, so the plain picture has no rim to draw.
    label.outlineColor = {1, 0, 0, outlineWidth > 0 ? 1.0f : 0.0f};
    label.outlineWidth = outlineWidth;
    return Draw(renderer, scene);
  };
  const Bitmap plain = draw(0, 1);
  const Bitmap rimmed = draw(0.1f, 1);
  // The outline colour keeps its own alpha of 1 here; only the text's alpha is 0, and that has to
  // hide the rim too.
  const Bitmap faded = draw(0.1f, 0);
  const int greenPlain = CountLit(plain, 0, 0, kWidth, kHeight, 1);
  const int greenRimmed = CountLit(rimmed, 0, 0, kWidth, kHeight, 1);
  const int red = CountLit(rimmed, 0, 0, kWidth, kHeight, 0);
  // The letters themselves have no red, so red counted in the rimmed picture can only come from
  // the rim.
  EXPECT_EQ(CountLit(plain, 0, 0, kWidth, kHeight, 0), 0);
  EXPECT_NEAR(greenRimmed, greenPlain, greenPlain * 0.05) << "the rim must not cover the letters";
  EXPECT_GT(red, greenPlain / 4) << "no rim around the letters";
  // Along the middle row of the first H, red comes just before the first green.
  const int y = 225;
  // Stays -1 when the row has no green. The row, 225, is halfway up the label's 200..250.
  int firstGreen = -1;
  for (int x = 0; x < kWidth && firstGreen < 0; ++x)
    if (Pixel(rimmed, x, y)[1] > 100) firstGreen = x;
  // Stops the test when no letter was found, and keeps the index two pixels to the left inside the
  // picture.
  ASSERT_GT(firstGreen, 3);
  EXPECT_GT(Pixel(rimmed, firstGreen - 2, y)[0], 100);
  EXPECT_EQ(CountLit(faded, 0, 0, kWidth, kHeight, 0), 0) << "a faded-out text left its rim";
  // The faded text was drawn last, and with nothing visible it must not cost a draw call.
  EXPECT_EQ(renderer.DrawCalls(), 0);
}

TEST_F(GlUiRendererTest, SampleScreenBatchesIntoOneCallAndIsSavedForAPerson) {
  GlUiRenderer renderer(kPictures);
  Scene scene;
  GameObject& canvas = MakeScaledCanvas(scene);
  const LayoutResult layout =
      LoadLayout(scene, std::filesystem::path(FH_SOURCE_DIR) / "data/ui/example.toml", &canvas);
  // A failed load gives a null root, so this has to stop the test before the root is used; the
  // loader's own message is printed.
  ASSERT_TRUE(layout.root) << layout.error;
  layout.root->FindChild("txtHint")->SetActive(true);
  // A row of every picture, to look at.
  const char* names[] = {"play", "pause", "soundOn", "soundOff", "home",  "save", "camera", "power",
                         "plus", "star",  "badge",   "trophy",   "world", "info", "gear",   "close"};
  // Sixteen names make two rows of eight, 125 units apart. Integer division picks the row before
  // the cast: i = 9 lands at x = 165, y = 435.
  for (std::size_t i = 0; i < std::size(names); ++i) {
    GameObject& icon = test::MakeBox(
        scene, canvas, names[i],
        {40 + 125.0f * static_cast<float>(i % 8), 560 - 125.0f * static_cast<float>(i / 8), 110, 110});
    auto& image = icon.AddComponent<Image>();
    image.picture = names[i];
    image.color = {0.98f, 0.85f, 0.4f, 1};
  }
  const Bitmap picture = Draw(renderer, scene);
  // The layout and all sixteen pictures have to fit one batch; an element that needed GL state of
  // its own would split it.
  EXPECT_EQ(renderer.DrawCalls(), 1);
  // The backdrop colour fills the corner; the start button's blue is in its middle.
  EXPECT_EQ(Pixel(picture, 2, kHeight - 3)[2], 0x38);
  // Integer division makes this y = 240 - 62 + 10 = 188, at the middle column of the 270.
  const std::uint8_t* button = Pixel(picture, 135, 240 - 250 / 4 + 10);
  EXPECT_GT(button[2], button[0] + 60);
  // The checks above do not end the test when they fail, so the picture is written in that case
  // too.
  Save(picture, "sample");
}

}  // namespace
}  // namespace engine
