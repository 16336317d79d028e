/*
 * Maps an Ease and a time to eased progress by picking a tweeny curve in a switch and running it
 * from 0 to 1. EaseCurve answers the two ends itself and passes only what lies between them to
 * EaseInside, which does the switch. Everything here is stateless, and an Ease passed in must be
 * one of the enumerators.
 */
#pragma once
// The easing switch itself, inline so the manager's per-frame loop can fold it in.
// Internal to engine/tween: everyone else calls EaseValue.

#include <tweeny/easing.h>

#include "engine/tween/Ease.h"

namespace engine {

namespace ease_detail {
// Each tweeny curve is a type of its own, so a template parameter lets the compiler resolve run()
// statically and inline it, with no function pointer in between.
template <class Curve>
inline float RunCurve(Curve curve, float t) noexcept {
  // With the bounds 0 and 1 the interpolated value is the progress itself: quadraticIn at t = 0.5
  // gives 0.25, quadraticOut gives 0.75. The bounds must stay floats, since integer ones would
  // make the result an integer.
  return curve.run(t, 0.0f, 1.0f);
}
}  // namespace ease_detail

// The curve for 0 < t < 1 only. Forced inline: a call per tween per frame is a sizeable
// part of the whole update.
[[nodiscard]] [[gnu::always_inline]] inline float EaseInside(Ease ease, float t) noexcept {
  using E = tweeny::easing;
  // There is no default label, so compiler warnings can point out an enumerator without a case.
  // Ease::Default needs none: it has the value of OutQuad, and a case for it would be a duplicate
  // label.
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return ease_detail::RunCurve(E::sinusoidalIn, t);
    case Ease::OutSine:
      return ease_detail::RunCurve(E::sinusoidalOut, t);
    case Ease::InOutSine:
      return ease_detail::RunCurve(E::sinusoidalInOut, t);
    case Ease::InQuad:
      return ease_detail::RunCurve(E::quadraticIn, t);
    case Ease::OutQuad:
      return ease_detail::RunCurve(E::quadraticOut, t);
    case Ease::InOutQuad:
      return ease_detail::RunCurve(E::quadraticInOut, t);
    case Ease::InCubic:
      return ease_detail::RunCurve(E::cubicIn, t);
    case Ease::OutCubic:
      return ease_detail::RunCurve(E::cubicOut, t);
    case Ease::InOutCubic:
      return ease_detail::RunCurve(E::cubicInOut, t);
    case Ease::InQuart:
      return ease_detail::RunCurve(E::quarticIn, t);
    case Ease::OutQuart:
      return ease_detail::RunCurve(E::quarticOut, t);
    case Ease::InOutQuart:
      return ease_detail::RunCurve(E::quarticInOut, t);
    case Ease::InQuint:
      return ease_detail::RunCurve(E::quinticIn, t);
    case Ease::OutQuint:
      return ease_detail::RunCurve(E::quinticOut, t);
    case Ease::InOutQuint:
      return ease_detail::RunCurve(E::quinticInOut, t);
    case Ease::InExpo:
      return ease_detail::RunCurve(E::exponentialIn, t);
    case Ease::OutExpo:
      return ease_detail::RunCurve(E::exponentialOut, t);
    case Ease::InOutExpo:
      return ease_detail::RunCurve(E::exponentialInOut, t);
    case Ease::InCirc:
      return ease_detail::RunCurve(E::circularIn, t);
    case Ease::OutCirc:
      return ease_detail::RunCurve(E::circularOut, t);
    case Ease::InOutCirc:
      return ease_detail::RunCurve(E::circularInOut, t);
    case Ease::InBack:
      return ease_detail::RunCurve(E::backIn, t);
    case Ease::OutBack:
      return ease_detail::RunCurve(E::backOut, t);
    case Ease::InOutBack:
      return ease_detail::RunCurve(E::backInOut, t);
    case Ease::InElastic:
      return ease_detail::RunCurve(E::elasticIn, t);
    case Ease::OutElastic:
      return ease_detail::RunCurve(E::elasticOut, t);
    case Ease::InOutElastic:
      return ease_detail::RunCurve(E::elasticInOut, t);
    case Ease::InBounce:
      return ease_detail::RunCurve(E::bounceIn, t);
    case Ease::OutBounce:
      return ease_detail::RunCurve(E::bounceOut, t);
    case Ease::InOutBounce:
      return ease_detail::RunCurve(E::bounceInOut, t);
  }
  // Promises the compiler that the switch was exhaustive. An Ease cast from an unchecked number
  // would make this undefined behaviour, so validate such input before it gets here.
  __builtin_unreachable();
}

// Keeps EaseInside's range: t = -0.2 gives 0 and t = 1.3 gives 1 without running a formula. A
// caller that already knows 0 < t < 1 can call EaseInside directly and save both tests.
[[nodiscard]] [[gnu::always_inline]] inline float EaseCurve(Ease ease, float t) noexcept {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  return EaseInside(ease, t);
}

}  // namespace engine
