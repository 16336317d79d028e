#pragma once
// The trace of a run: one JSON object per line for every firing on either bus
//   {"t":1.25,"frame":75,"bus":"game","event":"UpdateScore","depth":0,"fields":{...}}
// for every log line
//   {"t":1.25,"frame":75,"log":"Progress saved","level":"info"}
// and for every usage report
//   {"t":1.25,"frame":75,"analytics":"sound_mute","key":"mute_clicked","value":"status : muted"}
// where t is game seconds and frame counts from 1 (0 before the first frame).
// Nothing in a line depends on the wall clock or on addresses, so the same seed
// and script give the same trace.

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/runtime/Time.h"
#include "game/core/bus/FireObserver.h"

namespace app {

class Trace final : public game::FireObserver {
 public:
  // Opens the file; Ok() tells whether it could be written, and Problem() why not.
  Trace(const std::filesystem::path& file, const engine::Time& time);
  ~Trace() override;
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  [[nodiscard]] bool Ok() const noexcept { return static_cast<bool>(out); }
  [[nodiscard]] const std::string& Problem() const noexcept { return openProblem; }
  // Detaches, writes out what is buffered and closes the file. False if any line could
  // not be written (a full disk): the trace is cut and must not pass for a whole one.
  [[nodiscard]] bool Finish();

  // Installs this trace as the buses' observer and as a log sink.
  void Attach();
  void Detach();

  void OnFire(const std::type_info& type, const game::EventInfo& record, int depth) override;
  void OnFire(const std::type_info& type, const game::UIEventInfo& record, int depth) override;
  void OnLog(std::string_view level, std::string_view message);
  // A usage report: {"t":..,"frame":..,"analytics":"save_game","key":"..","value":".."}.
  void OnAnalytics(std::string_view name, std::string_view key, std::string_view value);
  void Flush() { out.flush(); }

 private:
  nlohmann::ordered_json Head() const;
  void Write(const nlohmann::ordered_json& line);

  std::ofstream out;
  std::string openProblem;  // the system's reason the file could not be opened
  const engine::Time& time;
  std::shared_ptr<class TraceLogSink> sink;
  bool attached = false;
};

}  // namespace app
