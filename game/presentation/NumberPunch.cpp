#include "game/presentation/NumberPunch.h"

#include "engine/runtime/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Label.h"

namespace game {

namespace {

// Added to the label's scale at the punch's first swing: the number grows to 1.3 of its
// size and dips to about 0.7, so it stays inside its 100-high bar. (A punch of a whole
// 1.3 would more than double it and swing it through zero, mirrored.)
constexpr engine::Vec3 kPunch{0.3f, 0.3f, 0.3f};

}  // namespace

void PunchNumber(engine::Tweens& tweens, engine::Label& label, bool& canAnimate,
                 const engine::LivenessPtr& owner) {
  if (!canAnimate) return;
  canAnimate = false;
  engine::PunchScale(tweens, label.GetGameObject().GetTransform(), kPunch, 0.5f, 10, 1.0f)
      .OnComplete([&canAnimate, owner] {
        if (owner->alive) canAnimate = true;
      });
}

}  // namespace game
