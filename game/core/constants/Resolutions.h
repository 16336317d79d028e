#pragma once
// The render resolutions offered for a display: a few shares of its size, then the full
// size, with a default low in the middle of the list.

#include <vector>

#include "engine/runtime/Math.h"

namespace game {

struct ResolutionData {
  int width = 0;
  int height = 0;
  constexpr bool operator==(const ResolutionData&) const noexcept = default;
};

namespace Constants {

// For a display nativeW wide (the short side held upright) and nativeH high: each share
// f gives (trunc(W x f), trunc(H x f)) in float arithmetic, and the full size comes last.
// 1440 wide: 0.6, 0.75, 0.85; 1080: 0.7, 0.85; 720: 0.85; any other: 0.6, 0.75, 0.85.
// `size` is the display size as the platform reports it; the list is built from the two ints.
[[nodiscard]] std::vector<ResolutionData> GetResolutions(engine::Vec2 size, int nativeH, int nativeW);

// The entry applied when nothing (or something out of range) is stored: count / 2 - 1.
[[nodiscard]] constexpr int DefaultResolutionIndex(int count) noexcept { return count / 2 - 1; }

}  // namespace Constants
}  // namespace game
