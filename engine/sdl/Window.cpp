#include "engine/sdl/Window.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "engine/platform/QuietStderr.h"

namespace engine {

namespace {

// The GL driver the context loads (swrast_dri.so under Xvfb, a *_dri.so on a real GPU)
// keeps a few allocations for the life of the process and is unloaded when the display
// closes, before the leak checker runs at exit. Its frames then have no module name
// ("<unknown module>") and the app's suppression, which names the driver, cannot apply:
// every windowed run of a sanitizer build would fail. Keeping the driver loaded to the
// end lets the report name it. Sanitizer builds only; others have no leak checker.
void KeepGlDriversLoadedForTheLeakChecker() {
#if defined(__SANITIZE_ADDRESS__)
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* found) {
        const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("_dri.so") != std::string_view::npos ||
            name.find("libgallium") != std::string_view::npos)
          static_cast<std::vector<std::string>*>(found)->emplace_back(name);
        return 0;
      },
      &drivers);
  // Outside the iteration, which holds the loader's lock. The handle is never closed.
  for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + SDL_GetError()); }

const char* ContextName(GlApi api) {
  return api == GlApi::Es ? "OpenGL ES 3.0 context" : "OpenGL 3.3 core context";
}

// What the next window's context is to be; read by SDL when the window is made.
void SetContextAttributes(GlApi api) {
  const bool es = api == GlApi::Es;
  SDL_GL_ResetAttributes();
  // Mesa offers ES on X through GLX as well as EGL; SDL asks GLX first and switches to
  // EGL by itself when GLX cannot make ES contexts.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, es ? 0 : SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}
}  // namespace

std::optional<GlApi> ParseGlApi(std::string_view text) noexcept {
  if (text == "desktop") return GlApi::Desktop;
  if (text == "es") return GlApi::Es;
  return std::nullopt;
}

const char* GlApiName(GlApi api) noexcept {
  switch (api) {
    case GlApi::Desktop:
      return "desktop";
    case GlApi::Es:
      return "es";
    case GlApi::Any:
      break;
  }
  return "any";
}

std::optional<std::pair<int, int>> Window::ParseSize(std::string_view text) noexcept {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto number = [](std::string_view part) -> std::optional<int> {
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) return std::nullopt;
    if (value < 1 || value > 16384) return std::nullopt;
    return value;
  };
  const auto w = number(text.substr(0, x));
  const auto h = number(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return std::pair{*w, *h};
}

Window::Window(const WindowOptions& options) : fullscreen(options.fullscreen) {
  // The touch screen's made-up mouse events and the mouse's made-up touches would
  // count twice; the backend reads each device as itself.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  {
    // Probing for a display that is not there makes the display libraries complain on
    // stderr; the game's own message below says what matters. A display that is named
    // is found without a word, and stderr is the whole process's: quieting it then would
    // only lose what other threads write meanwhile.
    std::optional<QuietStderr> quiet;
    if (!DisplayIsNamed()) quiet.emplace();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) Fail("SDL could not start its video");
  }
  // Without a display SDL falls back to drivers that draw nowhere: the game would run
  // unseen until killed. Those are only used when asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy" || driver.empty()) && !(asked && driver == asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("there is no display to show it on (DISPLAY and WAYLAND_DISPLAY are not set)");
  }

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  windowedWidth = options.width;
  windowedHeight = options.height;
  // Made at the screen's size when fullscreen: a desktop without a window manager
  // ignores the fullscreen request and would leave a phone-sized window in a corner.
  const auto desktop = fullscreen ? DesktopSize() : std::nullopt;
  // Desktop GL first unless ES is asked for; without it, ES. The window is made again for
  // the second try, since SDL picks the way it reaches the driver (GLX or EGL) with it.
  std::vector<GlApi> tries;
  if (options.gl != GlApi::Es) tries.push_back(GlApi::Desktop);
  if (options.gl != GlApi::Desktop) tries.push_back(GlApi::Es);
  std::string reasons;
  for (const GlApi wanted : tries) {
    SetContextAttributes(wanted);
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              desktop ? desktop->first : options.width,
                              desktop ? desktop->second : options.height, flags);
    if (!window) {
      const std::string reason = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      throw std::runtime_error("No window could be made: " + reason);
    }
    context = SDL_GL_CreateContext(window);
    if (context) {
      api = wanted;
      break;
    }
    const std::string reason = SDL_GetError();
    reasons += std::string(reasons.empty() ? "" : "; ") + "no " + ContextName(wanted) + ": " + reason;
    SDL_DestroyWindow(window);
    window = nullptr;
    if (tries.size() > 1 && wanted == GlApi::Desktop)
      spdlog::warn("No {} ({}); trying an {}", ContextName(wanted), reason, ContextName(GlApi::Es));
  }
  if (!context) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error(reasons);
  }
  SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
  KeepGlDriversLoadedForTheLeakChecker();
  // Game controllers start once the window is made: their start loads the device
  // library (udev), and a load waits for the dynamic loader, which the GL driver being
  // linked in on another thread (GlDriverPreload) may hold for a good part of a launch.
  // A window without them is still playable.
  controllersStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!controllersStarted) spdlog::warn("Game controllers cannot be used: {}", SDL_GetError());
  SetSwapInterval(options.vsync ? 1 : 0);
  RefreshSizes();
  int pointsWide = 0, pointsHigh = 0;
  SDL_GetWindowSize(window, &pointsWide, &pointsHigh);
  spdlog::info("Window {}x{} points, {}x{} pixels{}, {} (--gl {})", pointsWide, pointsHigh, drawableWidth,
               drawableHeight, fullscreen ? ", fullscreen" : "", ContextName(api), GlApiName(api));
}

Window::~Window() {
  backend.CloseControllers();
  if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
  if (window) SDL_DestroyWindow(window);
  if (controllersStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::DisplayIsNamed() noexcept {
  const auto named = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return named("DISPLAY") || named("WAYLAND_DISPLAY");
}

void Window::ReleaseContext() { SDL_GL_MakeCurrent(window, nullptr); }

void Window::ForgetThisThread() noexcept { SDL_TLSCleanup(); }

void Window::MakeContextCurrent() {
  if (SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context)) != 0)
    Fail("The window's GL context could not be made current");
}

void Window::KeepUntilExit(std::unique_ptr<Window> window) noexcept {
#if defined(__SANITIZE_ADDRESS__)
  // The leak check at the end stops every thread to scan it, and the software GL
  // driver's workers, which live as long as its display, can crash that scan: sanitizer
  // builds close the window the ordinary way.
  window.reset();
  return;
#endif
  try {
    // Never freed: still reachable at the end, so a leak checker does not count it.
    static auto* const kept = new std::vector<std::unique_ptr<Window>>();
    kept->push_back(std::move(window));
  } catch (...) {
    // Out of memory: the window closes the ordinary way as `window` goes.
  }
}

void Window::RefreshSizes() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
  backend.SetSizes(w, h, drawableWidth, drawableHeight);
  float diagonal = 0, horizontal = 0, vertical = 0;
  const int display = SDL_GetWindowDisplayIndex(window);
  // Displays report dots per point; a high-DPI drawable has more pixels per point.
  const float pixelsPerPoint = w > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(w) : 1.0f;
  if (display >= 0 && SDL_GetDisplayDPI(display, &diagonal, &horizontal, &vertical) == 0 && diagonal > 0)
    dpi = diagonal * pixelsPerPoint;
  else
    dpi = 96 * pixelsPerPoint;
}

WindowEvents Window::PumpEvents(Input& input) {
  WindowEvents events;
  SDL_Event event;
  while (SDL_PollEvent(&event)) backend.Handle(event, input, events);
  if (events.focusLost) focused = false;
  if (events.focusGained) focused = true;
  if (events.fullscreenToggled) SetFullscreen(!fullscreen);
  if (events.resized || events.fullscreenToggled) {
    const int oldWidth = drawableWidth, oldHeight = drawableHeight;
    RefreshSizes();
    events.resized = drawableWidth != oldWidth || drawableHeight != oldHeight || events.resized;
  }
  if (events.resized || !screenSent) {
    input.SetScreen(Screen());
    screenSent = true;
  }
  return events;
}

void Window::SetSwapInterval(int count) {
  // Adaptive vsync (late frames tear instead of waiting a whole refresh) where offered.
  const bool ok = count <= 0 ? SDL_GL_SetSwapInterval(0) == 0
                             : SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  if (!ok) spdlog::warn("The swap interval {} is not available: {}", count, SDL_GetError());
}

void Window::Present() { SDL_GL_SwapWindow(window); }

void Window::Show() { SDL_ShowWindow(window); }

std::optional<std::pair<int, int>> Window::DesktopSize() const {
  const int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(display, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return std::nullopt;
  return std::pair{mode.w, mode.h};
}

void Window::SetFullscreen(bool value) {
  // The size is set as well as the mode, for desktops without a window manager (see the
  // constructor); leaving fullscreen gives the window back its own size.
  if (value) {
    SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
    if (const auto desktop = DesktopSize()) SDL_SetWindowSize(window, desktop->first, desktop->second);
  }
  if (SDL_SetWindowFullscreen(window, value ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    spdlog::warn("Could not {} fullscreen: {}", value ? "enter" : "leave", SDL_GetError());
    if (value) SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    return;
  }
  if (!value) SDL_SetWindowSize(window, windowedWidth, windowedHeight);
  fullscreen = value;
  RefreshSizes();
}

}  // namespace engine
