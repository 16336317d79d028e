#pragma once
// Input scripts for the headless game: one action per line,
//   <seconds> <action> [args]     # comment
// with times in seconds since start (unscaled, so a paused game still hears its
// script). Actions: key NAME (or NAME+NAME, pressed together), swipe X0 Y0 X1 Y1, tap X Y, fire game|ui
// Record field=value..., state (a log line with the player's and the run's state, for tests to read in the
// trace), shot FILE (a PNG of the window), service ... (a request to the online services, its answer logged),
// quit. Screen coordinates are pixels, origin bottom-left.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/platform/Input.h"

namespace app {

struct ScriptAction {
  double time = 0;
  int line = 0;
  std::string action;             // "key", "swipe", "tap", "fire", "state", "shot", "quit"
  std::vector<std::string> args;  // the words after the action, quotes removed
};

struct Script {
  std::vector<ScriptAction> actions;  // by time; lines with the same time in file order
};

// Parses a whole script; on the first bad line returns "line N: what is wrong".
[[nodiscard]] std::variant<Script, std::string> ParseScript(std::string_view text);

// The keys of a `key` line: names joined by '+' ("SHIFT+TAB"), pressed in that order in
// one frame; nullopt if a name is unknown or missing.
[[nodiscard]] std::optional<std::vector<engine::Key>> ParseKeyChord(std::string_view text);

// Splits a line into words; a double-quoted word may hold spaces ("\"" for a quote).
[[nodiscard]] std::vector<std::string> SplitWords(std::string_view line);

}  // namespace app
