#pragma once
// Keeps the game's small records on the device, one file each in one folder under the
// app's persistent data folder: the best score, what was uploaded to the leaderboards,
// one run saved to play later, and the cached remote configuration. Class-wide
// operations with no instance state; every call opens and closes its file.
//
// Policy: nothing here ends the game. A save goes to a temporary file that replaces the
// old one only once it is complete, so a crash mid-save leaves the old record or the new
// one. A failed save is logged and reported by the result. A file that exists but cannot
// be read as its record (damaged, or written by another version) loads as nothing saved,
// with one warning, and is kept beside as "<name>.bad" so that a later save cannot
// silently destroy what might still be recovered from it. A record that reads but holds
// values the game cannot play is damaged too. Main thread only.

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/persistence/LeaderBoardData.h"
#include "game/persistence/MyAllRemoteConfigData.h"
#include "game/persistence/PlayLaterData.h"
#include "game/persistence/ScoreData.h"

namespace game {

class DataManager {
 public:
  // The engine's persistent data folder. The app sets it once at start-up, before any
  // other call (tests set it per case); until then the working folder is used.
  static void SetPersistentDataPath(std::filesystem::path path);

  // Each save writes its record, or deletes the file when given nullptr. The result is
  // true when the record is on the disk (or the file is gone); callers that only fire
  // and forget may ignore it. Saving creates the folder if needed, logging
  // "Creating subdirectory <folder member>". Deleting a file that is not there, even
  // with no folder yet, succeeds.
  //
  // Deleting the best score also deletes the leaderboard file: an erased best score
  // forgets what was uploaded too.
  static bool SaveDataToDisk(const ScoreData* data);
  static bool SaveLeaderBoardDataToDisk(const LeaderBoardData* data);
  static bool SavePlayLaterDataToDisk(const PlayLaterData* data);
  // A failure to delete the configuration cache is not even a warning: the cache is
  // rebuilt by the next fetch anyway.
  static bool SaveRemoteConfigDataToDisk(const MyAllRemoteConfigData* data);

  // The saved record, or nullopt when nothing (usable) is saved. Never creates the folder.
  // A file larger than any record, or holding values the game cannot play, counts as
  // damaged; a symbolic link or a FIFO in a file's place is not followed or opened.
  [[nodiscard]] static std::optional<ScoreData> LoadScoreDataFromDisk();
  [[nodiscard]] static std::optional<LeaderBoardData> LoadLBDataFromDisk();
  // A saved game the run could not play (a width the game does not build, a health
  // outside 1..maxHealth, a negative score) is damaged like a file that cannot be read.
  [[nodiscard]] static std::optional<PlayLaterData> LoadPlayLaterDataFromDisk(int maxHealth = INT_MAX);
  [[nodiscard]] static std::optional<MyAllRemoteConfigData> LoadRemoteConfigDataFromDisk();

  // Where the files are: a file's full path is its folder followed by its file member
  // (which starts with "/"). All four share the folder P + "/SysConfig/rwd".
  [[nodiscard]] static const std::string& scorePath() noexcept { return folder; }
  [[nodiscard]] static const std::string& lbScorePath() noexcept { return folder; }
  [[nodiscard]] static const std::string& playLaterPath() noexcept { return folder; }
  [[nodiscard]] static const std::string& configPath() noexcept { return folder; }
  [[nodiscard]] static constexpr std::string_view scrFile() noexcept { return "/sysr.fox"; }
  [[nodiscard]] static constexpr std::string_view lbFile() noexcept { return "/syslbs.fox"; }
  [[nodiscard]] static constexpr std::string_view PltrFile() noexcept { return "/sysptr.fox"; }
  [[nodiscard]] static constexpr std::string_view configFile() noexcept { return "/sysrcg.fox"; }

  // Whether a save could be written now: the folder exists and is writable, or the
  // nearest folder above it that exists is (so the save could create it). Creates
  // nothing. The app asks once at start, to tell the player that progress will not be kept.
  [[nodiscard]] static bool CanKeepProgress();

  // Removes the temporary files a save killed mid-write leaves in the folder; the app
  // calls it once at start. Returns how many there were.
  static int RemoveLeftoversOfKilledSaves();

  // The suffix a file that could not be read is kept under ("sysptr.fox.bad"; when that
  // is taken, "sysptr.fox.bad.2" and on, so no damaged file replaces another).
  static constexpr std::string_view kSetAsideSuffix = ".bad";

 private:
  static constexpr std::string_view kSubfolder = "/SysConfig/rwd";

  static inline std::string folder = "." + std::string(kSubfolder);
};

}  // namespace game
