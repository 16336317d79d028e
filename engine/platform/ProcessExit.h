#pragma once
// The end of the game's process, once everything the player has is written (saves,
// settings, the trace, a replay) and the game's own objects are gone: the log and the
// standard streams are flushed and the process ends at once. What an ordinary return
// from main() would still do is undo what the system takes back anyway (the GL driver's
// threads and caches, the libraries' own teardown), which takes longer than the rest of
// the exit put together. Sanitizer builds run their leak check first, as at any exit.

namespace engine {

[[noreturn]] void EndProcess(int code) noexcept;

}  // namespace engine
