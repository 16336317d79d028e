/*
 * Picks shares by exact native width, then scales both sides by each, smallest first, keeping the
 * aspect ratio but for truncation.
 */
#include "game/core/constants/Resolutions.h"

#include <span>

namespace game::Constants {

std::vector<ResolutionData> GetResolutions(engine::Vec2 /*size*/, int nativeH, int nativeW) {
  static constexpr float kWide[] = {0.6f, 0.75f, 0.85f};
  static constexpr float kFullHd[] = {0.7f, 0.85f};
  static constexpr float kHd[] = {0.85f};
  std::span<const float> shares = kWide;
  if (nativeW == 1080) shares = kFullHd;
  if (nativeW == 720) shares = kHd;
  std::vector<ResolutionData> list;
  for (const float f : shares)
    list.push_back({static_cast<int>(static_cast<float>(nativeW) * f),
                    static_cast<int>(static_cast<float>(nativeH) * f)});
  // Added unscaled, so the list is never empty: 720 wide gives two entries and default index 0.
  list.push_back({nativeW, nativeH});
  return list;
}

}  // namespace game::Constants
