#pragma once
// A picture in memory: 8-bit RGBA rows, top row first. Screen captures and
// textures made at run time travel as this.

#include <cstdint>
#include <vector>

namespace engine {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

  [[nodiscard]] bool Empty() const noexcept { return width <= 0 || height <= 0; }
};

}  // namespace engine
