/*
 * Plays a replay through in a headless game and reports what it reached, as a Verdict or one line
 * of JSON. VerifyReplay decodes the bytes and checks build and content before it sets anything up,
 * then builds the game from the header in a scratch folder and runs the frames. The results come
 * from a RunWatcher on that game, as the replay itself states no score. Failures on the way return
 * through Refused with a reason.
 */
#include "app/replay/ReplayVerifier.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/assembly/GameScene.h"
#include "app/content/Tunables.h"
#include "app/replay/ReplaySession.h"
#include "engine/platform/AppName.h"
#include "engine/platform/Files.h"

namespace app::replay {

namespace {

Verdict Refused(Problem problem, std::string error) {
  Verdict v;
  v.problem = problem;
  v.error = std::move(error);
  return v;
}

}  // namespace

Verdict VerifyReplay(std::string_view bytes, const std::filesystem::path& content, std::string contentHash) {
  auto decoded = Decode(bytes);
  if (auto* refusal = std::get_if<Refusal>(&decoded)) return Refused(refusal->problem, refusal->message);
  const Replay replay = std::get<Replay>(std::move(decoded));
  // A caller that already has the hash passes it in and spares the hashing. If it is still empty
  // after this, the folder could not be read.
  if (contentHash.empty()) contentHash = ContentHash(content);
  if (contentHash.empty()) return Refused(Problem::OtherContent, "the content folder cannot be read");
  if (auto refusal = CheckMatches(replay.header, contentHash))
    return Refused(refusal->problem, refusal->message);

  auto loaded = Tunables::Load(content / "tunables.toml");
  if (auto* error = std::get_if<std::string>(&loaded)) return Refused(Problem::OtherContent, *error);
  Tunables tunables = std::get<Tunables>(std::move(loaded));
  for (const std::string& assignment : replay.header.overrides)
    if (auto problem = tunables.Override(assignment))
      return Refused(Problem::Damaged, "damaged replay: its --set " + assignment + " cannot be applied");

  const ScratchFolder folder("fernhollow-verify-");
  if (folder.Path().empty()) return Refused(Problem::Damaged, "no scratch folder for the game's saves");
  // The scratch folder goes at the end: its saves need not reach the disk, and a
  // verifying server need not wait for them to.
  struct ScratchWrites {
    // Durable writes come back on at any return below, refusals included.
    ScratchWrites() { engine::SetWritesDurable(false); }
    ~ScratchWrites() { engine::SetWritesDurable(true); }
  } scratchWrites;
  if (!WriteStartingFiles(folder.Path(), replay.header.files))
    return Refused(Problem::Damaged, "the replay's starting files cannot be laid out");

  // The inner scope ends the game before the scratch folder is removed, so the verdict is filled
  // in inside it.
  Verdict v;
  {
    GameScene game({.app = {.id = "fernhollow", .title = "Fernhollow"},
                    .seed = replay.header.seed,
                    .dataFolder = folder.Path(),
                    .content = content,
                    .forcedWorldID = replay.header.world,
                    .forcedGridX = replay.header.width,
                    .autoplay = replay.header.autoplay,
                    .headless = true,
                    .localTime = replay.header.localTime,
                    .seededNames = true,
                    .scratchData = true});
    if (auto problem = game.Assemble(tunables))
      return Refused(Problem::Damaged, "damaged replay: the game cannot be set up (" + *problem + ")");
    // Installed after Assemble, as the recorder's watcher is, so both start from the same point.
    RunWatcher watcher;
    Player player(game, replay);
    while (!game.Scene().QuitRequested()) {
      const std::optional<float> dt = player.NextDt();
      if (!dt) break;
      game.RunFrame(*dt);
    }
    // Holds the last run started: if a run ends at 900 and another stops at 40, the score is 40.
    // ok means the replay was played, even if no run began.
    const RunWatcher::RunResult& run = watcher.Current();
    v.ok = true;
    v.score = run.score;
    v.area = run.area;
    v.hits = run.hits;
    v.world = run.world;
    v.width = run.width;
    v.seconds = game.Scene().GetTime().UnscaledNow();
    v.frames = player.FramesPlayed();
  }
  v.bot = replay.header.autoplay;
  v.build = replay.header.build;
  v.content = replay.header.content;
  return v;
}

std::string VerdictJson(const Verdict& v) {
  nlohmann::ordered_json line;
  line["ok"] = v.ok;
  if (!v.ok) {
    line["error"] = v.error;
    line["reason"] = v.problem == Problem::OtherBuild     ? "other build"
                     : v.problem == Problem::OtherContent ? "other content"
                                                          : "damaged";
    // Strings here can carry bytes from the replay; the replace handler swaps invalid UTF-8 for a
    // replacement character where dump would otherwise throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  line["score"] = v.score;
  line["area"] = v.area;
  line["hits"] = v.hits;
  // Rounds to milliseconds: 12.34567 becomes 12346 / 1000 = 12.346.
  line["seconds"] = std::round(v.seconds * 1000) / 1000;
  line["world"] = v.world;
  line["width"] = v.width;
  line["frames"] = v.frames;
  line["bot"] = v.bot;
  line["build"] = v.build;
  line["content"] = v.content;
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace app::replay
