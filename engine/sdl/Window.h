#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context or an OpenGL ES 3.0
// one (the renderers draw the same pictures on either). The app owns one
// for a windowed run (headless runs have none). Portrait by default, as a phone is held;
// resizable; high-DPI, so every size the game sees is in drawable pixels; F11 toggles
// fullscreen; vsync on unless asked otherwise. The GL context lives as long as the window
// and is current on the thread that made it; a window opened on a worker thread (while
// the main thread does other work) is handed over with ReleaseContext there and
// MakeContextCurrent on the thread that uses it from then on.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/platform/Input.h"
#include "engine/sdl/GlApi.h"
#include "engine/sdl/SdlInput.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
  std::string title;  // the app's title
  int width = 540;    // window points
  int height = 960;
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;  // tests draw without showing anything
  GlApi gl = GlApi::Any;
};

class Window {
 public:
  // Throws std::runtime_error with the reason if no window or context of the asked
  // API can be had (no display, or a driver that is too old).
  explicit Window(const WindowOptions& options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Leaves the window, its context and SDL's video as they are until the process ends,
  // for a program about to end (engine::EndProcess): closing the display and the GL
  // driver takes longer than the rest of an exit, and the system takes them back with
  // the process. The window is not used again.
  static void KeepUntilExit(std::unique_ptr<Window> window) noexcept;

  // "540x960", as --size takes it, to a width and a height; nullopt unless both are
  // whole numbers from 1 to 16384.
  [[nodiscard]] static std::optional<std::pair<int, int>> ParseSize(std::string_view text) noexcept;

  // Whether the environment names a display (DISPLAY or WAYLAND_DISPLAY): a window can
  // only be had then, unless SDL_VIDEODRIVER asks for a driver that draws nowhere.
  [[nodiscard]] static bool DisplayIsNamed() noexcept;

  // Lets go of the context on this thread, so that another thread can make it current.
  void ReleaseContext();
  // Frees what SDL keeps for the calling thread (its current context, its error text):
  // for a thread of the app's own that opened a window and is done with SDL.
  static void ForgetThisThread() noexcept;
  // Makes the context current on this thread; throws std::runtime_error if it cannot be.
  void MakeContextCurrent();

  // Drains SDL's queue into `input`; once per frame, before Scene::RunFrame. The first
  // call and every resize also set Input's screen to the drawable size.
  WindowEvents PumpEvents(Input& input);
  // Shows the frame drawn since the last call (waiting for vsync when it is on).
  void Present();
  // Refreshes to wait per presented frame: 0 presents at once, 1 waits for the next
  // (adaptive where the driver offers it). A driver that refuses is logged once.
  void SetSwapInterval(int count);
  // Puts a window made hidden on the screen (nothing when it is shown already).
  void Show();

  [[nodiscard]] int DrawableWidth() const noexcept { return drawableWidth; }
  [[nodiscard]] int DrawableHeight() const noexcept { return drawableHeight; }
  [[nodiscard]] ScreenInfo Screen() const noexcept { return {drawableWidth, drawableHeight, dpi}; }
  void SetFullscreen(bool value);
  // The API the context speaks: Desktop or Es, never Any.
  [[nodiscard]] GlApi Api() const noexcept { return api; }

 private:
  void RefreshSizes();
  // The size of the display the window is on (the first before it exists), in points.
  [[nodiscard]] std::optional<std::pair<int, int>> DesktopSize() const;

  SDL_Window* window = nullptr;
  void* context = nullptr;  // SDL_GLContext
  SdlInput backend;
  int drawableWidth = 0;
  int drawableHeight = 0;
  float dpi = 96;
  bool fullscreen = false;
  int windowedWidth = 0;  // the size to go back to when leaving fullscreen
  int windowedHeight = 0;
  bool focused = true;
  bool screenSent = false;
  bool controllersStarted = false;
  GlApi api = GlApi::Desktop;
};

}  // namespace engine
