#pragma once
// What the game runs on, for analytics and bug reports. Queried once at start by the app;
// a plain record afterwards. Nothing in it identifies the player.

#include <string>

namespace engine {

struct DeviceInfo {
  std::string operatingSystem;     // "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 x86_64"
  std::string deviceModel;         // the machine's model as its firmware names it, else "Desktop"
  int processorCount = 1;          // logical processors
  int systemMemoryMb = 0;          // 0 if unknown
  std::string graphicsDeviceName;  // FIXME: empty until a renderer exists to ask the GPU

  // Reads the system now. Works without SDL_Init.
  [[nodiscard]] static DeviceInfo Query();
};

}  // namespace engine
