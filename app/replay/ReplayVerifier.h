#pragma once
// Plays one replay headless, as fast as it runs, and says what its run reached: what a
// server calls to accept a score only when the game itself reaches it. No window, no
// sound and no network; the game's saves go to a scratch folder of its own that is
// removed afterwards, laid out from the files the replay began with.

#include <filesystem>
#include <string>
#include <string_view>

#include "app/replay/Replay.h"

namespace app::replay {

struct Verdict {
  bool ok = false;
  Problem problem = Problem::Damaged;  // when not ok
  std::string error;                   // when not ok
  int score = 0;
  int area = 0;
  int hits = 0;
  double seconds = 0;  // game seconds played
  std::string world;
  int width = 0;
  std::size_t frames = 0;
  bool bot = false;  // the recording had the bot play (--autoplay)
  std::string build;
  std::string content;
};

// Plays `bytes` on the content in `content`. `contentHash` is ContentHash(content),
// for a caller that verifies many replays on the same content (empty: computed here).
// Not while another game scene lives in the process: the game's buses are the process's.
[[nodiscard]] Verdict VerifyReplay(std::string_view bytes, const std::filesystem::path& content,
                                   std::string contentHash = {});

// The verdict as one line of JSON (without the line end):
//   {"ok":true,"score":N,"area":N,"hits":N,"seconds":S,"world":"x1","width":6,"frames":N,...}
//   {"ok":false,"error":"...","reason":"damaged"|"other build"|"other content"}
[[nodiscard]] std::string VerdictJson(const Verdict& verdict);

}  // namespace app::replay
