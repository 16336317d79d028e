#pragma once
// Shared helpers of the save-file tests: the reference save files and their JSON, a
// temporary data folder, a capture of the log, a way to run a program, and the records
// as JSON in the shape of the reference .json files. The JSON rendering here is the
// tests' own (not the save tool's), so a mistake in one cannot hide in the other.

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../../support/LogCapture.h"
#include "../../support/TempFolder.h"
#include "game/persistence/SaveRecordCodec.h"

namespace game::test {

using test_support::LogCapture;
using test_support::TempFolder;

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

inline fs::path SharedDir() { return fs::path(FH_SOURCE_DIR) / "tests" / "fixtures" / "nrbf"; }
inline fs::path FixtureDir() {
  return fs::path(FH_SOURCE_DIR) / "tests" / "game" / "persistence" / "fixtures";
}

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline Json ReadJson(const fs::path& path) { return Json::parse(ReadBytes(path)); }

// The four reference save files: base name, and the kind the save tool calls the record.
struct SharedFile {
  std::string_view name;
  std::string_view kind;
  std::string_view peerType;  // the class name the interop peer builds
};
inline constexpr SharedFile kSharedFiles[] = {
    {"sysr", "score", "ScoreData"},
    {"syslbs", "leaderboard", "LeaderBoardData"},
    {"sysptr", "playlater", "PlayLaterData"},
    {"sysrcg", "remoteconfig", "MyAllRemoteConfigData"},
};
inline fs::path Shared(std::string_view name, std::string_view ext) {
  return SharedDir() / (std::string(name) + std::string(ext));
}

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs a shell command with `input` on its stdin, in `scratch` (a folder for the
// redirections), and collects its exit status and both outputs.
inline ProgramRun Run(const std::string& command, const fs::path& scratch, std::string_view input = {}) {
  const fs::path in = scratch / "stdin.txt";
  const fs::path err = scratch / "stderr.txt";
  WriteBytes(in, input);
  ProgramRun run;
  FILE* pipe = popen((command + " <" + Quoted(in) + " 2>" + Quoted(err)).c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadBytes(err);
  return run;
}

inline Json Text(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

inline Json ToJson(const ScoreData& r) { return {{"highScore", r.highScore}, {"highLevel", r.highLevel}}; }
inline Json ToJson(const LeaderBoardData& r) {
  return {{"uploadedBestScore", r.uploadedBestScore}, {"UploadedMaxLevel", r.UploadedMaxLevel}};
}
inline Json ToJson(const PlayLaterData& r) {
  Json reached = Json::object();
  for (const auto& [world, grids] : r.targetScoreReachedPerGrid) {
    reached[world] = Json::object();
    for (const auto& [grid, count] : grids) reached[world][std::to_string(grid)] = count;
  }
  Json unlocked = Json::object();
  for (const auto& [world, grids] : r.unlockedWorldsAndGridX) unlocked[world] = grids;
  return {{"currentScore", r.currentScore},
          {"bonusScore", r.bonusScore},
          {"fillScore", r.fillScore},
          {"level", r.level},
          {"lastPlayedGridX", r.lastPlayedGridX},
          {"nextTargetScore", r.nextTargetScore},
          {"scoreAddedToNextTarget", r.scoreAddedToNextTarget},
          {"health", r.health},
          {"lastPlayedWorldID", r.lastPlayedWorldID},
          {"nextAppearanceOfCollectables", r.nextAppearanceOfCollectables},
          {"targetScoreReachedPerGrid", reached},
          {"unlockedWorldsAndGridX", unlocked}};
}
inline Json ToJson(const MyAllRemoteConfigData& r) {
  Json j = {{"last_date", r.last_date}};
  MyAllRemoteConfigData::Entries(r, [&](std::string_view name, const std::optional<MyRemoteConfigValues>& v) {
    j[std::string(name)] =
        v ? Json{{"state", Text(v->state)}, {"content", Text(v->content)}, {"extras", Text(v->extras)}}
          : Json(nullptr);
  });
  return j;
}
inline Json ToJson(const SaveRecord& r) {
  return std::visit([](const auto& record) { return ToJson(record); }, r);
}

}  // namespace game::test
