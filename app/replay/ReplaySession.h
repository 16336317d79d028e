#pragma once
// Recording a launch into a replay as it plays, and playing one back into the game.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/replay/Replay.h"
#include "game/core/bus/FireObserver.h"

namespace app {
class GameScene;
}

namespace app::replay {

// What the runs of a launch reached, from the records the game fires: the current or
// last run's score, area and enemy hits, and the world and width it was built as.
// Chains to the observer installed before it (the trace), so both see every firing.
class RunWatcher final : public game::FireObserver {
 public:
  RunWatcher();
  ~RunWatcher() override;
  RunWatcher(const RunWatcher&) = delete;
  RunWatcher& operator=(const RunWatcher&) = delete;

  void OnFire(const std::type_info& type, const game::EventInfo& record, int depth) override;
  void OnFire(const std::type_info& type, const game::UIEventInfo& record, int depth) override;

  struct RunResult {
    int score = 0;
    int area = 0;
    int hits = 0;
    std::string world;
    int width = 0;
    bool started = false;  // a run began
    bool ended = false;    // it ended in a game over
    bool newBest = false;
    bool newBestArea = false;
  };
  [[nodiscard]] const RunResult& Current() const noexcept { return run; }
  // Counts game overs; a change tells a recorder that a run has just ended.
  [[nodiscard]] int GameOvers() const noexcept { return gameOvers; }

 private:
  game::FireObserver* previous = nullptr;
  RunResult run;
  std::string buildingWorld;
  int buildingWidth = 0;
  int shownArea = 0;
  int gameOvers = 0;
};

// The starting files of a data folder, as a replay keeps them.
[[nodiscard]] std::vector<StartingFile> ReadStartingFiles(const std::filesystem::path& dataFolder);
// Lays the starting files out in an empty folder.
[[nodiscard]] bool WriteStartingFiles(const std::filesystem::path& dataFolder,
                                      const std::vector<StartingFile>& files);

// A folder of its own under the system's temporary folder, for a replay's saves while it
// plays, removed with this. Path() is empty when none could be made.
class ScratchFolder {
 public:
  // The folder's name begins with `prefix`.
  explicit ScratchFolder(std::string_view prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& Path() const noexcept { return path; }

 private:
  std::filesystem::path path;
};

// Records every frame of the launch. Every launch is recorded, so that the runs that set
// the best score or the best area have their replay to post with them: when one does, the
// replay so far is kept beside the saves (best-score.replay, best-area.replay), written
// atomically like them. With a file (--record) every frame is also written to it as the
// game runs: a block at least every two seconds of frames, so a crash keeps what was
// played.
class Recorder {
 public:
  static constexpr const char* kBestScoreFile = "best-score.replay";
  static constexpr const char* kBestAreaFile = "best-area.replay";
  // A longer launch keeps no replay of its later best runs: an upload carries at most
  // this much (the service takes an upload's body up to 1 MiB, the replay in base64).
  static constexpr std::size_t kLargestKept = 700 * 1024;

  // Opens the file, if there is one (the head is written by Attach); Problem() says why
  // it could not. keepBesideIn empty: no best runs' copies are kept.
  Recorder(const std::optional<std::filesystem::path>& file, const Header& header,
           std::filesystem::path keepBesideIn);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  [[nodiscard]] const std::string& Problem() const noexcept { return problem; }

  // Starts watching the game's input, frames and runs. Once, after the scene is assembled
  // and after every other input feeder.
  void Attach(GameScene& game);
  // Writes what is left and the end; false if the file could not be written whole.
  [[nodiscard]] bool Finish();

 private:
  void OnFrame();
  void Write(const std::string& bytes);
  // Writes the frames encoded since the last block as a block of their own.
  void WriteBlock();
  void KeepBest(const char* name);

  GameScene* game = nullptr;
  int fd = -1;
  std::string problem;
  std::filesystem::path keepBeside;
  Header header;
  std::string written;   // everything recorded so far, for the best runs' copies
  bool tooLong = false;  // past kLargestKept: nothing more is kept in memory
  FrameEncoder encoder;
  Frame frame;  // the events fed since the last frame began
  int framesInBlock = 0;
  int seenGameOvers = 0;
  std::optional<RunWatcher> watcher;
  bool failed = false;
  bool finished = false;
};

// What an upload to a board ("best_score", "max_area") carries: the kept replay of the
// best run beside the saves in scoresFolder, when it is this build's on this content (a
// service running this build plays no other). Empty, with the reason logged, when there
// is none to send.
[[nodiscard]] std::string KeptReplayFor(const std::filesystem::path& scoresFolder, std::string_view boardId,
                                        const std::string& contentHash);

// Feeds a replay's frames into the game, one per RunFrame: NextDt() says the time step
// of the next frame (nothing once the replay is over), and the feeder queues that frame's
// events in its input step.
class Player {
 public:
  Player(GameScene& game, const Replay& replay);
  [[nodiscard]] std::optional<float> NextDt();
  [[nodiscard]] std::size_t FramesPlayed() const noexcept { return next; }

 private:
  void Feed();
  GameScene& game;
  const Replay& replay;
  std::size_t next = 0;  // the next frame NextDt() hands out
};

}  // namespace app::replay
