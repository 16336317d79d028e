// Keeps SDL's video open for the whole test program. Each drawing test makes and closes
// its own window; without this, SDL would unload the X and GL driver libraries after
// each one, and the leak checker could no longer name the libraries whose one-time
// allocations it finds at exit, so it could not be told to leave them out.

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

bool started = false;

class SdlVideoEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
  // Deliberately never quits: the libraries must stay loaded until the leak check runs.
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new SdlVideoEnvironment);

}  // namespace

// Allocations the system libraries make once and keep for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:swrast_dri.so\n"
         "leak:libLLVM-15.so\n";
}

// The leak check at exit stops every thread of the process to scan it, and Mesa's
// software rasteriser keeps worker threads that can crash that scan now and then.
// This program's leak check is off; the engine's own code is leak-checked by every
// other test program, and the renderer's steady frames by its allocation test.
extern "C" int __lsan_is_turned_off() { return 1; }
