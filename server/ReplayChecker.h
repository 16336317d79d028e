#pragma once
// Plays an uploaded run's replay with the game itself and says what the run reached, so
// that a board takes only values a replay reaches. The game is a separate process (the
// game's program with --verify-replay), run with limits on its CPU time, memory and file
// sizes, no core, a wall-clock deadline after which it is killed, no inherited file
// descriptors, an empty scratch folder as its working and temporary folder, and its
// answer read from a pipe: a replay that crashes, loops or eats memory harms only its own
// process. At most a few run at once; the others wait a while, then are told to come back.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace server {

struct ReplaySummary {
  std::int64_t score = 0;
  std::int64_t area = 0;
  std::int64_t hits = 0;
  double seconds = 0;  // game seconds the run took
  std::string world;
  std::int64_t width = 0;
  std::int64_t frames = 0;
  bool bot = false;
  std::string build;
  std::string content;

  // What the run reached on a board: its score on best_score, its area on max_area.
  [[nodiscard]] std::int64_t ValueOn(std::string_view board) const {
    return board == "best_score" ? score : area;
  }
};

struct ReplayVerdict {
  enum class Outcome {
    kPlayed,       // the summary says what the run reached
    kOtherBuild,   // a replay of another build or other content: the game must be updated
    kDamaged,      // not a replay this program reads
    kOverLimits,   // the player crashed, was killed at a limit, or answered nonsense
    kBusy,         // every player was busy for too long: try again later
    kUnavailable,  // the player cannot be started here (the server's own fault)
  };
  Outcome outcome = Outcome::kDamaged;
  ReplaySummary summary;  // when played
  std::string error;      // the player's own words, when refused (for the log, not the caller)
};

// What a verifier does; the service holds one, or none (uploads taken as claimed).
class ReplayVerifier {
 public:
  virtual ~ReplayVerifier() = default;
  [[nodiscard]] virtual ReplayVerdict Verify(std::string_view replay) = 0;
};

struct ReplayCheckerOptions {
  std::filesystem::path program;  // the game's program
  std::filesystem::path content;  // its --content (empty: the program's own default)
  int atOnce = 2;                 // replays played at the same time
  std::chrono::milliseconds waitForSlot{10000};
  int cpuSeconds = 60;
  std::chrono::milliseconds wallTimeout{120000};
  std::int64_t memoryBytes = std::int64_t{2} << 30;  // address space (0: none)
  std::int64_t fileBytes = std::int64_t{64} << 20;   // largest file the game may write (its saves)
};

class ReplayChecker : public ReplayVerifier {
 public:
  explicit ReplayChecker(ReplayCheckerOptions options);
  [[nodiscard]] ReplayVerdict Verify(std::string_view replay) override;

  // The verdict a player's one line of output and exit status give (public for tests).
  [[nodiscard]] static ReplayVerdict ReadAnswer(std::string_view output, int exitCode);

 private:
  ReplayVerdict Play(std::string_view replay);

  ReplayCheckerOptions options_;
  std::mutex mutex_;
  std::condition_variable freed_;
  int running_ = 0;
};

// Base64 (RFC 4648, padded, no line breaks) to bytes; nothing when it is not that.
[[nodiscard]] std::optional<std::string> DecodeBase64(std::string_view text);
[[nodiscard]] std::string EncodeBase64(std::string_view bytes);

}  // namespace server
