/*
 * Builds the record in layers: a general value is set first, then replaced or extended when a more
 * specific source can be read. The helpers return an empty string for a missing file or entry, and
 * Query then keeps what it already has.
 */
#include "engine/sdl/DeviceInfo.h"

#include <SDL.h>
#include <sys/utsname.h>

#include <sstream>
#include <string_view>
#include <thread>

#include "engine/platform/Files.h"

namespace engine {
namespace {

// Strips double quotes as well as white space, so a quoted value comes out bare. Text made only of
// these characters gives an empty string.
std::string Trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\"";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kSpace) - first + 1));
}

// The distribution's own name for itself, e.g. "Debian GNU/Linux 12 (bookworm)".
std::string DistributionName() {
  const auto text = ReadFile("/etc/os-release");
  if (!text) return {};
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("PRETTY_NAME=", 0) == 0) return Trimmed(std::string_view(line).substr(12));
  return {};
}

// The first processor's model name, e.g. "AMD Ryzen 7 5800X 8-Core Processor".
std::string ProcessorModel() {
  const auto text = ReadFile("/proc/cpuinfo");
  if (!text) return {};
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    // The line looks like "model name : X", so the value starts after the colon. Processors
    // without such a line leave the result empty.
    if (line.rfind("model name", 0) != 0) continue;
    const auto colon = line.find(':');
    if (colon != std::string::npos) return Trimmed(std::string_view(line).substr(colon + 1));
  }
  return {};
}

}  // namespace

DeviceInfo DeviceInfo::Query() {
  DeviceInfo info;
  info.operatingSystem = SDL_GetPlatform();
  if (utsname names{}; ::uname(&names) == 0) {
    info.operatingSystem = std::string(names.sysname) + " " + names.release + " " + names.machine;
    info.processorType = names.machine;
  }
  // Has to follow the uname step, which overwrites the whole string and would lose the
  // distribution's name.
  if (const std::string distribution = DistributionName(); !distribution.empty())
    info.operatingSystem = distribution + ", " + info.operatingSystem;

  // Not the host name: that is often the player's own name ("alices-laptop").
  const auto product = ReadFile("/sys/class/dmi/id/product_name");
  info.deviceModel = product ? Trimmed(*product) : "";
  // Covers both a missing file and one holding only blanks.
  if (info.deviceModel.empty()) info.deviceModel = "Desktop";

  const unsigned threads = std::thread::hardware_concurrency();
  // The standard library may return 0 when it cannot tell, and SDL's count is used then.
  info.processorCount = threads > 0 ? static_cast<int>(threads) : SDL_GetCPUCount();
  info.systemMemoryMb = SDL_GetSystemRAM();
  if (const std::string model = ProcessorModel(); !model.empty()) info.processorType = model;
  return info;
}

}  // namespace engine
