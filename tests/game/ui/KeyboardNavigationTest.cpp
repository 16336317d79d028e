// The keys press the shown screen's buttons as a finger would, by the screen's own
// declaration of its back and main buttons, and Tab walks a focus over what is shown.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>

#include "../../engine/ui/UiTestSupport.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/core/constants/Constants.h"
#include "game/ui/KeyboardNavigation.h"
#include "game/ui/UIManager.h"

namespace {

using engine::Key;
using S = game::Constants::ScreenIDs;

// Three screens built in code: a menu (Start, Continue, Quit; Escape quits, Enter
// starts), the game screen (Pause, a hidden Resume, Home; Escape pauses or resumes) and
// a screen with no keys of its own (Link). A bar over every screen holds Share.
struct KeysScene {
  engine::Scene scene;
  engine::Input input;
  engine::GameObject& canvas = engine::test::MakeCanvas(scene);
  std::array<engine::GameObject*, 10> screens{};
  engine::GameObject* bar = nullptr;
  std::string clicks;  // the buttons clicked, in order, each followed by a space
  game::KeyboardNavigation* keys = nullptr;

  KeysScene() {
    scene.Provide(input);
    for (int id = 0; id < 10; ++id) {
      screens[id] =
          &engine::test::MakeBox(scene, canvas, ("Screen" + std::to_string(id)).c_str(), {0, 0, 1080, 1920});
      screens[id]->SetActive(false);
    }
    AddButton(*screens[S::HOME], "Start", 0);
    AddButton(*screens[S::HOME], "Continue", 1);
    AddButton(*screens[S::HOME], "Quit", 2);
    AddButton(*screens[S::GAME], "Pause", 0);
    AddButton(*screens[S::GAME], "Resume", 0).GetGameObject().SetActive(false);
    AddButton(*screens[S::GAME], "Home", 1);
    AddButton(*screens[S::ABOUT], "Link", 0);
    bar = &engine::test::MakeBox(scene, canvas, "Bar", {0, 1700, 1080, 200});
    AddButton(*bar, "Share", 0);

    auto& shell = scene.CreateObject("Shell", nullptr, false).AddComponent<game::UIManager>();
    shell.allScreens.assign(screens.begin(), screens.end());
    keys = &scene.CreateObject("Keys").AddComponent<game::KeyboardNavigation>();
    keys->screens = &shell;
    keys->screenKeys.resize(10);
    keys->screenKeys[S::HOME] = {.back = {"Quit"}, .main = "Start"};
    keys->screenKeys[S::GAME] = {.back = {"Pause", "Resume"}};
    keys->sharedParts = {bar};
    Show(S::HOME);
  }
  engine::Button& AddButton(engine::GameObject& screen, const char* name, int row) {
    engine::GameObject& object =
        engine::test::MakeBox(scene, screen, name, {100, 100.0f + 200.0f * row, 300, 150});
    object.AddComponent<engine::Image>();
    auto& button = object.AddComponent<engine::Button>();
    button.handler = name;
    button.onClick = [this, name] { clicks += std::string(name) + " "; };
    return button;
  }
  engine::Button& ButtonOf(const char* name) const {
    return *canvas.FindChild(std::string("Screen") + std::to_string(S::HOME) + "/" + name)
                ->GetComponent<engine::Button>();
  }
  void Show(int id) {
    for (int i = 0; i < 10; ++i) screens[i]->SetActive(i == id);
  }
  // The keys go down together for one frame, then up for the next.
  void Press(std::initializer_list<Key> chord) {
    for (Key k : chord) input.KeyDown(k);
    input.BeginFrame();
    keys->Update();
    for (Key k : chord) input.KeyUp(k);
    input.BeginFrame();
    keys->Update();
  }
  [[nodiscard]] std::string FocusedName() const {
    const engine::Button* b = keys->Focused();
    return b ? b->handler : "none";
  }
};

TEST(KeyboardNavigation, EachKeyPressesTheButtonTheScreenDeclares) {
  struct Case {
    int screen;
    std::initializer_list<Key> chord;
    std::function<void(KeysScene&)> change;
    const char* clicked;
  };
  const auto none = [](KeysScene&) {};
  const Case cases[] = {
      {S::HOME, {Key::Escape}, none, "Quit "},
      {S::HOME, {Key::Back}, none, "Quit "},  // the phone's back button, a controller's B
      {S::HOME, {Key::Enter}, none, "Start "},
      {S::HOME, {Key::Space}, none, "Start "},  // a controller's A
      {S::HOME, {Key::Up}, none, ""},           // the arrows are not the menus'
      // A button that cannot be clicked ignores its key as it ignores a finger.
      {S::HOME,
       {Key::Enter},
       [](KeysScene& s) {
         s.ButtonOf("Start").GetTransform().SetLocalScale({0, 0, 0});
       },
       ""},
      {S::HOME, {Key::Escape}, [](KeysScene& s) { s.ButtonOf("Quit").GetGameObject().SetActive(false); }, ""},
      {S::HOME, {Key::Enter}, [](KeysScene& s) { s.ButtonOf("Start").interactable = false; }, ""},
      // In play Escape takes whichever of pause and resume is shown; Space is the steering's.
      {S::GAME, {Key::Escape}, none, "Pause "},
      {S::GAME,
       {Key::Escape},
       [](KeysScene& s) {
         s.screens[S::GAME]->FindChild("Pause")->SetActive(false);
         s.screens[S::GAME]->FindChild("Resume")->SetActive(true);
       },
       "Resume "},
      {S::GAME, {Key::Space}, none, ""},
      {S::GAME, {Key::Enter}, none, ""},
      {S::ABOUT, {Key::Escape}, none, ""},
      {S::ABOUT, {Key::Enter}, none, ""},
  };
  for (const Case& c : cases) {
    KeysScene s;
    s.Show(c.screen);
    c.change(s);
    s.Press(c.chord);
    EXPECT_EQ(s.clicks, c.clicked) << "screen " << c.screen << ", key " << KeyName(*c.chord.begin());
  }
}

TEST(KeyboardNavigation, TabWalksTheShownButtonsThenTheBarAndEnterPressesTheFocusedOne) {
  KeysScene s;
  EXPECT_EQ(s.FocusedName(), "none") << "a screen opens without a focus";
  s.ButtonOf("Continue").GetTransform().SetLocalScale({0, 0, 0});  // not grown in yet: skipped
  std::string walk;
  for (int i = 0; i < 4; ++i) {
    s.Press({Key::Tab});
    walk += s.FocusedName() + " ";
  }
  EXPECT_EQ(walk, "Start Quit Share Start ") << "in scene order, the bar last, round again";
  s.Press({Key::Shift, Key::Tab});
  EXPECT_EQ(s.FocusedName(), "Share") << "Shift+Tab goes back, round the start";
  s.Press({Key::Shift, Key::Tab});
  EXPECT_EQ(s.FocusedName(), "Quit");
  EXPECT_TRUE(s.ButtonOf("Quit").focused);
  EXPECT_FALSE(s.ButtonOf("Start").focused) << "one ring at a time";

  s.Press({Key::Enter});
  s.Press({Key::Space});
  EXPECT_EQ(s.clicks, "Quit Quit ") << "the focused button, not the main one";

  // Once the focused button is gone, Enter is the main button's again.
  s.ButtonOf("Quit").GetGameObject().SetActive(false);
  s.Press({Key::Enter});
  EXPECT_EQ(s.clicks, "Quit Quit Start ");
}

TEST(KeyboardNavigation, AnotherScreenStartsWithoutAFocusAndInPlayEnterPressesTheFocusedButton) {
  KeysScene s;
  s.Press({Key::Tab});
  ASSERT_EQ(s.FocusedName(), "Start");
  s.Show(S::GAME);
  s.Press({Key::Enter});
  EXPECT_EQ(s.FocusedName(), "none");
  EXPECT_FALSE(s.ButtonOf("Start").focused) << "no ring left behind for the next visit";
  EXPECT_EQ(s.clicks, "");

  s.Press({Key::Shift, Key::Tab});
  EXPECT_EQ(s.FocusedName(), "Share") << "from nothing, backwards starts at the last";
  s.Press({Key::Shift, Key::Tab});
  EXPECT_EQ(s.FocusedName(), "Home");
  s.Press({Key::Space});
  EXPECT_EQ(s.clicks, "") << "Space in play steers";
  s.Press({Key::Enter});
  EXPECT_EQ(s.clicks, "Home ");

  s.Show(-1);  // between two screens: no screen, no key does anything
  s.Press({Key::Tab});
  s.Press({Key::Escape});
  EXPECT_EQ(s.FocusedName(), "none");
  EXPECT_EQ(s.clicks, "Home ");
}

}  // namespace
