#include "Scenario.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

namespace scenario {

namespace {
// Runs a program with its stderr sent to a file, without a shell in between;
// `extraEnv` entries ("NAME=value") replace the inherited ones of the same name. Each
// name appears once: which of two entries a program reads is not fixed (the C library
// takes the first, user-mode emulation rebuilding the environment keeps the last).
int Spawn(const std::vector<std::string>& argv, const std::filesystem::path& stderrFile,
          const std::vector<std::string>& extraEnv = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  const auto name = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  for (const auto& e : extraEnv) env.push_back(const_cast<char*>(e.c_str()));
  for (char** e = environ; *e; ++e) {
    const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(),
                                      [&](const std::string& x) { return name(x) == name(*e); });
    if (!replaced) env.push_back(*e);
  }
  env.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Verified Verify(const std::filesystem::path& replay) {
  const std::string command = "'" + std::string(FH_BINARY_DIR) + "/app/fernhollow' --verify-replay '" +
                              replay.string() + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  Verified v;
  const int status = pipe ? ::pclose(pipe) : -1;
  v.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  v.line = nlohmann::json::parse(out, nullptr, false);
  return v;
}

// The key is tested first because indexing a const object with a missing key is not allowed.
std::vector<nlohmann::json> Run::Events(const std::string& name) const {
  std::vector<nlohmann::json> out;
  for (const auto& line : trace)
    if (line.contains("event") && line["event"] == name) out.push_back(line);
  return out;
}

std::vector<std::string> Run::LogLines() const {
  std::vector<std::string> out;
  for (const auto& line : trace)
    if (line.contains("log")) out.push_back(line["log"].get<std::string>());
  return out;
}

std::vector<std::string> Run::LogLinesAfter(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& line : LogLines())
    if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
  return out;
}

// A line "state: score=0 player=1,2,3" gives score "0" and player "1,2,3". Words split at blanks
// and at their first "="; those without one are skipped, and a repeated key keeps its last value.
std::vector<std::map<std::string, std::string>> Run::States() const {
  std::vector<std::map<std::string, std::string>> out;
  for (const std::string& line : LogLinesAfter("state:")) {
    std::istringstream words(line);
    std::map<std::string, std::string> state;
    for (std::string w; words >> w;)
      if (auto eq = w.find('='); eq != std::string::npos) state[w.substr(0, eq)] = w.substr(eq + 1);
    out.push_back(std::move(state));
  }
  return out;
}

bool Run::HasLog(const std::string& text) const {
  for (const std::string& line : LogLines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Lines without the key count as an empty name. Each trace line has to be an object, as value()
// throws on anything else.
std::vector<nlohmann::json> Run::Reports(const std::string& name) const {
  std::vector<nlohmann::json> out;
  for (const auto& line : trace)
    if (line.value("analytics", "") == name) out.push_back(line);
  return out;
}

std::vector<std::string> Run::Messages(const std::string& record) const {
  std::vector<std::string> out;
  for (const auto& m : Events(record)) out.push_back(m["fields"]["messageToDisplay"]);
  return out;
}

std::string Game::SettingsText() const { return ReadAll(folder / "data" / "settings.toml"); }

// The process id separates test programs running side by side, and the counter separates Games
// within one. An old folder of the same name is cleared first.
Game::Game() {
  static std::atomic<int> counter{0};
  folder = std::filesystem::temp_directory_path() /
           ("fernhollow-scenario-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
}

// Uses the overload that reports errors through a code, since an exception must not leave a
// destructor.
Game::~Game() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

Run Game::Play(const std::string& script, const std::vector<std::string>& args) {
  return Launch(script, args, true);
}

Run Game::PlayWindowed(const std::string& script, const std::vector<std::string>& args) {
  return Launch(script, args, false);
}

Run Game::Launch(const std::string& script, std::vector<std::string> args, bool headless) {
  const int n = runs++;
  const auto scriptFile = folder / ("script" + std::to_string(n) + ".txt");
  const auto traceFile = folder / ("trace" + std::to_string(n) + ".jsonl");
  const auto errFile = folder / ("stderr" + std::to_string(n) + ".txt");
  std::ofstream(scriptFile) << script;
  std::vector<std::string> argv = {std::string(FH_BINARY_DIR) + "/app/fernhollow",
                                   headless ? "--headless" : "--windowed"};
  // A window is windowed unless the test asks for the other kind.
  if (std::find(args.begin(), args.end(), "--fullscreen") != args.end()) argv.erase(argv.begin() + 1);
  // A test may give its own data folder, script or trace; the run's own are the default.
  const std::pair<const char*, std::string> defaults[] = {{"--data-dir", (folder / "data").string()},
                                                          {"--script", scriptFile.string()},
                                                          {"--trace", traceFile.string()}};
  for (const auto& [option, value] : defaults) {
    if (std::find(args.begin(), args.end(), option) != args.end()) continue;
    if (!givesDataDir && std::string_view(option) == "--data-dir") continue;
    argv.insert(argv.end(), {option, value});
  }
  argv.insert(argv.end(), args.begin(), args.end());
  // FERNHOLLOW_TEST_GL=es runs the windows on OpenGL ES (ctest runs the window tests both
  // ways), unless a test names the GL itself.
  const char* gl = std::getenv("FERNHOLLOW_TEST_GL");
  if (!headless && gl && *gl && std::find(args.begin(), args.end(), "--gl") == args.end())
    argv.insert(argv.end(), {"--gl", gl});
  Run run;
  // Windowed runs are leak-checked too: what the system's GL and D-Bus libraries keep
  // for the life of the process is suppressed by library name in the program itself.
  std::vector<std::string> env = environment;
  run.exitCode = Spawn(argv, errFile, env);
  run.stderrText = ReadAll(errFile);
  std::istringstream lines(ReadAll(traceFile));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) run.trace.push_back(nlohmann::json::parse(line));
  return run;
}

Run RecordContinuedRun(Game& game, const std::filesystem::path& file) {
  Run first = game.Play(
      "2.5 key ENTER\n3 swipe 540 900 540 1500\n4 swipe 540 900 900 900\n5 fire game SaveCurrentProgress\n"
      "5.5 quit\n");
  if (first.exitCode != 0) return first;
  // Continue is the second big button of the home screen.
  return game.Play("2.5 tap 540 720\n4 swipe 540 900 540 1500\n5 swipe 540 900 900 900\n7 quit\n",
                   {"--record", file.string()});
}

Run RecordSwipes(Game& game, const std::filesystem::path& file) {
  std::string script = "2.5 key ENTER\n";
  for (int i = 0; i < 12; ++i)
    script +=
        std::to_string(3.0 + 0.7 * i) + (i % 2 ? " swipe 540 900 540 1500\n" : " swipe 540 900 900 900\n");
  script += "12 quit\n";
  return game.Play(script, {"--record", file.string(), "--world", "x2", "--width", "8"});
}

}  // namespace scenario
