/*
 * Records a running game as replay bytes and feeds a decoded replay's frames back into a game.
 * Recorder::Attach writes the head and hooks the scene; events then gather in one Frame, which
 * OnFrame encodes, and finished blocks go through Write to the file and to a copy in memory.
 * RunWatcher follows the fired records, and its game-over count tells the recorder when to save
 * that copy as a best run. KeptReplayFor reads a saved copy back and checks it before handing it
 * out. In playback NextDt comes before the frame is run, because Feed takes its events from the
 * frame handed out last.
 */
#include "app/replay/ReplaySession.h"

#include <spdlog/spdlog.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/assembly/GameScene.h"
#include "engine/platform/Files.h"
#include "engine/runtime/FileRead.h"
#include "game/core/bus/EventBus.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsScore.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/WorldData.h"

namespace app::replay {

namespace {
// Frames of a block at most, and the bytes past which a block is written early.
constexpr int kFramesPerBlock = 120;
// Tested after a frame is added, so a block can pass this size by that frame's bytes.
constexpr std::size_t kBlockBytes = 2048;
}  // namespace

RunWatcher::RunWatcher() : previous(game::EventBusBase::GetFireObserver()) {
  game::EventBusBase::SetFireObserver(this);
}

// Puts the previous observer back only while this one is still installed; otherwise it would drop
// an observer installed later.
RunWatcher::~RunWatcher() {
  if (game::EventBusBase::GetFireObserver() == this) game::EventBusBase::SetFireObserver(previous);
}

void RunWatcher::OnFire(const std::type_info& type, const game::EventInfo& record, int depth) {
  if (type == typeid(game::StartOrLoadGameFromGameManager)) {
    // The world a run plays is built before it begins (as the home screen's), and so is
    // its first area shown.
    run = RunResult{.area = shownArea, .world = buildingWorld, .width = buildingWidth, .started = true};
  } else if (type == typeid(game::ReadyToReGenerateWorld)) {
    // A preview built during a live run is not that run's world, so it is ignored. Outside a run a
    // preview does count, since the next run may start on it. Without world data the last world ID
    // stands, but the width is still taken.
    const auto& build = static_cast<const game::ReadyToReGenerateWorld&>(record);
    if (!(build.isPreviewMode && run.started && !run.ended)) {
      if (build.worldData) buildingWorld = build.worldData->worldID;
      buildingWidth = build.eligibleGridX;
      if (run.started && !run.ended) {
        run.world = buildingWorld;
        run.width = buildingWidth;
      }
    }
  } else if (type == typeid(game::UpdateLevel)) {
    // shownArea follows the latest level, run.area the highest: levels 3, 5, 4 in a live run leave
    // them at 4 and 5.
    shownArea = static_cast<const game::UpdateLevel&>(record).level;
    if (run.started && !run.ended) run.area = std::max(run.area, shownArea);
  } else if (run.started && !run.ended) {
    if (type == typeid(game::UpdateScore)) {
      run.score = static_cast<const game::UpdateScore&>(record).score;
    } else if (type == typeid(game::EnemyHit)) {
      ++run.hits;
    }
  }
  if (previous) previous->OnFire(type, record, depth);
}

// Setting ended makes a repeated game over for the same run count for nothing, so gameOvers rises
// once per run.
void RunWatcher::OnFire(const std::type_info& type, const game::UIEventInfo& record, int depth) {
  if (type == typeid(game::GameOverUI) && run.started && !run.ended) {
    const auto& over = static_cast<const game::GameOverUI&>(record);
    run.score = over.score;
    run.ended = true;
    run.newBest = over.isNewBest;
    run.newBestArea = over.isNewBestArea;
    ++gameOvers;
  }
  if (previous) previous->OnFire(type, record, depth);
}

std::vector<StartingFile> ReadStartingFiles(const std::filesystem::path& dataFolder) {
  std::vector<StartingFile> files;
  if (dataFolder.empty()) return files;
  // A file that cannot be read is left out without an error, so a new data folder simply gives a
  // shorter list.
  for (const std::string& path : StartingFilePaths())
    if (std::optional<std::string> bytes = engine::ReadFile(dataFolder / path))
      files.push_back({path, *bytes});
  return files;
}

bool WriteStartingFiles(const std::filesystem::path& dataFolder, const std::vector<StartingFile>& files) {
  for (const StartingFile& f : files) {
    const std::filesystem::path path = dataFolder / f.path;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec || !engine::WriteFileAtomically(path, f.bytes)) return false;
  }
  return true;
}

ScratchFolder::ScratchFolder(std::string_view prefix) {
  std::error_code ec;
  // mkdtemp writes the final name over the six X's, so it needs this writable string; path stays
  // empty if it fails.
  std::string pattern =
      (std::filesystem::temp_directory_path(ec) / (std::string(prefix) + "XXXXXX")).string();
  if (!ec && ::mkdtemp(pattern.data())) path = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

Recorder::Recorder(const std::optional<std::filesystem::path>& file, const Header& header,
                   std::filesystem::path keepBesideIn)
    : keepBeside(std::move(keepBesideIn)), header(header) {
  if (!file) return;
  const engine::OpenedFile opened = engine::OpenDataFileForWriting(*file, engine::WriteMode::Truncate);
  fd = opened.fd;
  problem = opened.problem;
}

// Drops the result, so call Finish first to learn of a failed write. After Attach the scene must
// still exist here, as Finish takes its observers off it.
Recorder::~Recorder() {
  if (!finished) (void)Finish();
}

// The two destinations fail apart: passing 716,800 bytes ends the memory copy but not the file,
// and a write error ends the file but not the copy. After an error nothing more is appended, as
// later blocks would follow a broken one.
void Recorder::Write(const std::string& bytes) {
  if (bytes.empty()) return;
  if (!tooLong && !keepBeside.empty()) {
    written += bytes;
    if (written.size() > kLargestKept) {
      tooLong = true;
      written.clear();
      written.shrink_to_fit();
      spdlog::warn("This launch's replay has grown past {} KB: its later best runs keep no replay to post",
                   kLargestKept / 1024);
    }
  }
  if (fd >= 0 && !failed && engine::WriteAllTo(fd, bytes) != 0) {
    failed = true;
    spdlog::error("The replay could not be written: {}", std::strerror(errno));
  }
}

void Recorder::WriteBlock() {
  framesInBlock = 0;
  Write(encoder.TakeBlock());
}

void Recorder::Attach(GameScene& scene) {
  game = &scene;
  engine::Input& input = scene.Input();
  // The head waits for the screen the input has when play begins.
  header.screen = input.Screen();
  Write(EncodeStart(header));
  input.SetObservers(
      [this](const engine::InputEvent& e) {
        frame.events.push_back({.kind = FrameEvent::Kind::Input, .input = e});
      },
      [this](const engine::ScreenInfo& s) {
        frame.events.push_back({.kind = FrameEvent::Kind::Screen, .screen = s});
      });
  scene.SetFocusLossObserver([this] { frame.events.push_back({.kind = FrameEvent::Kind::FocusLost}); });
  // Being the last feeder, OnFrame closes the frame after the others have fed their events; run
  // earlier, it would push those events into the next frame.
  scene.AddInputFeeder([this] { OnFrame(); });
  watcher.emplace();
}

void Recorder::OnFrame() {
  frame.dt = game->LastFrameDt();
  encoder.Add(frame);
  frame.events.clear();
  if (++framesInBlock >= kFramesPerBlock || encoder.PendingBytes() >= kBlockBytes) WriteBlock();
  // The frame that shows a game over is in the copy: it played up to there.
  if (watcher && watcher->GameOvers() != seenGameOvers) {
    // Remembering the count makes a game over act once. A run that sets both bests is saved under
    // both names.
    seenGameOvers = watcher->GameOvers();
    if (watcher->Current().newBest) KeepBest(kBestScoreFile);
    if (watcher->Current().newBestArea) KeepBest(kBestAreaFile);
  }
}

void Recorder::KeepBest(const char* name) {
  if (keepBeside.empty()) return;
  // Flushes first so the copy reaches the game over's frame. This write can itself pass the limit,
  // so tooLong is tested after it.
  WriteBlock();
  std::error_code ec;
  // An earlier best's replay would not reach the new best: better none than that one.
  if (tooLong) {
    std::filesystem::remove(keepBeside / name, ec);
    return;
  }
  // The end block goes into the saved file and not into `written`, which has to stay open for the
  // frames still to come.
  std::filesystem::create_directories(keepBeside, ec);
  if (ec || !engine::WriteFileAtomically(keepBeside / name, written + EncodeEnd()))
    spdlog::warn("The replay of the best run could not be kept as {}", (keepBeside / name).string());
}

bool Recorder::Finish() {
  if (finished) return !failed;
  finished = true;
  if (game) {
    game->Input().SetObservers({}, {});
    game->SetFocusLossObserver({});
  }
  watcher.reset();
  // Events fed since the last OnFrame belong to no frame yet and are not written. The last block
  // must go out before the end block.
  WriteBlock();
  Write(EncodeEnd());
  if (fd >= 0) {
    if (::close(fd) != 0) failed = true;
    fd = -1;
  }
  // A file that never opened leaves failed false, as no write was tried; problem covers that case.
  return !failed && problem.empty();
}

std::string KeptReplayFor(const std::filesystem::path& scoresFolder, std::string_view boardId,
                          const std::string& contentHash) {
  const char* name = boardId == "max_area" ? Recorder::kBestAreaFile : Recorder::kBestScoreFile;
  const std::filesystem::path path = scoresFolder / name;
  const engine::FileBytes read = engine::ReadWholeFile(path, Recorder::kLargestKept, engine::Links::Refuse);
  if (!read.bytes) {
    spdlog::info("No replay of the best run is kept as {} ({}): the upload carries none", path.string(),
                 read.problem);
    return {};
  }
  // Decodes with the default Tail::Refuse, so a copy cut inside a block is not sent.
  const auto decoded = Decode(*read.bytes);
  const auto* refusal = std::get_if<Refusal>(&decoded);
  std::optional<Refusal> mismatch;
  if (!refusal) mismatch = CheckMatches(std::get<Replay>(decoded).header, contentHash);
  if (refusal || mismatch) {
    spdlog::warn("The kept replay {} is not sent: {}", path.string(),
                 (refusal ? *refusal : *mismatch).message);
    return {};
  }
  return *read.bytes;
}

// Sets the recorded screen before the first frame, as later Screen events hold only changes. The
// replay is kept by reference and must outlive the player.
Player::Player(GameScene& scene, const Replay& r) : game(scene), replay(r) {
  game.Input().SetScreen(replay.header.screen);
  game.AddInputFeeder([this] { Feed(); });
}

std::optional<float> Player::NextDt() {
  if (next >= replay.frames.size()) return std::nullopt;
  return replay.frames[next++].dt;
}

// NextDt has already moved on: after its first call next is 1 and the events are those of
// frames[0]. A frame run before that call gets none.
void Player::Feed() {
  if (next == 0) return;
  for (const FrameEvent& e : replay.frames[next - 1].events) {
    switch (e.kind) {
      case FrameEvent::Kind::Input:
        game.Input().Feed(e.input);
        break;
      case FrameEvent::Kind::Screen:
        game.Input().SetScreen(e.screen);
        break;
      case FrameEvent::Kind::FocusLost:
        game.PauseForFocusLoss();
        break;
    }
  }
}

}  // namespace app::replay
