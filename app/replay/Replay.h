#pragma once
// A replay: everything that decides a launch's play, so that the same build on the same
// content plays it again frame for frame. See docs/replays.md for the bytes.
//
//   "FHRP" version   then blocks: u32 length, u32 CRC-32 of the payload, payload
//   payload 'H'      the head: build, content, options, the starting files, the screen
//   payload 'F'      frames: each frame's time step and the input events fed before it
//   payload 'E'      the end: the recorder closed the file (a crash leaves it out)
//
// Frames are small tagged records: a run of frames at the same time step is one byte,
// a window's time steps are whole 1/480 s ticks (one byte each), and a touch at whole
// pixels takes a few bytes. Every block is checked by its CRC, so a damaged byte anywhere
// is caught before a frame is played.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/platform/Input.h"

namespace app::replay {

inline constexpr std::string_view kMagic = "FHRP";
inline constexpr std::uint8_t kFormatVersion = 1;
// A window's time steps are recorded in whole ticks of this many per second.
inline constexpr int kTicksPerSecond = 480;

// What a recorded frame fed into the input before its input step, in order.
struct FrameEvent {
  enum class Kind : std::uint8_t { Input, Screen, FocusLost };
  Kind kind = Kind::Input;
  engine::InputEvent input;
  engine::ScreenInfo screen;
  friend bool operator==(const FrameEvent& a, const FrameEvent& b) noexcept {
    return a.kind == b.kind && a.input.type == b.input.type && a.input.id == b.input.id &&
           a.input.position.x == b.input.position.x && a.input.position.y == b.input.position.y &&
           a.screen.width == b.screen.width && a.screen.height == b.screen.height &&
           a.screen.dpi == b.screen.dpi;
  }
};

struct Frame {
  float dt = 0;  // the unscaled time step the frame was run with
  std::vector<FrameEvent> events;
};

// A file of the data folder as it was when the launch began (settings, saves, the
// remote configuration's cache), by its path relative to the folder.
struct StartingFile {
  std::string path;
  std::string bytes;
};

struct Header {
  std::string build;    // BuildId() of the recording program
  std::string content;  // ContentHash() of its content folder
  std::uint64_t seed = 1;
  std::string world;  // --world (empty: the game's choice)
  int width = 0;      // --width (0: the game's choice)
  bool autoplay = false;
  std::vector<std::string> overrides;  // --set assignments, in order
  std::int64_t localTime = 0;          // the local clock's start, in date-time ticks
  engine::ScreenInfo screen;           // the input's screen at the start
  std::vector<StartingFile> files;
};

struct Replay {
  Header header;
  std::vector<Frame> frames;
  bool closed = false;    // the end block was there (the recorder finished the file)
  bool cutShort = false;  // the file ends inside a block (read with Tail::Keep only)
};

// Why a replay was refused. OtherBuild and OtherContent are whole replays this program
// must not play (another build's rules or content); Damaged is anything else.
enum class Problem : std::uint8_t { Damaged, OtherBuild, OtherContent };
struct Refusal {
  Problem problem = Problem::Damaged;
  std::string message;
};

// The files of the data folder a replay starts from, relative to it.
[[nodiscard]] const std::vector<std::string>& StartingFilePaths();

// This program's build: its version, the source revision it was built from and a
// constant that changes with the game's rules.
[[nodiscard]] const std::string& BuildId();
// A hash over the bytes and sorted relative paths of the content's files that change
// play (everything but pictures, sounds and pages), the same on every machine. Empty when
// the folder cannot be read.
[[nodiscard]] std::string ContentHash(const std::filesystem::path& content);

// The bytes of the head and of frames, as the recorder writes them as the game runs.
[[nodiscard]] std::string EncodeStart(const Header& header);
class FrameEncoder {
 public:
  // Appends the frame to the pending block.
  void Add(const Frame& frame);
  // The pending block (empty when there is none), ready to append to the file.
  [[nodiscard]] std::string TakeBlock();
  [[nodiscard]] std::size_t PendingBytes() const noexcept { return pending.size(); }

 private:
  void FlushIdle();
  std::string pending;
  float dt = 0;
  bool haveDt = false;
  std::uint32_t idle = 0;  // frames at dt with no events, not yet written
};
[[nodiscard]] std::string EncodeEnd();

// The whole replay in one go (tests, tools).
[[nodiscard]] std::string Encode(const Replay& replay);

// Reads a replay, checking every block and value. A file that ends after a whole block
// without the end block reads with closed = false. One cut inside a block after the head
// (what a crash mid-write leaves) is damaged, or with Tail::Keep reads as its whole blocks
// with cutShort = true, for playing back what was played.
enum class Tail : std::uint8_t { Refuse, Keep };
[[nodiscard]] std::variant<Replay, Refusal> Decode(std::string_view bytes, Tail tail = Tail::Refuse);
// Refuses a replay of another build or of other content than `content`'s hash.
[[nodiscard]] std::optional<Refusal> CheckMatches(const Header& header, const std::string& contentHash);

}  // namespace app::replay
