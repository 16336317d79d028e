#include "app/App.h"

// In sanitizer builds, the leak checker is told about what the system's GL and
// D-Bus libraries keep for the life of the process (a windowed run loads them);
// the game's own allocations are still checked. Unused in other builds.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libX11.so\n";
}

int main(int argc, char** argv) { return app::Main(argc, argv); }
