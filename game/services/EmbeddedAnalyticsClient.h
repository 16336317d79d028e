#pragma once
// The analytics client that needs no network: every event becomes one JSON line
// {"time", "name", "key", "value"} appended to analytics.jsonl in the data folder. The
// app owns one for its lifetime and installs it with MyFireBaseLogger::SetClient.
//
// Policy: the file never grows much past maxFileBytes: before an append that would
// start on a file already that large, the file is rotated to analytics.jsonl.1
// (replacing the older one), so the newest events are always kept and the two files
// together stay under about twice the cap. Rotation is a rename, cheaper than
// rewriting the newer half of a file, and keeps whole lines. Nothing here throws: a
// failed write is logged once and the event is dropped; the observer still hears it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "game/services/AnalyticsClient.h"

namespace game {

class EmbeddedAnalyticsClient final : public AnalyticsClient {
 public:
  using Observer = std::function<void(std::string_view name, std::string_view key, std::string_view value)>;

  static constexpr std::string_view kFileName = "analytics.jsonl";
  static constexpr std::string_view kRotatedFileName = "analytics.jsonl.1";

  explicit EmbeddedAnalyticsClient(std::filesystem::path dataFolder,
                                   std::uintmax_t maxFileBytes = 1024 * 1024);

  void LogEvent(std::string_view name, std::string_view key, std::string_view value) override;

  // Hears every event, written or not (the app's trace records them).
  void SetObserver(Observer callback) { observer = std::move(callback); }

  [[nodiscard]] std::filesystem::path FilePath() const { return folder / kFileName; }
  [[nodiscard]] std::filesystem::path RotatedFilePath() const { return folder / kRotatedFileName; }

 private:
  bool Append(std::string_view name, std::string_view key, std::string_view value);
  void RotateIfFull();

  std::filesystem::path folder;
  std::uintmax_t maxBytes;
  Observer observer;
  bool failureLogged = false;
};

}  // namespace game
