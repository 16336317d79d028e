// The replay's bytes: what goes in comes out, any damage is refused before a frame is
// played, another build or other content is told apart from damage, the content's hash
// does not depend on where or in which order its files were made, and the verifier plays
// a replay to the same result every time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "app/replay/Replay.h"
#include "app/replay/ReplayVerifier.h"

namespace {

using app::replay::Decode;
using app::replay::Encode;
using app::replay::Frame;
using app::replay::FrameEvent;
using app::replay::Problem;
using app::replay::Refusal;
using app::replay::Replay;
using engine::InputEvent;
using engine::InputEventType;

FrameEvent Touch(InputEventType type, int finger, float x, float y) {
  return {.kind = FrameEvent::Kind::Input, .input = {type, finger, {x, y}}};
}
FrameEvent KeyEvent(InputEventType type, engine::Key key) {
  return {.kind = FrameEvent::Kind::Input, .input = {type, static_cast<int>(key), {}}};
}

Replay Sample() {
  Replay r;
  r.header = {.build = app::replay::BuildId(),
              .content = "0123456789abcdef",
              .seed = 18446744073709551615ull,
              .world = "x7",
              .width = 10,
              .autoplay = false,
              .overrides = {"PlayerController.speed=3"},
              .localTime = 639'028'656'000'000'000,
              .screen = {540, 960, 96},
              .files = {{"SysConfig/rwd/sysptr.fox", std::string("\0\1saved", 7)}}};
  const float windowSteps[] = {8.0f / 480, 9.0f / 480, 8.0f / 480, 2.5f};
  for (float dt : windowSteps) r.frames.push_back({dt, {}});
  for (int i = 0; i < 300; ++i) r.frames.push_back({1 / 60.0f, {}});  // a run of idle frames
  r.frames.push_back(
      {1 / 60.0f,
       {Touch(InputEventType::TouchDown, 0, 270, 480), Touch(InputEventType::TouchMove, 0, -3, 1e6f),
        Touch(InputEventType::TouchUp, 0, 270.25f, -0.0f)}});
  r.frames.push_back({0.0f, {KeyEvent(InputEventType::KeyDown, engine::Key::Shift)}});
  r.frames.push_back({0.0f, {KeyEvent(InputEventType::KeyUp, engine::Key::Shift)}});
  r.frames.push_back({1e-4f,
                      {{.kind = FrameEvent::Kind::Screen, .screen = {1280, 720, 144}},
                       {.kind = FrameEvent::Kind::FocusLost},
                       Touch(InputEventType::TouchCancel, -7, 0.5f, 0.5f)}});
  for (int i = 0; i < 3; ++i) r.frames.push_back({1 / 30.0f, {}});
  r.closed = true;
  return r;
}

void ExpectSameFrames(const std::vector<Frame>& got, const std::vector<Frame>& want, std::size_t count) {
  ASSERT_LE(count, want.size());
  ASSERT_EQ(got.size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i].dt), std::bit_cast<std::uint32_t>(want[i].dt))
        << "frame " << i;
    EXPECT_EQ(got[i].events, want[i].events) << "frame " << i;
  }
}

TEST(ReplayFormat, EverythingWrittenReadsBackExactly) {
  const Replay sample = Sample();
  auto decoded = Decode(Encode(sample));
  ASSERT_TRUE(std::holds_alternative<Replay>(decoded)) << std::get<Refusal>(decoded).message;
  const Replay& r = std::get<Replay>(decoded);
  EXPECT_EQ(r.header.build, sample.header.build);
  EXPECT_EQ(r.header.content, sample.header.content);
  EXPECT_EQ(r.header.seed, sample.header.seed);
  EXPECT_EQ(r.header.world, "x7");
  EXPECT_EQ(r.header.width, 10);
  EXPECT_EQ(r.header.overrides, sample.header.overrides);
  EXPECT_EQ(r.header.localTime, sample.header.localTime);
  EXPECT_EQ(r.header.screen.width, 540);
  EXPECT_EQ(r.header.screen.dpi, 96);
  ASSERT_EQ(r.header.files.size(), 1u);
  EXPECT_EQ(r.header.files[0].bytes, sample.header.files[0].bytes);
  EXPECT_TRUE(r.closed);
  ExpectSameFrames(r.frames, sample.frames, sample.frames.size());
  // -0 is kept as it is: a whole-pixel position would turn it into +0.
  EXPECT_TRUE(std::signbit(r.frames[304].events[2].input.position.y));
}

TEST(ReplayFormat, IdleFramesAndWindowStepsTakeAByteOrLess) {
  Replay r = Sample();
  r.frames.clear();
  const std::size_t empty = Encode(r).size();
  for (int i = 0; i < 36'000; ++i) r.frames.push_back({1 / 60.0f, {}});
  EXPECT_LT(Encode(r).size() - empty, 36'000u / 50) << "ten minutes of frames without input";
  r.frames.clear();
  for (int i = 0; i < 36'000; ++i) r.frames.push_back({static_cast<float>(7 + i % 3) / 480, {}});
  EXPECT_LT(Encode(r).size() - empty, 36'000u * 11 / 10) << "a window's time steps in ticks";
}

// Every byte changed, one at a time, is refused: the blocks' checks see it. Only the
// format's version byte reads as another build's.
TEST(ReplayFormat, AnyChangedByteIsRefused) {
  const std::string bytes = Encode(Sample());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    for (const std::uint8_t flip : {0x01, 0x80}) {
      std::string damaged = bytes;
      damaged[i] = static_cast<char>(damaged[i] ^ flip);
      auto decoded = Decode(damaged);
      ASSERT_TRUE(std::holds_alternative<Refusal>(decoded)) << "byte " << i;
      EXPECT_EQ(std::get<Refusal>(decoded).problem, i == 4 ? Problem::OtherBuild : Problem::Damaged)
          << "byte " << i;
    }
  }
}

// A file cut anywhere is refused, or, when the cut falls between blocks (a crash of the
// recorder), reads as the frames of its whole blocks: never as frames that were not played.
TEST(ReplayFormat, ACutFileIsRefusedOrReadsWhatWasWhole) {
  Replay sample = Sample();
  // Three frame blocks, as a recorder writes them while the game runs.
  std::string bytes = app::replay::EncodeStart(sample.header);
  app::replay::FrameEncoder encoder;
  std::vector<std::size_t> blockEnds, framesAt;
  for (std::size_t i = 0; i < sample.frames.size(); ++i) {
    encoder.Add(sample.frames[i]);
    if (i == 10 || i == 305 || i + 1 == sample.frames.size()) {
      bytes += encoder.TakeBlock();
      blockEnds.push_back(bytes.size());
      framesAt.push_back(i + 1);
    }
  }
  const std::size_t headEnd = app::replay::EncodeStart(sample.header).size();
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    auto decoded = Decode(std::string_view(bytes).substr(0, cut));
    std::size_t whole = 0;
    bool atBoundary = cut == headEnd;
    for (std::size_t b = 0; b < blockEnds.size(); ++b) {
      if (cut == blockEnds[b]) atBoundary = true;
      if (cut >= blockEnds[b]) whole = framesAt[b];
    }
    if (!atBoundary) {
      ASSERT_TRUE(std::holds_alternative<Refusal>(decoded)) << "cut at " << cut;
      EXPECT_EQ(std::get<Refusal>(decoded).problem, Problem::Damaged);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<Replay>(decoded)) << "cut at " << cut;
    EXPECT_FALSE(std::get<Replay>(decoded).closed);
    ExpectSameFrames(std::get<Replay>(decoded).frames, sample.frames, whole);
  }
  // Played back, a cut anywhere after the head keeps the whole blocks before it.
  for (std::size_t cut = headEnd; cut < bytes.size(); ++cut) {
    auto decoded = Decode(std::string_view(bytes).substr(0, cut), app::replay::Tail::Keep);
    ASSERT_TRUE(std::holds_alternative<Replay>(decoded)) << "cut at " << cut;
    std::size_t whole = 0;
    bool atBoundary = cut == headEnd;
    for (std::size_t b = 0; b < blockEnds.size(); ++b) {
      if (cut == blockEnds[b]) atBoundary = true;
      if (cut >= blockEnds[b]) whole = framesAt[b];
    }
    EXPECT_EQ(std::get<Replay>(decoded).cutShort, !atBoundary) << "cut at " << cut;
    ExpectSameFrames(std::get<Replay>(decoded).frames, sample.frames, whole);
  }
}

// A few bytes cannot stand for more frames than the reader takes: the run of idle frames
// is refused before anything is held for it.
TEST(ReplayFormat, AReplayOfEndlessIdleFramesIsRefused) {
  const Replay sample = Sample();
  app::replay::FrameEncoder encoder;
  for (int i = 0; i < 4'000'001; ++i) encoder.Add({1 / 60.0f, {}});
  const std::string bytes = app::replay::EncodeStart(sample.header) + encoder.TakeBlock();
  EXPECT_LT(bytes.size(), 200u);
  auto decoded = Decode(bytes);
  ASSERT_TRUE(std::holds_alternative<Refusal>(decoded));
  EXPECT_EQ(std::get<Refusal>(decoded).problem, Problem::Damaged);
}

TEST(ReplayFormat, OtherBuildAndOtherContentAreToldApart) {
  app::replay::Header h = Sample().header;
  EXPECT_FALSE(app::replay::CheckMatches(h, h.content));
  const auto content = app::replay::CheckMatches(h, "fedcba9876543210");
  ASSERT_TRUE(content);
  EXPECT_EQ(content->problem, Problem::OtherContent);
  h.build = "0.0.9+abcdef.r1";
  const auto build = app::replay::CheckMatches(h, h.content);
  ASSERT_TRUE(build);
  EXPECT_EQ(build->problem, Problem::OtherBuild);
  EXPECT_NE(build->message.find("another build"), std::string::npos);
}

// The same files made in another order in another folder hash the same; a changed byte
// of something that plays changes the hash, a picture does not.
TEST(ReplayFormat, TheContentHashDependsOnWhatPlaysOnly) {
  const auto root = std::filesystem::temp_directory_path() / ("fh-replay-hash-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  const auto write = [](const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  };
  write(root / "a" / "tunables.toml", "speed = 3\n");
  write(root / "a" / "models" / "tree.txt", "voxels");
  write(root / "a" / "ui" / "worlds" / "x1.png", "picture");
  write(root / "b" / "ui" / "worlds" / "x1.png", "picture");
  write(root / "b" / "models" / "tree.txt", "voxels");
  write(root / "b" / "tunables.toml", "speed = 3\n");
  const std::string a = app::replay::ContentHash(root / "a");
  EXPECT_EQ(a.size(), 16u);
  EXPECT_EQ(a, app::replay::ContentHash(root / "b"));
  write(root / "b" / "ui" / "worlds" / "x1.png", "another picture");
  EXPECT_EQ(a, app::replay::ContentHash(root / "b"));
  write(root / "b" / "models" / "tree.txt", "voxelz");
  EXPECT_NE(a, app::replay::ContentHash(root / "b"));
  // A file moved to another folder is other content, even with the same bytes.
  write(root / "b" / "models" / "tree.txt", "voxels");
  std::filesystem::rename(root / "b" / "models" / "tree.txt", root / "b" / "tree.txt");
  EXPECT_NE(a, app::replay::ContentHash(root / "b"));
  std::filesystem::remove_all(root);
}

// The bot plays ten seconds; the verifier reaches the same result each time, and tells a
// replay of another build, of other content and a damaged one apart.
TEST(ReplayVerifier, PlaysTheSameEveryTimeAndRefusesWhatItMustNot) {
  const std::filesystem::path content = FERNHOLLOW_CONTENT_DIR;
  Replay r;
  r.header = {.build = app::replay::BuildId(),
              .content = app::replay::ContentHash(content),
              .seed = 9,
              .world = "x2",
              .width = 8,
              .autoplay = true,
              .localTime = 639'028'656'000'000'000};
  for (int i = 0; i < 600; ++i) r.frames.push_back({1 / 60.0f, {}});
  r.closed = true;
  const std::string bytes = Encode(r);
  const auto first = app::replay::VerifyReplay(bytes, content);
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.frames, 600u);
  EXPECT_NEAR(first.seconds, 10, 1e-3);
  EXPECT_EQ(first.world, "x2");
  EXPECT_EQ(first.width, 8);
  EXPECT_TRUE(first.bot);
  const auto second = app::replay::VerifyReplay(bytes, content);
  EXPECT_EQ(app::replay::VerdictJson(first), app::replay::VerdictJson(second));
  const std::string json = app::replay::VerdictJson(first);
  EXPECT_EQ(json.rfind("{\"ok\":true,\"score\":", 0), 0u) << json;

  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  Replay otherBuild = r;
  otherBuild.header.build = "0.0.1+000000000000.r1";
  Replay otherContent = r;
  otherContent.header.content = "0000000000000000";
  std::string damaged = bytes;
  damaged[damaged.size() / 2] ^= 0x20;
  const Case cases[] = {{"another build", Encode(otherBuild), "other build"},
                        {"other content", Encode(otherContent), "other content"},
                        {"a changed byte", damaged, "damaged"},
                        {"not a replay", "{\"score\":1000000}", "damaged"}};
  for (const Case& c : cases) {
    const auto verdict = app::replay::VerifyReplay(c.bytes, content);
    EXPECT_FALSE(verdict.ok) << c.what;
    const std::string line = app::replay::VerdictJson(verdict);
    EXPECT_NE(line.find(std::string("\"reason\":\"") + c.reason + "\""), std::string::npos)
        << c.what << ": " << line;
    EXPECT_EQ(line.rfind("{\"ok\":false,\"error\":", 0), 0u) << line;
  }
}

}  // namespace
