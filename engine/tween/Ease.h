#pragma once
// Easing curves: how a tween's progress (0..1 in time) maps to progress in value.
// The curves are the classic Penner set, evaluated with tweeny's formulas: one shared,
// well-known set of curves rather than a private copy of our own to keep right.

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class Ease : std::uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
  // The one easing of the whole game, used by every tween that sets none. OutQuad
  // answers at once (full speed on the first frame, so a button or a pickup reacts
  // the frame it is touched) and settles gently without overshoot, so values with
  // hard limits (alpha, scale, volume) never leave their range on the way.
  Default = OutQuad,
};

// Eased progress for time progress t. Exactly 0 at t <= 0 and exactly 1 at t >= 1 for
// every curve (some Penner formulas miss their end points by a hair, e.g. InExpo(0) is
// 2^-10), so a tween that ends lands on its end value; Back and Elastic leave 0..1 in between.
[[nodiscard]] float EaseValue(Ease ease, float t) noexcept;

// The easing a data file names by its enumerator ("OutBack", "InCubic", "Default"), or
// nothing for a name that is none of them.
[[nodiscard]] std::optional<Ease> EaseNamed(std::string_view name) noexcept;

}  // namespace engine
