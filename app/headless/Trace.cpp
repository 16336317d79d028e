/*
 * Writes a run's firings, log lines and usage reports as JSON lines into one stream. Firings come
 * through the bus observer and log lines through a spdlog sink, both connected by Attach and cut
 * by Detach, while usage reports come by direct call. An entry starts in Head, which stamps game
 * time and frame, and ends in Write.
 */
#include "app/headless/Trace.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>

#include "app/headless/RecordText.h"
#include "engine/platform/Log.h"
#include "game/core/bus/EventBus.h"
#include "game/core/records/RecordRegistry.h"

namespace app {

// Hands every log line to the trace. The game logs from the main thread only, but
// spdlog may be called from elsewhere (a library's thread), hence the mutex.
class TraceLogSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit TraceLogSink(Trace& trace) : trace(&trace) {}
  // Takes the mutex that base_sink holds around sink_it_, so once this returns no thread is still
  // inside the trace, even if the sink itself lives on.
  void Disconnect() {
    std::lock_guard lock(mutex_);
    trace = nullptr;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (!trace) return;
    const auto level = spdlog::level::to_string_view(msg.level);
    trace->OnLog(std::string_view(level.data(), level.size()),
                 std::string_view(msg.payload.data(), msg.payload.size()));
  }
  void flush_() override {}

 private:
  Trace* trace;
};

Trace::Trace(const std::filesystem::path& file, const engine::Time& time) : time(time) {
  // Cleared so that an older error is not reported as the reason this open failed.
  errno = 0;
  out.open(file, std::ios::binary | std::ios::trunc);
  // The stream keeps no reason of its own; the failed open left it in errno.
  if (!out) openProblem = errno != 0 ? std::strerror(errno) : "it cannot be opened for writing";
}

Trace::~Trace() { Detach(); }

void Trace::Attach() {
  if (attached) return;
  attached = true;
  game::EventBusBase::SetFireObserver(this);
  sink = std::make_shared<TraceLogSink>(*this);
  sink->set_level(spdlog::level::info);
  engine::AddLogSink(sink);
}

void Trace::Detach() {
  if (!attached) return;
  attached = false;
  game::EventBusBase::SetFireObserver(nullptr);
  sink->Disconnect();
  auto& sinks = spdlog::default_logger()->sinks();
  std::erase(sinks, std::static_pointer_cast<spdlog::sinks::sink>(sink));
  out.flush();
}

bool Trace::Finish() {
  Detach();
  // A failed open leaves the stream in its failed state, so this gives false; a repeated Finish
  // gives the same answer as the first.
  if (!out.is_open()) return static_cast<bool>(out);
  out.close();
  // Closing writes the last buffered bytes, so a full disk may show only here. Earlier write
  // failures are still in the stream's state as well.
  return static_cast<bool>(out);
}

nlohmann::ordered_json Trace::Head() const {
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  // Microseconds are plenty and keep sums of frame times from printing 17 digits.
  line["t"] = std::round(time.Now() * 1e6) / 1e6;
  line["frame"] = time.FrameCount();
  return line;
}

void Trace::Write(const nlohmann::ordered_json& line) {
  // Indent -1 keeps the entry on one line. Invalid UTF-8 is replaced, because the default handler
  // would throw in the middle of a run.
  out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void Trace::OnFire(const std::type_info& type, const game::EventInfo& record, int depth) {
  const game::RecordInfo* info = game::RecordRegistry::Find(type);
  auto line = Head();
  line["bus"] = "game";
  // A record type the registry does not know is still traced, as "?" with empty fields.
  line["event"] = info ? std::string(info->name) : std::string("?");
  line["depth"] = depth;
  line["fields"] = info ? FieldsToJson(*info, record) : nlohmann::ordered_json::object();
  Write(line);
}

void Trace::OnFire(const std::type_info& type, const game::UIEventInfo& record, int depth) {
  const game::RecordInfo* info = game::RecordRegistry::Find(type);
  auto line = Head();
  line["bus"] = "ui";
  line["event"] = info ? std::string(info->name) : std::string("?");
  line["depth"] = depth;
  line["fields"] = info ? FieldsToJson(*info, record) : nlohmann::ordered_json::object();
  Write(line);
}

void Trace::OnLog(std::string_view level, std::string_view message) {
  auto line = Head();
  line["log"] = engine::EscapeControlCharacters(message);  // as the log file has it
  line["level"] = std::string(level);
  Write(line);
}

void Trace::OnAnalytics(std::string_view name, std::string_view key, std::string_view value) {
  auto line = Head();
  line["analytics"] = std::string(name);
  line["key"] = std::string(key);
  line["value"] = std::string(value);
  Write(line);
}

}  // namespace app
