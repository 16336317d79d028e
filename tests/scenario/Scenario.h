#pragma once
// Runs the real game program headless, the way a player's machine or CI would,
// and reads its trace back. Each run gets its own data folder.

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace scenario {

struct Run {
  int exitCode = -1;
  std::string stderrText;
  std::vector<nlohmann::json> trace;  // one object per line

  // Firings of one record class, in trace order.
  [[nodiscard]] std::vector<nlohmann::json> Events(const std::string& name) const;
  [[nodiscard]] std::vector<std::string> LogLines() const;
  // The log lines that start with `prefix`, each with the prefix cut off.
  [[nodiscard]] std::vector<std::string> LogLinesAfter(const std::string& prefix) const;
  // The key=value pairs of each `state` line ("state: score=0 player=1,2,3 ..."), in order.
  [[nodiscard]] std::vector<std::map<std::string, std::string>> States() const;
  // Whether some log line holds `text`.
  [[nodiscard]] bool HasLog(const std::string& text) const;
  // The analytics reports of that name ("analytics" lines), in order.
  [[nodiscard]] std::vector<nlohmann::json> Reports(const std::string& name) const;
  // The texts a message record (ShowGameMessage, ShowGameGreenMessage) showed, in order.
  [[nodiscard]] std::vector<std::string> Messages(const std::string& record = "ShowGameMessage") const;
};

class Game {
 public:
  Game();  // a fresh, empty data folder
  ~Game();

  // Runs fernhollow --headless with the script (may be empty) and extra arguments.
  Run Play(const std::string& script, const std::vector<std::string>& args = {});
  // The same in a window (needs a display).
  Run PlayWindowed(const std::string& script, const std::vector<std::string>& args = {});

  [[nodiscard]] const std::filesystem::path& DataFolder() const noexcept { return folder; }
  // The stored settings (data/settings.toml in the data folder) as text; empty when none.
  [[nodiscard]] std::string SettingsText() const;

  // "NAME=value" entries the runs get before the inherited environment.
  std::vector<std::string> environment;
  // Whether the runs are given DataFolder()/data as --data-dir (false: the game finds its
  // folder from the environment, as on a player's machine).
  bool givesDataDir = true;

 private:
  Run Launch(const std::string& script, std::vector<std::string> args, bool headless);

  std::filesystem::path folder;
  int runs = 0;
};

// The whole of a file's bytes; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& file);

// What fernhollow --verify-replay FILE said: its one line of standard output (parsed; a
// discarded value when it is not JSON), and its exit code.
struct Verified {
  int exitCode = -1;
  nlohmann::json line;
};
Verified Verify(const std::filesystem::path& replay);

// Plays a run, saves it for later and quits; then continues it in a second launch
// recorded into file. The second launch's run (the first's, when it failed).
Run RecordContinuedRun(Game& game, const std::filesystem::path& file);

// A player's run on x2 at width 8, recorded into file: twelve swipes, right and down in
// turn, every 0.7 s from the third second, and a quit at the twelfth.
Run RecordSwipes(Game& game, const std::filesystem::path& file);

}  // namespace scenario
