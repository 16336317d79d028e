/*
 * Turns an easing choice into a number and a data file's text into an easing. EaseValue is the
 * out-of-line way to the inline switch in EaseCurve.h, so its callers need not include the tweeny
 * formulas. EaseNamed searches a table fixed at compile time, and neither function keeps any
 * state.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <utility>

#include "engine/tween/EaseCurve.h"

namespace engine {

float EaseValue(Ease ease, float t) noexcept { return EaseCurve(ease, t); }

std::optional<Ease> EaseNamed(std::string_view name) noexcept {
  // The 32 rows are the 31 curves plus the Default alias, so a new enumerator needs both a row
  // here and a larger count.
  static constexpr std::array<std::pair<std::string_view, Ease>, 32> kNames{{
      {"Linear", Ease::Linear},           {"InSine", Ease::InSine},
      {"OutSine", Ease::OutSine},         {"InOutSine", Ease::InOutSine},
      {"InQuad", Ease::InQuad},           {"OutQuad", Ease::OutQuad},
      {"InOutQuad", Ease::InOutQuad},     {"InCubic", Ease::InCubic},
      {"OutCubic", Ease::OutCubic},       {"InOutCubic", Ease::InOutCubic},
      {"InQuart", Ease::InQuart},         {"OutQuart", Ease::OutQuart},
      {"InOutQuart", Ease::InOutQuart},   {"InQuint", Ease::InQuint},
      {"OutQuint", Ease::OutQuint},       {"InOutQuint", Ease::InOutQuint},
      {"InExpo", Ease::InExpo},           {"OutExpo", Ease::OutExpo},
      {"InOutExpo", Ease::InOutExpo},     {"InCirc", Ease::InCirc},
      {"OutCirc", Ease::OutCirc},         {"InOutCirc", Ease::InOutCirc},
      {"InBack", Ease::InBack},           {"OutBack", Ease::OutBack},
      {"InOutBack", Ease::InOutBack},     {"InElastic", Ease::InElastic},
      {"OutElastic", Ease::OutElastic},   {"InOutElastic", Ease::InOutElastic},
      {"InBounce", Ease::InBounce},       {"OutBounce", Ease::OutBounce},
      {"InOutBounce", Ease::InOutBounce}, {"Default", Ease::Default},
  }};
  // The match is exact and case-sensitive: "outquad" finds nothing, while "Default" gives the same
  // value as "OutQuad".
  for (const auto& [n, ease] : kNames)
    if (n == name) return ease;
  return std::nullopt;
}

}  // namespace engine
