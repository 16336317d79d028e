/*
 * Checks that a TOML layout turns into a tree of scene objects with the right components and
 * values, and that a faulty one is refused with a precise message. The loader hands back a root
 * and an error: on success the root is set and the error empty, on failure the root is null and
 * the error starts with the file's name. The first test reads the example layout shipped with the
 * data, so its expectations must change along with that file. The others feed short texts, a
 * missing path or single colour strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiLayout.h"

namespace engine {
namespace {

// Built from the source folder, so the test finds the layout whatever directory it is run from.
const std::string kExample = std::string(FH_SOURCE_DIR) + "/data/ui/example.toml";

TEST(UiLayout, BuildsTheExampleTreeWithItsValuesAndStyles) {
  Scene scene;
  GameObject& canvas = test::MakeCanvas(scene);
  const LayoutResult result = LoadLayout(scene, kExample, &canvas);
  // Has to stop the test on failure, since what follows dereferences the root; the loader's
  // message is printed to tell why.
  ASSERT_TRUE(result.root) << result.error;
  EXPECT_TRUE(result.error.empty());
  EXPECT_EQ(result.root->Name(), "Example");
  EXPECT_EQ(result.root->Parent(), &canvas);

  // Children in the order listed; a node's name may differ from its key.
  const char* order[] = {"Background", "Title", "Panel", "btnStart", "btnSound", "txtHint"};
  // The count is asserted before the loop so that Child(i) is not asked for an index past the end.
  ASSERT_EQ(result.root->ChildCount(), std::size(order));
  for (std::size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(result.root->Child(i).Name(), order[i]);

  // The top node fills its parent; a stretched node fills the top node.
  const UiRect background = result.root->FindChild("Background")->GetComponent<RectTransform>()->CanvasRect();
  // The expected size is that of MakeCanvas's default canvas, reached through two levels of
  // stretching.
  EXPECT_FLOAT_EQ(background.width, 1080);
  EXPECT_FLOAT_EQ(background.height, 1920);
  EXPECT_FALSE(result.root->FindChild("Background")->GetComponent<Image>()->raycastTarget);

  const Label& title = *result.root->FindChild("Title")->GetComponent<Label>();
  // Each channel is a byte divided by 255, alpha last, so 0xB3 gives an alpha of about 0.70.
  EXPECT_EQ(title.outlineColor, (Color{0x10 / 255.0f, 0x24 / 255.0f, 0x3A / 255.0f, 0xB3 / 255.0f}));
  EXPECT_FLOAT_EQ(title.outlineWidth, 0.06f);

  // A slash in the path steps down a level: first the child Panel, then its child txtBest.
  const GameObject* best = result.root->FindChild("Panel/txtBest");
  ASSERT_TRUE(best);
  const Label& bestLabel = *best->GetComponent<Label>();
  // The loader keeps the bold tags in the text as written; they are interpreted when the text is
  // laid out.
  EXPECT_EQ(bestLabel.text, "Best: <b>1280</b>");
  EXPECT_EQ(bestLabel.align, TextAlign::Left);
  EXPECT_EQ(bestLabel.verticalAlign, TextVerticalAlign::Top);
  EXPECT_EQ(bestLabel.color, (Color{1, 209 / 255.0f, 102 / 255.0f, 1}));

  const Image& timer = *result.root->FindChild("Panel/Timer")->GetComponent<Image>();
  EXPECT_EQ(timer.fillMethod, FillMethod::Radial360);
  EXPECT_FLOAT_EQ(timer.fillAmount, 0.75f);
  const auto& panelRect = *result.root->FindChild("Panel")->GetComponent<RectTransform>();
  EXPECT_EQ(panelRect.sizeDelta, (Vec2{900, 520}));
  EXPECT_FLOAT_EQ(result.root->FindChild("Panel")->GetComponent<Image>()->color.a, 0x26 / 255.0f);

  // The style gives size, image and label font; the node adds text and overrides nothing else.
  const GameObject& start = *result.root->FindChild("btnStart");
  EXPECT_EQ(start.GetComponent<RectTransform>()->sizeDelta, (Vec2{560, 150}));
  EXPECT_FLOAT_EQ(start.GetComponent<Image>()->cornerRadius, 40);
  EXPECT_EQ(start.GetComponent<Label>()->font, FontFace::SansBold);
  EXPECT_EQ(start.GetComponent<Label>()->text, "PLAY");
  // The layout stores the handler as a name, so the test compares strings and no click function is
  // needed.
  EXPECT_EQ(start.GetComponent<Button>()->handler, "BtnStartClicked");
  const GameObject& sound = *result.root->FindChild("btnSound");
  EXPECT_EQ(sound.GetComponent<Image>()->picture, "soundOn");
  EXPECT_EQ(sound.GetComponent<Button>()->handler, "BtnSoundClicked");

  const GameObject& hint = *result.root->FindChild("txtHint");
  // FindChild has to return inactive objects too, or the hint could not be inspected here.
  EXPECT_FALSE(hint.ActiveSelf());
  EXPECT_EQ(hint.GetTransform().LocalScale(), (Vec3{0.5f, 0.5f, 1}));
  EXPECT_NEAR(hint.GetTransform().LocalEulerAngles().z, 5, 1e-3f);
}

// Runs each faulty text through the loader and checks both the message and that the scene is left
// as it was.
TEST(UiLayout, AMistakeNamesTheFileAndTheKeyAndBuildsNothing) {
  struct Case {
    const char* what;
    const char* text;
    const char* error;
  };
  // Errors give the file, then the dotted path of the key, then the complaint. A child may be
  // listed once, and a node that is neither the root nor a child is refused instead of being
  // dropped. Styles are checked even when no node uses them. '#12345' fails because it has five
  // digits, where six or eight are accepted.
  const Case cases[] = {
      {"unknown key", "root = 'A'\n[nodes.A]\nsise = [1, 2]\n", "ui/test.toml: nodes.A.sise: unknown key"},
      {"pair of the wrong length", "root = 'A'\n[nodes.A]\nanchorMin = [1]\n",
       "ui/test.toml: nodes.A.anchorMin: expected 2 numbers"},
      {"bad colour", "root = 'A'\n[nodes.A]\nimage = { color = '#12345' }\n",
       "ui/test.toml: nodes.A.image.color: expected a colour"},
      {"unknown font", "root = 'A'\n[nodes.A.label]\nfont = 'serif'\n",
       "ui/test.toml: nodes.A.label.font: expected one of \"sans\" \"bold\" \"mono\""},
      {"unknown image key", "root = 'A'\n[nodes.A.image]\ncolour = '#FFFFFF'\n",
       "ui/test.toml: nodes.A.image.colour: unknown key"},
      {"missing child", "root = 'A'\n[nodes.A]\nchildren = ['B']\n",
       "ui/test.toml: nodes.A.children: no node \"B\""},
      {"child listed twice", "root = 'A'\n[nodes.A]\nchildren = ['B', 'B']\n[nodes.B]\n",
       "ui/test.toml: nodes.A.children: \"B\" is already a child of \"A\""},
      {"unreachable node", "root = 'A'\n[nodes.A]\n[nodes.B]\n",
       "ui/test.toml: nodes.B: not a child of any node"},
      {"missing root node", "root = 'Z'\n[nodes.A]\n", "ui/test.toml: root: no node \"Z\""},
      {"unknown style", "root = 'A'\n[nodes.A]\nstyle = 'fancy'\n",
       "ui/test.toml: nodes.A.style: no style \"fancy\""},
      {"mistake inside an unused style", "root = 'A'\n[styles.s]\nlabel = { size = 'big' }\n[nodes.A]\n",
       "ui/test.toml: styles.s.label.size: expected a number"},
      {"fill out of range", "root = 'A'\n[nodes.A]\nimage = { fillAmount = 2 }\n",
       "ui/test.toml: nodes.A.image.fillAmount: expected a number from 0 to 1"},
      {"outline wider than the glyph cells", "root = 'A'\n[nodes.A]\nlabel = { outlineWidth = 0.5 }\n",
       "ui/test.toml: nodes.A.label.outlineWidth: expected a width in ems above 0 and at most 0.12"},
      {"not TOML", "root = \n", "ui/test.toml:1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    GameObject& canvas = test::MakeCanvas(scene);
    // Counted after the canvas is made, so that a difference later can come only from objects the
    // loader left behind.
    const std::size_t before = scene.ObjectCount();
    const LayoutResult result = LoadLayoutFromText(scene, c.text, "ui/test.toml", &canvas);
    EXPECT_EQ(result.root, nullptr);
    // rfind from position 0 matches at the very start or not at all, so c.error is a required
    // prefix. That lets the syntax error row stop at "ui/test.toml:1:" and leave the parser's own
    // wording open.
    EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error;
    EXPECT_EQ(scene.ObjectCount(), before);
    EXPECT_EQ(canvas.ChildCount(), 0u);
  }
}

TEST(UiLayout, AMissingFileIsAnError) {
  Scene scene;
  // The parent may be null here because loading fails before there is anything to attach.
  const LayoutResult result = LoadLayout(scene, "data/ui/no-such-layout.toml", nullptr);
  EXPECT_EQ(result.root, nullptr);
  EXPECT_EQ(result.error, "data/ui/no-such-layout.toml: cannot be read");
}

// Six digits give an opaque colour and eight add the alpha: 80 is 128 / 255 and 40 is 64 / 255.
// Upper and lower case are read alike.
TEST(UiLayout, ParseHexColorReadsBothLengths) {
  EXPECT_EQ(ParseHexColor("#FF0080"), (Color{1, 0, 128 / 255.0f, 1}));
  EXPECT_EQ(ParseHexColor("#ff008040"), (Color{1, 0, 128 / 255.0f, 64 / 255.0f}));
  // In order: no leading '#', five digits, a letter that is not hexadecimal, seven digits, and
  // nothing.
  for (const char* bad : {"FF0080", "#FF008", "#GG0080", "#FF00800", ""}) {
    EXPECT_FALSE(ParseHexColor(bad)) << bad;
  }
}

}  // namespace
}  // namespace engine
