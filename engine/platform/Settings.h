#pragma once
// The player's stored choices (volume, quality, last name entered...), kept by key like
// a small typed dictionary. The app owns one, backed by settings.toml in the data folder;
// every change is written through at once (settings change rarely, and a game killed a
// moment later must not forget them). Not thread-safe: use it from the main thread.
//
// Each key holds one int, float or string, and a read of another type finds nothing: a
// value saved as an int is never read back as a string. The file keeps the TOML types
// (`"music volume" = 0.8`), keys are always quoted so any text can be a key.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/platform/AppName.h"

namespace engine {

class Settings {
 public:
  // In memory only: nothing is read or written. For tests and throwaway runs.
  Settings() = default;
  // Loads `file` if it exists. A missing file is empty settings. A damaged one (not TOML,
  // or a value that is no int, float or string) also gives empty settings, logs one
  // warning saying what is wrong, and is kept beside as `<file>.bad` so the next save
  // cannot destroy what the player may still want back. The file's first line, a comment,
  // names the app's title.
  explicit Settings(std::filesystem::path file, const AppName& app = {});

  [[nodiscard]] std::optional<int> GetInt(std::string_view key) const;
  [[nodiscard]] std::optional<float> GetFloat(std::string_view key) const;
  [[nodiscard]] std::optional<std::string> GetString(std::string_view key) const;
  [[nodiscard]] int GetInt(std::string_view key, int fallback) const {
    return GetInt(key).value_or(fallback);
  }
  [[nodiscard]] float GetFloat(std::string_view key, float fallback) const {
    return GetFloat(key).value_or(fallback);
  }
  [[nodiscard]] std::string GetString(std::string_view key, std::string_view fallback) const;

  // Each Set replaces whatever the key held, of any type, and writes the file unless the
  // value is unchanged. False if the key or text is not valid UTF-8 (a TOML file cannot
  // hold it; nothing changes) or the file could not be written (the value is kept in
  // memory and goes out with the next successful write).
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  [[nodiscard]] bool HasKey(std::string_view key) const;
  // Both write the file when something was removed; false only if that write failed.
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // Writes every value now. True in memory mode. Only needed to retry after a failed write.
  bool Save();

  // Where the settings live; empty in memory mode.
  [[nodiscard]] const std::filesystem::path& File() const noexcept { return file; }

 private:
  using Value = std::variant<int, float, std::string>;

  bool Store(std::string_view key, Value value);
  void Load();

  std::filesystem::path file;
  std::string appTitle;
  std::map<std::string, Value, std::less<>> values;
  // The last write failed, so the file is behind memory even where a value is unchanged.
  bool unsaved = false;
};

}  // namespace engine
