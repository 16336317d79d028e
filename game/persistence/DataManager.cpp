#include "game/persistence/DataManager.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <exception>
#include <system_error>

#include "engine/platform/Files.h"
#include "game/persistence/SaveRecordChecks.h"
#include "game/persistence/SaveRecordCodec.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// One of the four files: where it is, and how the folder is named in the log.
struct SaveFile {
  const std::string& folder;
  std::string_view file;
  std::string_view folderMember;  // "scorepath" in "Creating subdirectory scorepath"
  std::string_view what;          // the record, for messages

  [[nodiscard]] fs::path Path() const { return fs::path(folder + std::string(file)); }
};

SaveFile ScoreFile() { return {DataManager::scorePath(), DataManager::scrFile(), "scorepath", "best score"}; }
SaveFile LeaderBoardFile() {
  return {DataManager::lbScorePath(), DataManager::lbFile(), "lbScorePath", "leaderboard record"};
}
SaveFile PlayLaterFile() {
  return {DataManager::playLaterPath(), DataManager::PltrFile(), "playLaterPath", "saved game"};
}
SaveFile ConfigFile() {
  return {DataManager::configPath(), DataManager::configFile(), "configPath", "remote configuration cache"};
}

bool Delete(const SaveFile& f, spdlog::level::level_enum failureLevel) {
  const fs::path path = f.Path();
  std::error_code ec;
  // Nothing to delete, even when the folder is missing or a file stands in its place.
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  fs::remove(path, ec);
  if (ec) {
    spdlog::log(failureLevel, "Could not delete the {} '{}': {}", f.what, path.string(), ec.message());
    return false;
  }
  return true;
}

template <class Record>
bool Save(const Record* record, const SaveFile& f) {
  try {
    if (record == nullptr) return Delete(f, spdlog::level::warn);
    std::error_code ec;
    if (!fs::is_directory(f.folder, ec)) {
      spdlog::info("Creating subdirectory {}", f.folderMember);
      if (!engine::EnsureDirectory(f.folder)) {
        spdlog::error("Could not create the save folder '{}'; the {} is not saved", f.folder, f.what);
        return false;
      }
    }
    const auto bytes = EncodeSaveRecord(*record);
    if (!bytes) {
      spdlog::error("The {} is not saved to '{}': {}", f.what, f.Path().string(), bytes.error().message);
      return false;
    }
    return engine::WriteFileAtomically(f.Path(), *bytes);  // logs its own failure
  } catch (const std::exception& e) {
    spdlog::error("The {} is not saved to '{}': {}", f.what, f.Path().string(), e.what());
    return false;
  }
}

// Where a damaged file is kept: "<name>.bad", or "<name>.bad.2", ".bad.3", ... when older
// ones are there, so a second damaged file never replaces the first.
std::optional<fs::path> FreeSetAsideName(const fs::path& path) {
  constexpr int kMostKept = 100;
  for (int n = 1; n <= kMostKept; ++n) {
    fs::path kept = path;
    kept += DataManager::kSetAsideSuffix;
    if (n > 1) kept += "." + std::to_string(n);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(kept, ec))) return kept;
  }
  return std::nullopt;
}

// Moves an unreadable file out of the way, so the game starts as if nothing were saved
// and the next save cannot overwrite what someone might still recover. One warning says
// all of it.
void SetAside(const fs::path& path, std::string_view what, std::string_view problem) {
  const std::optional<fs::path> kept = FreeSetAsideName(path);
  std::error_code ec;
  if (kept) {
    fs::rename(path, *kept, ec);
  } else {
    ec = std::make_error_code(std::errc::file_exists);
  }
  if (ec) {
    spdlog::warn(
        "The {} file '{}' cannot be read ({}) and could not be kept aside ({}); carrying on as if "
        "nothing were saved",
        what, path.string(), problem, ec.message());
  } else {
    spdlog::warn("The {} file '{}' cannot be read ({}); kept as '{}', carrying on as if nothing were saved",
                 what, path.string(), problem, kept->string());
  }
}

template <class Record, class... CheckArgs>
std::optional<Record> Load(const SaveFile& f, CheckArgs... checkArgs) {
  try {
    const fs::path path = f.Path();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return std::nullopt;  // nothing saved yet
    const engine::FileBytes read = engine::ReadWholeFile(path, engine::kMaxFileBytes, engine::Links::Refuse);
    if (read.tooLarge) {
      SetAside(path, f.what, read.problem);
      return std::nullopt;
    }
    if (!read.bytes) {
      // Not a readable file (a folder or a link in its place, no permission): nothing to set aside.
      spdlog::warn("The {} file '{}' cannot be opened ({}); carrying on as if nothing were saved", f.what,
                   path.string(), read.problem);
      return std::nullopt;
    }
    auto record = DecodeSaveRecord<Record>(*read.bytes);
    if (!record) {
      SetAside(path, f.what, record.error().message);
      return std::nullopt;
    }
    // Well formed but not playable: as damaged as a file that cannot be read.
    if (auto problem = UnplayableValue(*record, checkArgs...)) {
      SetAside(path, f.what, *problem);
      return std::nullopt;
    }
    return *std::move(record);
  } catch (const std::exception& e) {
    spdlog::warn("The {} could not be loaded from '{}': {}", f.what, f.Path().string(), e.what());
    return std::nullopt;
  }
}

}  // namespace

bool DataManager::CanKeepProgress() {
  std::error_code ec;
  for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
    const fs::file_status status = fs::status(at, ec);
    if (fs::exists(status)) return fs::is_directory(status) && ::access(at.c_str(), W_OK | X_OK) == 0;
    if (at == at.parent_path()) break;
  }
  return false;
}

int DataManager::RemoveLeftoversOfKilledSaves() {
  const int removed = engine::RemoveStaleTemporaries(folder);
  if (removed > 0) spdlog::info("Removed {} unfinished save file(s) left by an interrupted save", removed);
  return removed;
}

void DataManager::SetPersistentDataPath(std::filesystem::path path) {
  // An empty path would put the folder at the root of the file system.
  folder = (path.empty() ? std::string(".") : path.string()) + std::string(kSubfolder);
}

bool DataManager::SaveDataToDisk(const ScoreData* data) {
  if (data != nullptr) return Save(data, ScoreFile());
  // Both deletions are tried even if the first fails.
  const bool score = Save(data, ScoreFile());
  const bool leaderBoard = Save<LeaderBoardData>(nullptr, LeaderBoardFile());
  return score && leaderBoard;
}

bool DataManager::SaveLeaderBoardDataToDisk(const LeaderBoardData* data) {
  return Save(data, LeaderBoardFile());
}

bool DataManager::SavePlayLaterDataToDisk(const PlayLaterData* data) { return Save(data, PlayLaterFile()); }

bool DataManager::SaveRemoteConfigDataToDisk(const MyAllRemoteConfigData* data) {
  if (data == nullptr) return Delete(ConfigFile(), spdlog::level::debug);
  return Save(data, ConfigFile());
}

std::optional<ScoreData> DataManager::LoadScoreDataFromDisk() { return Load<ScoreData>(ScoreFile()); }

std::optional<LeaderBoardData> DataManager::LoadLBDataFromDisk() {
  return Load<LeaderBoardData>(LeaderBoardFile());
}

std::optional<PlayLaterData> DataManager::LoadPlayLaterDataFromDisk(int maxHealth) {
  return Load<PlayLaterData>(PlayLaterFile(), maxHealth);
}

std::optional<MyAllRemoteConfigData> DataManager::LoadRemoteConfigDataFromDisk() {
  return Load<MyAllRemoteConfigData>(ConfigFile());
}

}  // namespace game
