#include "engine/tween/Ease.h"

#include "engine/tween/EaseCurve.h"

namespace engine {

float EaseValue(Ease ease, float t) noexcept { return EaseCurve(ease, t); }

}  // namespace engine
