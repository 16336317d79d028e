#include "engine/sdl/GlDriverPreload.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <string>

namespace engine {

namespace {

// Resolving every symbol now is the work being moved off the main thread.
void* Open(const char* file) noexcept { return dlopen(file, RTLD_NOW | RTLD_LOCAL); }

// The folder Mesa looks for drivers in: the first of LIBGL_DRIVERS_PATH if set, else
// "dri" beside the GLX library (where Debian and most distributions keep them).
std::string DriverFolder(void* glx) {
  if (const char* path = std::getenv("LIBGL_DRIVERS_PATH"); path && *path) {
    const std::string paths = path;
    return paths.substr(0, paths.find(':'));
  }
  link_map* map = nullptr;
  if (dlinfo(glx, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
  const std::string file = map->l_name;
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash) + "/dri";
}

}  // namespace

void PreloadGlDriver() noexcept {
  try {
    if (!Open("libGL.so.1")) return;
    void* glx = Open("libGLX_mesa.so.0");
    if (!glx) return;
    // Mesa's drivers share one file under many names (swrast, iris, radeonsi, ...):
    // whichever the display asks for, the loader finds it already mapped.
    const std::string folder = DriverFolder(glx);
    if (!folder.empty()) Open((folder + "/swrast_dri.so").c_str());
  } catch (...) {
    // Out of memory for a path: the window loads its driver itself.
  }
}

}  // namespace engine
