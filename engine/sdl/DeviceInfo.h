#pragma once
// What the game runs on, for analytics and bug reports. Queried once at start by the app;
// a plain record afterwards. Nothing in it identifies the player.

#include <string>

namespace engine {

struct DeviceInfo {
  std::string operatingSystem;  // "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 x86_64"
  std::string deviceModel;      // the machine's model as its firmware names it, else "Desktop"
  int processorCount = 1;       // logical processors
  std::string processorType;    // the processor's model name, else its architecture ("x86_64")
  int systemMemoryMb = 0;       // 0 if unknown
  // FIXME: always empty: Query reads the operating system only, and the renderer
  // does not report its GPU yet.
  std::string graphicsDeviceName;

  // Reads the system now. Works without SDL_Init.
  [[nodiscard]] static DeviceInfo Query();
};

}  // namespace engine
