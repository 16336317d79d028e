#pragma once
// Tweens of a scene object's placement, in world or local space, for camera rigs, HUD
// pop-ins and anything else that moves a transform. Each tween targets the object's
// liveness, so it dies silently with the object; the value is read when the tween
// starts (after its delay), as every tween does.

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/Tweens.h"

namespace engine {

// World position, all axes or one.
Tween TweenPosition(Tweens& tweens, Transform& transform, Vec3 to, float duration);
Tween TweenPositionX(Tweens& tweens, Transform& transform, float to, float duration);
Tween TweenPositionY(Tweens& tweens, Transform& transform, float to, float duration);
Tween TweenPositionZ(Tweens& tweens, Transform& transform, float to, float duration);
// World rotation to Euler angles in degrees, the shortest way round.
Tween TweenRotation(Tweens& tweens, Transform& transform, Vec3 eulerDegrees, float duration);
// Local rotation to Euler angles in degrees, the shortest way round.
Tween TweenLocalRotation(Tweens& tweens, Transform& transform, Vec3 eulerDegrees, float duration);
// Local scale, to a vector or evenly on all three axes.
Tween TweenScale(Tweens& tweens, Transform& transform, Vec3 to, float duration);
Tween TweenScale(Tweens& tweens, Transform& transform, float to, float duration);
// A punch of the local scale (see Tweens::Punch).
Tween PunchScale(Tweens& tweens, Transform& transform, Vec3 punch, float duration, int vibrato = 10,
                 float elasticity = 1.0f);
// A shake of the local position (see Tweens::Shake): it ends where it started on the
// parent, however the parent moves meanwhile.
Tween ShakeLocalPosition(Tweens& tweens, Transform& transform, float duration, Vec3 strength, int vibrato,
                         float randomness, Random& random);

}  // namespace engine
