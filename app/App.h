#pragma once
// The game program: reads the command line, sets up the data folder, the log and
// the content, builds the scene and runs it until it ends. main() is only this.

namespace app {

// Returns the process exit code: 0 for a normal end, 2 for a bad command line,
// script or override.
int Main(int argc, const char* const* argv);

}  // namespace app
