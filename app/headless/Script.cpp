/*
 * Turns script text into a list of timed actions. Each line is cut at its comment, split into
 * words, given a time and checked by action name, and the first bad line ends the parse with a
 * message that carries its number. The argument checks cover counts, numbers and fixed words only;
 * whether a fired record or its fields exist is left to CheckFireActions. The actions are sorted
 * by time at the end, so the file's own order matters only between equal times.
 */
#include "app/headless/Script.h"

#include <algorithm>
#include <set>

#include "engine/runtime/ParseNumber.h"

namespace app {

// Takes one name per round up to the next '+': "SHIFT+TAB" yields SHIFT, then TAB, where no '+' is
// left and the list is returned. A trailing '+' leaves empty text for one more round, so the
// missing name still reaches ParseKey.
std::optional<std::vector<engine::Key>> ParseKeyChord(std::string_view text) {
  std::vector<engine::Key> keys;
  while (true) {
    const std::size_t plus = text.find('+');
    const std::optional<engine::Key> key = engine::ParseKey(text.substr(0, plus));
    if (!key) return std::nullopt;
    keys.push_back(*key);
    if (plus == std::string_view::npos) return keys;
    text.remove_prefix(plus + 1);
  }
}

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Only \" is an escape, and only inside quotes; other backslashes stay in the word as
      // written.
      if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
        word += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == '"') {
      // Quotes may open in the middle of a word, so text="a b" becomes the single word text=a b.
      // Setting inWord here makes "" count as an empty word instead of vanishing.
      quoted = inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

namespace {

bool IsNumber(const std::string& s) {
  double d = 0;
  return engine::ParseNumber(s, d);
}

// What each action expects after its name; the empty string when the words fit.
std::string CheckArgs(const std::string& action, const std::vector<std::string>& args) {
  // The count is tested before the values: "tap 5" reports the usage, while "tap 5 x" names 'x' as
  // the word that is not a number.
  auto numbers = [&](std::size_t n, const char* usage) -> std::string {
    if (args.size() != n) return std::string("expected ") + usage;
    for (const auto& a : args)
      if (!IsNumber(a)) return "'" + a + "' is not a number; expected " + usage;
    return {};
  };
  if (action == "key") {
    if (args.size() != 1) return "expected key NAME (UP, ESCAPE, ENTER, TAB, SHIFT+TAB, ...)";
    return ParseKeyChord(args[0]) ? "" : "unknown key '" + args[0] + "'";
  }
  if (action == "swipe") return numbers(4, "swipe X0 Y0 X1 Y1");
  if (action == "tap") return numbers(2, "tap X Y");
  if (action == "quit") return args.empty() ? "" : "quit takes no arguments";
  if (action == "state") return args.empty() ? "" : "state takes no arguments";
  if (action == "shot")
    return args.size() == 1 || (args.size() == 2 && args[1] == "world") ? "" : "expected shot FILE [world]";
  if (action == "press") return args.size() == 1 ? "" : "expected press HANDLER (a button's handler name)";
  if (action == "read") return args.size() == 1 ? "" : "expected read NAME (a label's object name)";
  if (action == "rect") return args.size() == 1 ? "" : "expected rect NAME (a UI object's name)";
  if (action == "service") {
    const std::string usage =
        "expected service signin [silent] | report BOARD VALUE | scores BOARD top|around ROWS | name TEXT | "
        "wait [SECONDS]";
    if (args.empty()) return usage;
    const std::string& what = args[0];
    if (what == "signin") return args.size() == 1 || (args.size() == 2 && args[1] == "silent") ? "" : usage;
    if (what == "report") return args.size() == 3 && IsNumber(args[2]) ? "" : usage;
    if (what == "scores")
      return args.size() == 4 && (args[2] == "top" || args[2] == "around") && IsNumber(args[3]) ? "" : usage;
    if (what == "name") return args.size() == 2 ? "" : usage;
    if (what == "wait") return args.size() == 1 || (args.size() == 2 && IsNumber(args[1])) ? "" : usage;
    return usage;
  }
  if (action == "fire") {
    if (args.size() < 2 || (args[0] != "game" && args[0] != "ui"))
      return "expected fire game|ui Record field=value ...";
    // The first two words are the bus and the record name, so field words start at index 2; a
    // record with no fields given passes.
    for (std::size_t i = 2; i < args.size(); ++i)
      if (args[i].find('=') == std::string::npos) return "'" + args[i] + "' is not field=value";
    return {};
  }
  return "unknown action '" + action + "'";
}

}  // namespace

std::variant<Script, std::string> ParseScript(std::string_view text) {
  Script script;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    // The last line may lack a newline; find then gives npos, and the minimum turns it into the
    // end of the text.
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // A '#' outside quotes starts a comment; inside quotes \" is a quote, not the end.
    bool quoted = false;
    // This scan must agree with SplitWords on where quotes begin and end, or a '#' inside a quoted
    // word would cut the line.
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (quoted && line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
        ++i;
      } else if (line[i] == '"') {
        quoted = !quoted;
      } else if (line[i] == '#' && !quoted) {
        line = line.substr(0, i);
        break;
      }
    }
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    // Read as it stands, the line would run its last word to the end of the line.
    if (quoted) return where + "a quote is opened and never closed";
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) continue;
    if (words.size() < 2) return where + "expected <seconds> <action> [args]";
    double time = 0;
    if (!engine::ParseNumber(words[0], time)) return where + "'" + words[0] + "' is not a time in seconds";
    if (time < 0) return where + "a time cannot be negative";
    // The size check above guarantees two words, so the range from the third word on is valid,
    // though it may be empty.
    ScriptAction a{time, lineNumber, words[1], {words.begin() + 2, words.end()}};
    if (std::string problem = CheckArgs(a.action, a.args); !problem.empty()) return where + problem;
    script.actions.push_back(std::move(a));
    if (end == text.size()) break;
  }
  // Lines may be grouped by topic rather than by time; same-time lines keep their order.
  std::stable_sort(script.actions.begin(), script.actions.end(),
                   [](const ScriptAction& a, const ScriptAction& b) { return a.time < b.time; });
  return script;
}

}  // namespace app
