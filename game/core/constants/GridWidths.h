#pragma once
// The grid widths the game builds: the three a run starts with and the four that
// completing areas unlocks. A width outside this list comes only from outside input
// (a damaged save, a script, an edited value); building it would give a field the run
// cannot progress on, or one so wide that the build never ends.

#include <algorithm>
#include <array>

namespace game {

inline constexpr std::array<int, 7> kBuiltGridWidths = {6, 8, 10, 12, 16, 18, 20};

[[nodiscard]] constexpr bool IsBuiltGridWidth(int width) noexcept {
  return std::find(kBuiltGridWidths.begin(), kBuiltGridWidths.end(), width) != kBuiltGridWidths.end();
}

}  // namespace game
