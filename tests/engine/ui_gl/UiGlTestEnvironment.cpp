// The leak check at exit stops every thread of the process to scan it, and Mesa's
// software rasteriser keeps worker threads that can crash that scan now and then. This
// program's leak check is off; the UI logic has no allocations of its own that outlive
// a test, and the engine's code is leak-checked by the other test programs.
extern "C" int __lsan_is_turned_off() { return 1; }
