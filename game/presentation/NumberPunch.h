#pragma once
// The punch the score and health bars give their numbers: the label's scale swings out
// toward 1.3 times its size and back over 0.5 s. While one runs (`canAnimate` clear) a new number only
// changes the text; the punch's end sets `canAnimate` again, unless its owner is gone.

#include "engine/runtime/Liveness.h"

namespace engine {
class Label;
class Tweens;
}  // namespace engine

namespace game {

void PunchNumber(engine::Tweens& tweens, engine::Label& label, bool& canAnimate,
                 const engine::LivenessPtr& owner);

}  // namespace game
