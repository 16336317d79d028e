#include "game/services/EmbeddedAnalyticsClient.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "engine/platform/Files.h"

namespace game {

EmbeddedAnalyticsClient::EmbeddedAnalyticsClient(std::filesystem::path dataFolder,
                                                 std::uintmax_t maxFileBytes)
    : folder(std::move(dataFolder)), maxBytes(maxFileBytes) {}

void EmbeddedAnalyticsClient::LogEvent(std::string_view name, std::string_view key, std::string_view value) {
  bool written = false;
  try {
    written = Append(name, key, value);
  } catch (const std::exception& e) {
    written = false;
    if (!failureLogged) spdlog::warn("Analytics: could not write {}: {}", FilePath().string(), e.what());
    failureLogged = true;
  }
  if (!written && !failureLogged) {
    spdlog::warn("Analytics: could not write {}; events are dropped until it can be written",
                 FilePath().string());
    failureLogged = true;
  }
  if (observer) {
    try {
      observer(name, key, value);
    } catch (const std::exception& e) {
      spdlog::warn("Analytics: the observer failed: {}", e.what());
    }
  }
}

bool EmbeddedAnalyticsClient::Append(std::string_view name, std::string_view key, std::string_view value) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  nlohmann::json line;
  // Seconds since the epoch with milliseconds: sortable, and exact enough to tell the
  // order of taps.
  line["time"] =
      static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) / 1000.0;
  line["name"] = name;
  line["key"] = key;
  line["value"] = value;
  // Texts from the configuration may hold bytes that are not UTF-8; they are written
  // as U+FFFD rather than making the line (or the dump) fail.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  RotateIfFull();
  // Not followed if a link stands in the file's place, not waited on if a FIFO does.
  const engine::OpenedFile out = engine::OpenDataFileForWriting(FilePath(), engine::WriteMode::Append);
  if (out.fd < 0) {
    if (!failureLogged) {
      spdlog::warn("Analytics: cannot write {} ({}); events are dropped until it can be written",
                   FilePath().string(), out.problem);
      failureLogged = true;
    }
    return false;
  }
  const int err = engine::WriteAllTo(out.fd, text + '\n');
  return ::close(out.fd) == 0 && err == 0;
}

void EmbeddedAnalyticsClient::RotateIfFull() {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(FilePath(), ec);
  if (ec || size < maxBytes) return;
  std::filesystem::rename(FilePath(), RotatedFilePath(), ec);  // replaces an older rotated file
  if (ec) {
    // Cannot rotate (a read-only folder?): start the file again rather than let it grow.
    std::filesystem::remove(FilePath(), ec);
  }
}

}  // namespace game
