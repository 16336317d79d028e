#include "app/App.h"
#include "engine/platform/ProcessExit.h"

// In sanitizer builds, the leak checker is told about what the system's GL and
// D-Bus libraries keep for the life of the process (a windowed run loads them);
// the game's own allocations are still checked. Unused in other builds.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libX11.so\n";
}

// Main has written and closed everything of the player's by the time it returns; the
// process then ends without the libraries' own teardown.
int main(int argc, char** argv) { engine::EndProcess(app::Main(argc, argv)); }
