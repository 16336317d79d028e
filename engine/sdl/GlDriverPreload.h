#pragma once
// Opening the first window spends most of its time linking the system's OpenGL
// libraries and its driver into the process (a Mesa driver and the compiler it brings
// are tens of megabytes of symbols). PreloadGlDriver does that linking ahead, on
// whichever thread calls it, so a window made meanwhile on the main thread finds the
// libraries in place: the loader maps a library once, and a second open, even under
// another of its names or while the first is still under way, waits for and shares it.
// The libraries stay loaded to the end of the process, as the window's own would. Where
// the GL in use is not Mesa's but Mesa is installed beside it, Mesa is loaded for
// nothing: a worker thread's time and some address space, never the main thread's.

namespace engine {

// Loads libGL and, where the system has Mesa, its GLX library and its driver file
// (one file serves every Mesa driver name). Anything missing is skipped without a word:
// the window then loads what it needs itself, as it always could. Any thread, any time.
void PreloadGlDriver() noexcept;

}  // namespace engine
