#pragma once
// A picture in memory: 8-bit RGBA rows, top row first. Screen captures and
// textures made at run time travel as this.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

  [[nodiscard]] bool Empty() const noexcept { return width <= 0 || height <= 0; }

  // Turns the rows upside down: GL keeps the bottom row first.
  void FlipRows() noexcept {
    const auto row = static_cast<std::ptrdiff_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
      std::swap_ranges(rgba.begin() + y * row, rgba.begin() + (y + 1) * row,
                       rgba.begin() + (height - 1 - y) * row);
  }
};

}  // namespace engine
