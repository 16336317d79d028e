// The SDL input backend, fed made-up SDL events (no window needed): touches, the mouse,
// keys and a controller become engine::Input as the game reads it. The window's own tests
// live here too, beside the renderer they share the display with.

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/sdl/SdlInput.h"
#include "engine/sdl/Window.h"

namespace engine {
namespace {

// Positions are SDL's touch units, 0 to 1 across the window from the top-left corner. Fields not
// named here stay zero. SDL's finger ids are arbitrary, so tests pass values such as 1001 or 5555
// to tell them apart from the small numbers the game sees.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 7;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
// SDL_Event is a union, and motion and button events lay out x and y differently, so the member
// filled has to match the type. The motion's own button state stays zero: a drag is recognised
// only because the backend remembers an earlier button-down. The button argument has no effect on
// a motion.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}
// Only the keycode is filled in, not the scancode, so these tests cover keys by their meaning
// rather than their place on the keyboard.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat;
  return e;
}
// Window events share one outer type; what happened to the window goes in the inner event field.
SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}
// The pressed or released state field stays zero, so the type alone tells a press from a release.
SDL_Event ControllerButton(Uint32 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.button = button;
  return e;
}

// A high-DPI window: 540x960 points drawn as 1080x1920 pixels.
struct Backend : ::testing::Test {
  // Sizes go in before any event, since positions are scaled by them: points first, then pixels, a
  // factor of 2 both ways.
  Backend() { backend.SetSizes(540, 960, 1080, 1920); }
  // The result starts fresh on each call, so its flags speak for this one event. Touches and keys
  // gather in input instead, and tests read them after the next BeginFrame.
  WindowEvents Feed(const SDL_Event& e) {
    WindowEvents events;
    backend.Handle(e, input, events);
    return events;
  }
  SdlInput backend;
  Input input;
};

TEST_F(Backend, FingersAreTouchesInDrawablePixelsFromTheBottomLeft) {
  Feed(Finger(SDL_FINGERDOWN, 1001, 0.25f, 0.25f));  // a quarter in from the top-left
  Feed(Finger(SDL_FINGERDOWN, 1002, 1.0f, 1.0f));
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 2);
  // Real fingers count from 1; the mouse is finger 0.
  EXPECT_EQ(input.GetTouch(0).fingerId, 1);
  // x is 0.25 * 1080 = 270. y is flipped to count from the bottom: (1 - 0.25) * 1920 = 1440.
  EXPECT_EQ(input.GetTouch(0).position, (Vec2{270, 1440}));
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(1).fingerId, 2);
  EXPECT_EQ(input.GetTouch(1).position, (Vec2{1080, 0}));

  Feed(Finger(SDL_FINGERMOTION, 1001, 0.5f, 0.5f));
  Feed(Finger(SDL_FINGERUP, 1002, 1.0f, 1.0f));
  input.BeginFrame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(0).position, (Vec2{540, 960}));
  // A lifted finger stays in the list for one more frame, so the game can see it end.
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Ended);

  // A lifted finger's number is free again for the next one down.
  Feed(Finger(SDL_FINGERDOWN, 5555, 0.1f, 0.1f));
  input.BeginFrame();
  // The second frame has no new events: a resting finger must stay in the list without them.
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(1).fingerId, 2);
}

TEST_F(Backend, TheLeftMouseButtonIsTheMouseFingerScaledToPixels) {
  Feed(Mouse(SDL_MOUSEMOTION, 10, 10));  // moves with the button up are no touch
  input.BeginFrame();
  EXPECT_EQ(input.TouchCount(), 0);
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 0, 0));
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, Input::kMouseFingerId);
  // The middle of the top-left point is one pixel in from each edge at 2x.
  EXPECT_EQ(input.GetTouch(0).position, (Vec2{1, 1919}));
  // Half a point is added before scaling: (270 + 0.5) * 2 = 541 across, and 1920 - (480 + 0.5) * 2
  // = 959 up.
  Feed(Mouse(SDL_MOUSEMOTION, 270, 480));
  // Sent while the left button is held, so it must neither add a touch nor restart the drag, which
  // still reads as Moved.
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_BUTTON_RIGHT));  // other buttons are no touch
  input.BeginFrame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(0).position, (Vec2{541, 959}));
  Feed(Mouse(SDL_MOUSEBUTTONUP, 270, 480));
  input.BeginFrame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(Backend, MouseEventsMadeUpFromTouchesAreIgnored) {
  SDL_Event e = Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
  // SDL marks the mouse events it makes from touches with this id. Taking them too would count one
  // tap twice, as a finger and as the mouse.
  e.button.which = SDL_TOUCH_MOUSEID;
  Feed(e);
  input.BeginFrame();
  EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(Backend, KeysByTheirMeaningWithoutRepeats) {
  struct Case {
    SDL_Keycode sdl;
    Key key;
  };
  const Case cases[] = {{SDLK_UP, Key::Up},        {SDLK_DOWN, Key::Down},
                        {SDLK_LEFT, Key::Left},    {SDLK_RIGHT, Key::Right},
                        {SDLK_SPACE, Key::Space},  {SDLK_ESCAPE, Key::Escape},
                        {SDLK_RETURN, Key::Enter}, {SDLK_KP_ENTER, Key::Enter},
                        {SDLK_AC_BACK, Key::Back}, {SDLK_a, Key::A},
                        {SDLK_z, Key::Z},          {SDLK_0, Key::Num0},
                        {SDLK_9, Key::Num9},       {SDLK_F1, Key::F1},
                        {SDLK_F12, Key::F12},      {SDLK_TAB, Key::Tab},
                        {SDLK_LSHIFT, Key::Shift}, {SDLK_RSHIFT, Key::Shift}};
  for (const Case& c : cases) EXPECT_EQ(KeyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
  // A key the game has no name for gives nullopt, not some default key.
  EXPECT_EQ(KeyFromSdl(SDLK_CAPSLOCK), std::nullopt);

  Feed(KeyEvent(SDL_KEYDOWN, SDLK_LEFT));
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyDown(Key::Left));
  // Auto-repeat sends further key-downs while a key is held; they must leave it held without
  // counting as a new press.
  Feed(KeyEvent(SDL_KEYDOWN, SDLK_LEFT, true));
  input.BeginFrame();
  EXPECT_TRUE(input.GetKey(Key::Left));
  EXPECT_FALSE(input.GetKeyDown(Key::Left));
  Feed(KeyEvent(SDL_KEYUP, SDLK_LEFT));
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyUp(Key::Left));
}

TEST_F(Backend, F11AsksForFullscreenAndStillReachesTheGame) {
  EXPECT_TRUE(Feed(KeyEvent(SDL_KEYDOWN, SDLK_F11)).fullscreenToggled);
  // Only the press asks for the switch; if the release did too, one tap would toggle fullscreen
  // and straight back.
  EXPECT_FALSE(Feed(KeyEvent(SDL_KEYUP, SDLK_F11)).fullscreenToggled);
  input.BeginFrame();
  // Press and release both arrived before this frame began, and the press is still seen: a quick
  // tap is not lost.
  EXPECT_TRUE(input.GetKeyDown(Key::F11));
}

TEST_F(Backend, ControllerDpadAndButtonsPlayArrowsSpaceBackAndTab) {
  struct Case {
    Uint8 button;
    Key key;
    // True where the button also holds Shift: the left shoulder plays Shift+Tab, the right one
    // plain Tab.
    bool shifted;
  };
  for (const Case c :
       {Case{SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up, false},
        Case{SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down, false},
        Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left, false},
        Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right, false},
        Case{SDL_CONTROLLER_BUTTON_A, Key::Space, false}, Case{SDL_CONTROLLER_BUTTON_B, Key::Back, false},
        Case{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::Tab, false},
        Case{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::Tab, true}}) {
    Feed(ControllerButton(SDL_CONTROLLERBUTTONDOWN, c.button));
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(c.key)) << KeyName(c.key);
    EXPECT_EQ(input.GetKey(Key::Shift), c.shifted) << KeyName(c.key);
    // Each button is let go before the next case, so a key or Shift left held would show up in the
    // checks that follow.
    Feed(ControllerButton(SDL_CONTROLLERBUTTONUP, c.button));
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyUp(c.key)) << KeyName(c.key);
    EXPECT_FALSE(input.GetKey(Key::Shift)) << "the shoulder lets go of the shift it held";
  }
}

TEST_F(Backend, LosingFocusLetsGoOfEverythingHeld) {
  Feed(KeyEvent(SDL_KEYDOWN, SDLK_UP));
  Feed(Finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f));
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
  // This frame makes the key and both touches properly held before focus goes.
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 2);
  const WindowEvents lost = Feed(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_TRUE(lost.focusLost);
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyUp(Key::Up));
  // Cancelled touches, the mouse's included, stay listed for this one frame so the game can drop
  // what they were doing; the next frame has none.
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Canceled);
  // The finger's later lift is about a touch that is already gone.
  Feed(Finger(SDL_FINGERUP, 42, 0.5f, 0.5f));
  input.BeginFrame();
  EXPECT_EQ(input.TouchCount(), 0);
  EXPECT_TRUE(Feed(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)).focusGained);
}

TEST_F(Backend, QuitAndResizeAreReported) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_TRUE(Feed(quit).quitRequested);
  // Closing the window counts as quitting, just like SDL's own quit event.
  EXPECT_TRUE(Feed(WindowEvent(SDL_WINDOWEVENT_CLOSE)).quitRequested);
  EXPECT_TRUE(Feed(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)).resized);
  EXPECT_FALSE(Feed(WindowEvent(SDL_WINDOWEVENT_MOVED)).resized);
}

// Each side must be a whole number from 1 to 16384, joined by x or X, with nothing before, after
// or missing. The cases sit on both sides of the limit: 16384 passes, 16385 does not.
TEST(Window, ParseSize) {
  struct Case {
    const char* text;
    std::optional<std::pair<int, int>> expected;
  };
  const Case cases[] = {{"540x960", std::pair{540, 960}}, {"1080X2340", std::pair{1080, 2340}},
                        {"1x1", std::pair{1, 1}},         {"16384x16384", std::pair{16384, 16384}},
                        {"16385x100", std::nullopt},      {"0x960", std::nullopt},
                        {"-5x960", std::nullopt},         {"540", std::nullopt},
                        {"540x", std::nullopt},           {"x960", std::nullopt},
                        {"540x960x2", std::nullopt},      {" 540x960", std::nullopt},
                        {"5.5x960", std::nullopt},        {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(Window::ParseSize(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Window, ParseGlApiTakesItsOwnNamesOnly) {
  // Names must survive the round trip, so whatever GlApiName prints can be given back as a
  // setting.
  for (const GlApi api : {GlApi::Desktop, GlApi::Es}) EXPECT_EQ(ParseGlApi(GlApiName(api)), api);
  // Matching is exact: another case, a trailing space or a near synonym is refused rather than
  // guessed at.
  for (const char* text : {"", "any", "ES", "gles", "desktop ", "opengl"})
    EXPECT_EQ(ParseGlApi(text), std::nullopt) << '"' << text << '"';
}

}  // namespace
}  // namespace engine
