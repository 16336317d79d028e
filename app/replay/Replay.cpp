/*
 * Turns a recorded run into bytes and back, and tells whether a recording fits this build and
 * content. The bytes are a magic, a format version and then checksummed blocks: one head, blocks
 * of frames, and an end block if the recording was closed. FrameEncoder packs frames as they are
 * added, and Decode reads the blocks in order, carrying the time step from one to the next. The
 * writing and reading functions mirror each other field by field, so a change to one side needs
 * the same change on the other.
 */
#include "app/replay/Replay.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <fstream>
#include <system_error>

#include "game/core/constants/GridWidths.h"

#ifndef FERNHOLLOW_VERSION
#define FERNHOLLOW_VERSION "0.0.0"
#endif
#ifndef FERNHOLLOW_SOURCE_REVISION
#define FERNHOLLOW_SOURCE_REVISION "unknown"
#endif

namespace app::replay {

namespace {

// Raised by hand whenever the game's rules change in a way the source revision alone
// would not tell (a build from a tree with local changes).
constexpr int kRulesRevision = 1;

// Limits that keep a hostile file from making the reader or the game allocate or run
// without bound: 18 hours at 60 frames a second (a few bytes of idle frames must not
// stand for more than about 130 MB of frames read), and far more input than hands give.
constexpr std::size_t kMaxFrames = 4'000'000;
constexpr std::uint64_t kMaxEventsInFrame = 256;
constexpr std::size_t kMaxText = 256;
constexpr std::size_t kMaxOverrides = 64;
constexpr std::size_t kMaxFileBytes = 1 << 20;
constexpr float kMaxDt = 60;
constexpr int kMaxScreen = 1 << 15;
constexpr int kMaxFinger = 1 << 20;
constexpr float kMaxPosition = 1e7f;

// Block payload kinds.
constexpr char kHead = 'H';
constexpr char kFrames = 'F';
constexpr char kEnd = 'E';

// Frame record tags: the low two bits say the kind, the rest a number.
constexpr std::uint64_t kIdle = 0;     // n+1 frames at the current time step, no events
constexpr std::uint64_t kDtBits = 1;   // a frame at the time step whose float bits follow
constexpr std::uint64_t kDtTicks = 2;  // a frame at n ticks
constexpr std::uint64_t kEvents = 3;   // n events follow, fed before the next frame

// Event codes: the low four bits say the kind; kWholePixels marks a touch whose position
// is whole pixels, written as two signed numbers instead of two floats.
constexpr std::uint8_t kScreenCode = 6;
constexpr std::uint8_t kFocusLostCode = 7;
constexpr std::uint8_t kWholePixels = 0x10;

// Table-driven CRC-32, with the table built on first use. Starting from all ones makes leading
// zero bytes count; empty input gives 0.
std::uint32_t Crc32(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) c = table[(c ^ static_cast<std::uint8_t>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Low byte first on every machine: 0x01020304 is written as 04 03 02 01. Reader::U32 puts it
// together the same way.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
// Values under 128 take one byte, and a full 64-bit value takes ten.
void PutVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}
// Maps 0, -1, 1, -2 to 0, 1, 2, 3, so small negative numbers stay short as varints; a plain cast
// of -1 would take ten bytes.
std::uint64_t ZigZag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t UnZigZag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}
void PutFloat(std::string& out, float f) { PutU32(out, std::bit_cast<std::uint32_t>(f)); }
void PutText(std::string& out, std::string_view text) {
  PutVarint(out, text.size());
  out += text;
}

// The length counts the kind byte, so a block made here never has length 0, which Decode refuses.
// The checksum covers the kind and the body, but not the length.
std::string Block(char kind, std::string_view body) {
  std::string payload;
  payload.reserve(body.size() + 1);
  payload += kind;
  payload += body;
  std::string out;
  PutU32(out, static_cast<std::uint32_t>(payload.size()));
  PutU32(out, Crc32(payload));
  return out + payload;
}

// Reads a payload; any read past its end or any value out of range sets `bad`.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes(bytes) {}
  [[nodiscard]] bool AtEnd() const noexcept { return at >= bytes.size(); }
  [[nodiscard]] bool Bad() const noexcept { return bad; }
  // Past the end this gives 0 and sets `bad`, which is never cleared. Callers can therefore read
  // several values in a row and check Bad() once before using them.
  std::uint8_t Byte() {
    if (at >= bytes.size()) return Fail(), 0;
    return static_cast<std::uint8_t>(bytes[at++]);
  }
  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return v;
  }
  std::uint64_t Varint() {
    std::uint64_t v = 0;
    // Ten bytes at most, with shifts 0 to 63; a tenth byte that still announces another one is
    // refused.
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = Byte();
      if (bad) return 0;
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    return Fail(), 0;
  }
  float Float() { return std::bit_cast<float>(U32()); }
  std::string Text(std::size_t limit) {
    const std::uint64_t n = Varint();
    // The length is checked against the limit and the bytes left before anything is copied, so a
    // huge number in the file allocates nothing. `at` never passes the end, so the subtraction
    // cannot wrap.
    if (bad || n > limit || n > bytes.size() - at) return Fail(), std::string();
    std::string s(bytes.substr(at, n));
    at += n;
    return s;
  }
  void Fail() noexcept { bad = true; }

 private:
  std::string_view bytes;
  std::size_t at = 0;
  bool bad = false;
};

// Checks only the kind and that no unknown bit is set. Whether the whole-pixels flag suits the
// kind is left to ReadEvent: 0x17 passes here, but is refused there because a lost focus has no
// position.
bool IsEventCode(std::uint8_t code) {
  const std::uint8_t kind = code & 0x0F;
  return (code & ~(kWholePixels | 0x0F)) == 0 && kind <= kFocusLostCode;
}

void PutEvent(std::string& out, const FrameEvent& e) {
  if (e.kind == FrameEvent::Kind::FocusLost) {
    out += static_cast<char>(kFocusLostCode);
    return;
  }
  if (e.kind == FrameEvent::Kind::Screen) {
    out += static_cast<char>(kScreenCode);
    PutVarint(out, static_cast<std::uint64_t>(e.screen.width));
    PutVarint(out, static_cast<std::uint64_t>(e.screen.height));
    PutFloat(out, e.screen.dpi);
    return;
  }
  // The enum's own number goes into the file, so renumbering InputEventType changes the format.
  // Its values must also stay below kScreenCode, or they would be read back as a screen change or
  // a lost focus.
  const auto type = static_cast<std::uint8_t>(e.input.type);
  if (e.input.type == engine::InputEventType::KeyDown || e.input.type == engine::InputEventType::KeyUp) {
    out += static_cast<char>(type);
    PutVarint(out, static_cast<std::uint64_t>(e.input.id));
    return;
  }
  const engine::Vec2 p = e.input.position;
  // The integer form is used only where it gives back the same float. Negative zero would lose its
  // sign, so it goes as a float, and the 1e6 bound matches the one in ReadEvent. A touch at (12,
  // 700) needs three bytes for its position instead of eight.
  const bool whole = p.x == std::trunc(p.x) && p.y == std::trunc(p.y) && std::abs(p.x) < 1e6f &&
                     std::abs(p.y) < 1e6f && !(p.x == 0 && std::signbit(p.x)) &&
                     !(p.y == 0 && std::signbit(p.y));
  out += static_cast<char>(type | (whole ? kWholePixels : 0));
  PutVarint(out, ZigZag(e.input.id));
  if (whole) {
    PutVarint(out, ZigZag(static_cast<std::int64_t>(p.x)));
    PutVarint(out, ZigZag(static_cast<std::int64_t>(p.y)));
  } else {
    PutFloat(out, p.x);
    PutFloat(out, p.y);
  }
}

bool ReadEvent(Reader& r, FrameEvent& e) {
  const std::uint8_t code = r.Byte();
  if (r.Bad() || !IsEventCode(code)) return false;
  const std::uint8_t kind = code & 0x0F;
  if (kind == kFocusLostCode) {
    e.kind = FrameEvent::Kind::FocusLost;
    return code == kFocusLostCode;
  }
  if (kind == kScreenCode) {
    e.kind = FrameEvent::Kind::Screen;
    const std::uint64_t w = r.Varint(), h = r.Varint();
    const float dpi = r.Float();
    // The dpi test is a negated range so that NaN, which fails both comparisons, is refused too.
    // Width and height are checked while still 64 bits wide, before the casts to int.
    if (r.Bad() || code != kScreenCode || w < 1 || h < 1 || w > kMaxScreen || h > kMaxScreen ||
        !(dpi > 0 && dpi < 10000))
      return false;
    e.screen = {static_cast<int>(w), static_cast<int>(h), dpi};
    return true;
  }
  e.kind = FrameEvent::Kind::Input;
  e.input.type = static_cast<engine::InputEventType>(kind);
  if (e.input.type == engine::InputEventType::KeyDown || e.input.type == engine::InputEventType::KeyUp) {
    const std::uint64_t key = r.Varint();
    if (r.Bad() || (code & kWholePixels) || key >= engine::kKeyCount) return false;
    e.input.id = static_cast<int>(key);
    e.input.position = {};
    return true;
  }
  const std::int64_t finger = UnZigZag(r.Varint());
  if (r.Bad() || finger < -kMaxFinger || finger > kMaxFinger) return false;
  e.input.id = static_cast<int>(finger);
  if (code & kWholePixels) {
    // Declarators are initialised left to right, so x is read before y, as PutEvent wrote them. As
    // two function arguments the order would be unspecified.
    const std::int64_t x = UnZigZag(r.Varint()), y = UnZigZag(r.Varint());
    if (r.Bad() || std::abs(x) >= 1'000'000 || std::abs(y) >= 1'000'000) return false;
    e.input.position = {static_cast<float>(x), static_cast<float>(y)};
  } else {
    const float x = r.Float(), y = r.Float();
    if (r.Bad() || !(std::abs(x) <= kMaxPosition) || !(std::abs(y) <= kMaxPosition)) return false;
    e.input.position = {x, y};
  }
  return true;
}

// NaN fails both comparisons and is refused; a step of zero is valid.
bool ValidDt(float dt) { return dt >= 0 && dt <= kMaxDt; }

// The fields carry no names or tags, so their order here is the format, and ReadHead must take
// them in the same order. The counts before the overrides and files tell it how many to read.
std::string HeadBody(const Header& h) {
  std::string out;
  PutText(out, h.build);
  PutText(out, h.content);
  PutVarint(out, h.seed);
  PutText(out, h.world);
  PutVarint(out, static_cast<std::uint64_t>(h.width));
  out += static_cast<char>(h.autoplay ? 1 : 0);
  PutVarint(out, h.overrides.size());
  for (const std::string& o : h.overrides) PutText(out, o);
  PutVarint(out, ZigZag(h.localTime));
  PutVarint(out, static_cast<std::uint64_t>(h.screen.width));
  PutVarint(out, static_cast<std::uint64_t>(h.screen.height));
  PutFloat(out, h.screen.dpi);
  PutVarint(out, h.files.size());
  for (const StartingFile& f : h.files) {
    PutText(out, f.path);
    PutVarint(out, f.bytes.size());
    out += f.bytes;
  }
  return out;
}

// On failure `h` may be left partly filled, and Decode then drops the whole replay. The payload
// must also be used up exactly, so extra bytes after the last file count as damage.
bool ReadHead(Reader& r, Header& h) {
  h.build = r.Text(kMaxText);
  h.content = r.Text(kMaxText);
  h.seed = r.Varint();
  h.world = r.Text(kMaxText);
  const std::uint64_t width = r.Varint();
  const std::uint8_t autoplay = r.Byte();
  const std::uint64_t overrides = r.Varint();
  if (r.Bad() || autoplay > 1 || overrides > kMaxOverrides) return false;
  // Width 0 passes without being in the list; any other value must be one of the built grid
  // widths.
  if (width != 0 && std::find(game::kBuiltGridWidths.begin(), game::kBuiltGridWidths.end(),
                              static_cast<int>(width)) == game::kBuiltGridWidths.end())
    return false;
  h.width = static_cast<int>(width);
  h.autoplay = autoplay == 1;
  for (std::uint64_t i = 0; i < overrides; ++i) h.overrides.push_back(r.Text(kMaxText));
  h.localTime = UnZigZag(r.Varint());
  const std::uint64_t w = r.Varint(), ht = r.Varint();
  const float dpi = r.Float();
  if (r.Bad() || w < 1 || ht < 1 || w > kMaxScreen || ht > kMaxScreen || !(dpi > 0 && dpi < 10000))
    return false;
  h.screen = {static_cast<int>(w), static_cast<int>(ht), dpi};
  const std::uint64_t files = r.Varint();
  // Each file must have a listed path and no path may come twice, so a valid head never holds more
  // files than the list does. Checking the count first stops a larger number before the loop.
  if (r.Bad() || files > StartingFilePaths().size()) return false;
  for (std::uint64_t i = 0; i < files; ++i) {
    StartingFile f;
    f.path = r.Text(kMaxText);
    f.bytes = r.Text(kMaxFileBytes);
    const auto& known = StartingFilePaths();
    if (r.Bad() || std::find(known.begin(), known.end(), f.path) == known.end()) return false;
    for (const StartingFile& other : h.files)
      if (other.path == f.path) return false;
    h.files.push_back(std::move(f));
  }
  return !r.Bad() && r.AtEnd();
}

// `dt`, `haveDt` and `waiting` belong to Decode and outlive the block. A later block may open with
// idle frames that repeat the step set in an earlier one, because FrameEncoder keeps its step
// across TakeBlock.
bool ReadFrames(Reader& r, std::vector<Frame>& frames, float& dt, bool& haveDt,
                std::vector<FrameEvent>& waiting) {
  const auto addFrame = [&] {
    if (!haveDt || frames.size() >= kMaxFrames) return false;
    // Gives the waiting events to this frame. The clear() after the move is needed because a
    // moved-from vector has no guaranteed content.
    frames.push_back(Frame{dt, std::move(waiting)});
    waiting.clear();
    return true;
  };
  while (!r.AtEnd()) {
    const std::uint64_t tag = r.Varint();
    if (r.Bad()) return false;
    const std::uint64_t n = tag >> 2;
    switch (tag & 3) {
      case kIdle:
        // A frame with events is always written alone.
        if ((!waiting.empty() && n != 0) || n >= kMaxFrames - frames.size()) return false;
        // Runs n + 1 times: tag 16 has n = 4 and stands for five frames. The check above compares
        // n with the room left, so a huge n is refused before a frame is added.
        for (std::uint64_t i = 0; i <= n; ++i)
          if (!addFrame()) return false;
        break;
      case kDtBits: {
        const float f = r.Float();
        if (r.Bad() || n != 0 || !ValidDt(f)) return false;
        dt = f;
        haveDt = true;
        if (!addFrame()) return false;
        break;
      }
      case kDtTicks:
        if (n > static_cast<std::uint64_t>(kMaxDt) * kTicksPerSecond) return false;
        // Must stay the same division that FrameEncoder::Add tests with, since the encoder chooses
        // ticks only when this result equals the original step.
        dt = static_cast<float>(n) / static_cast<float>(kTicksPerSecond);
        haveDt = true;
        if (!addFrame()) return false;
        break;
      default:
        // A frame has at most one group of events, so a second group before its frame is refused,
        // as is an empty one.
        if (n == 0 || n > kMaxEventsInFrame || !waiting.empty()) return false;
        for (std::uint64_t i = 0; i < n; ++i) {
          FrameEvent e;
          if (!ReadEvent(r, e)) return false;
          waiting.push_back(e);
        }
        break;
    }
  }
  return true;
}

}  // namespace

// ReadHead accepts no path outside this list, so removing an entry makes replays that carry that
// file unreadable.
const std::vector<std::string>& StartingFilePaths() {
  static const std::vector<std::string> paths = {"settings.toml", "SysConfig/rwd/sysr.fox",
                                                 "SysConfig/rwd/syslbs.fox", "SysConfig/rwd/sysptr.fox",
                                                 "SysConfig/rwd/sysrcg.fox"};
  return paths;
}

const std::string& BuildId() {
  // With neither macro set by the build this gives "0.0.0+unknown.r1". CheckMatches compares the
  // whole string, so a change in any part turns older replays away.
  static const std::string id = std::string(FERNHOLLOW_VERSION) + "+" + FERNHOLLOW_SOURCE_REVISION + ".r" +
                                std::to_string(kRulesRevision);
  return id;
}

// Gives 16 hex digits, or an empty string when the folder cannot be walked or a file cannot be
// opened. Files ending in .png, .html or .md are left out, so editing them keeps old replays
// matching.
std::string ContentHash(const std::filesystem::path& content) {
  std::error_code ec;
  std::vector<std::pair<std::string, std::filesystem::path>> files;
  for (auto it = std::filesystem::recursive_directory_iterator(content, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string ext = it->path().extension().string();
    if (ext == ".png" || ext == ".html" || ext == ".md") continue;
    files.emplace_back(std::filesystem::relative(it->path(), content, ec).generic_string(), it->path());
  }
  if (ec) return {};
  // Sorted by path bytes, so every machine walks the files in one order.
  std::sort(files.begin(), files.end());
  // FNV-1a, 64 bits, over each path and its bytes, each preceded by its length.
  std::uint64_t h = 0xcbf29ce484222325ull;
  // The length in front keeps the borders between pieces in the hash: without it, a file "ab"
  // holding "c" and a file "a" holding "bc" would mix the same bytes.
  const auto mix = [&h](std::string_view bytes) {
    std::string length;
    PutVarint(length, bytes.size());
    for (const char c : length + std::string(bytes)) {
      h ^= static_cast<std::uint8_t>(c);
      h *= 0x100000001b3ull;
    }
  };
  for (const auto& [name, path] : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    mix(name);
    mix(bytes);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(16, '0');
  // Fills from the last digit back, taking the low four bits each time, so leading zeros are kept
  // and the length is fixed.
  for (int i = 15; i >= 0; --i, h >>= 4) hex[static_cast<std::size_t>(i)] = kDigits[h & 0xF];
  return hex;
}

std::string EncodeStart(const Header& header) {
  std::string out(kMagic);
  out += static_cast<char>(kFormatVersion);
  return out + Block(kHead, HeadBody(header));
}

// Stores the count less one, since an empty run is never written. Five idle frames give tag 16,
// and up to 32 fit in a single byte.
void FrameEncoder::FlushIdle() {
  if (idle == 0) return;
  PutVarint(pending, (static_cast<std::uint64_t>(idle - 1) << 2) | kIdle);
  idle = 0;
}

void FrameEncoder::Add(const Frame& frame) {
  if (!frame.events.empty()) {
    // The idle frames counted so far came before these events, so their tag has to be written
    // first.
    FlushIdle();
    PutVarint(pending, (static_cast<std::uint64_t>(frame.events.size()) << 2) | kEvents);
    for (const FrameEvent& e : frame.events) PutEvent(pending, e);
  }
  // Compares the bits rather than the values, so a run repeats one exact float.
  if (haveDt && std::bit_cast<std::uint32_t>(frame.dt) == std::bit_cast<std::uint32_t>(dt)) {
    // Events belong to the frame right after them: such a frame is never part of a run.
    ++idle;
    if (!frame.events.empty()) FlushIdle();
    return;
  }
  FlushIdle();
  // Ticks are a shorter form for steps that are whole ticks. If dividing the rounded count does
  // not give back the same float, the step goes as its four raw bytes, so no rounding error enters
  // the replay.
  const float ticks = std::round(frame.dt * static_cast<float>(kTicksPerSecond));
  if (ticks >= 0 && ticks < 1 << 20 &&
      static_cast<float>(ticks) / static_cast<float>(kTicksPerSecond) == frame.dt) {
    PutVarint(pending, (static_cast<std::uint64_t>(ticks) << 2) | kDtTicks);
  } else {
    PutVarint(pending, kDtBits);
    PutFloat(pending, frame.dt);
  }
  dt = frame.dt;
  haveDt = true;
}

// Gives an empty string when no frame was added since the last call. The current step is kept, so
// a block may rely on the ones before it and they must be stored in the order taken.
std::string FrameEncoder::TakeBlock() {
  FlushIdle();
  if (pending.empty()) return {};
  std::string block = Block(kFrames, pending);
  pending.clear();
  return block;
}

std::string EncodeEnd() { return Block(kEnd, {}); }

std::string Encode(const Replay& replay) {
  std::string out = EncodeStart(replay.header);
  FrameEncoder frames;
  for (const Frame& f : replay.frames) frames.Add(f);
  out += frames.TakeBlock();
  if (replay.closed) out += EncodeEnd();
  return out;
}

// Refuses another format version before reading any block, since the layout after that byte could
// differ. Every failure returns a Refusal in place of the frames read so far, except a cut-off
// tail that the caller asked to keep.
std::variant<Replay, Refusal> Decode(std::string_view bytes, Tail tail) {
  const auto damaged = [](std::string why) { return Refusal{Problem::Damaged, "damaged replay: " + why}; };
  if (bytes.size() < kMagic.size() + 1 || bytes.substr(0, kMagic.size()) != kMagic)
    return damaged("not a replay file");
  if (static_cast<std::uint8_t>(bytes[kMagic.size()]) != kFormatVersion)
    return Refusal{Problem::OtherBuild, "replay of another format version (" +
                                            std::to_string(static_cast<std::uint8_t>(bytes[kMagic.size()])) +
                                            ", this build reads " + std::to_string(kFormatVersion) + ")"};
  Replay replay;
  std::size_t at = kMagic.size() + 1;
  bool haveHead = false, haveDt = false;
  float dt = 0;
  std::vector<FrameEvent> waiting;
  while (at < bytes.size()) {
    if (replay.closed) return damaged("bytes after the end");
    // Eight bytes are the length and the checksum in front of each payload. With fewer left
    // neither is read, and the short-circuit below keeps the subtraction from wrapping.
    const bool headerWhole = bytes.size() - at >= 8;
    Reader frame(bytes.substr(at, 8));
    const std::uint32_t length = headerWhole ? frame.U32() : 0;
    const std::uint32_t crc = headerWhole ? frame.U32() : 0;
    if (!headerWhole || length > bytes.size() - at - 8) {
      // A recording that stopped in the middle of a block still gives the whole blocks before the
      // cut, marked by cutShort. Without a head there is nothing to keep. A failed checksum or
      // bytes after the end are refused even with Tail::Keep.
      if (tail == Tail::Keep && haveHead) {
        replay.cutShort = true;
        break;
      }
      return damaged("cut short");
    }
    at += 8;
    // The kind is read from payload[0] and the rest from substr(1), so both need at least one
    // byte.
    if (length == 0) return damaged("an empty block");
    const std::string_view payload = bytes.substr(at, length);
    at += length;
    if (Crc32(payload) != crc) return damaged("a block fails its check");
    Reader r(payload.substr(1));
    switch (payload[0]) {
      case kHead:
        if (haveHead || !ReadHead(r, replay.header)) return damaged("bad head");
        haveHead = true;
        break;
      case kFrames:
        if (!haveHead || !ReadFrames(r, replay.frames, dt, haveDt, waiting)) return damaged("bad frames");
        break;
      case kEnd:
        if (!haveHead || !r.AtEnd()) return damaged("bad end");
        replay.closed = true;
        break;
      default:
        return damaged("unknown block");
    }
  }
  if (!haveHead) return damaged("no head");
  // FrameEncoder::Add writes a frame's events and the frame itself together, so whole blocks from
  // it leave nothing waiting.
  if (!waiting.empty()) return damaged("events after the last frame");
  return replay;
}

std::optional<Refusal> CheckMatches(const Header& header, const std::string& contentHash) {
  // The build is compared first, so when both differ only the build is reported.
  if (header.build != BuildId())
    return Refusal{Problem::OtherBuild,
                   "replay of another build (" + header.build + "; this is " + BuildId() + ")"};
  if (header.content != contentHash)
    return Refusal{Problem::OtherContent,
                   "replay of other content (" + header.content + "; this content is " + contentHash + ")"};
  return std::nullopt;
}

}  // namespace app::replay
