/*
 * Builds tweens that drive a Transform's position, rotation or scale. Each function hands the
 * Tweens manager a getter and a setter closure over the transform, plus the end value or the punch
 * or shake settings, then passes the new tween through one shared helper that ties it to the
 * owning object. Getter and setter work in the same space, world or local, so the value read at
 * the start and the values written later are comparable.
 */
#include "engine/tween/TransformTweens.h"

namespace engine {

namespace {

// Every placement tween dies with its object.
Tween Targeted(Tween tween, Transform& transform) {
  // The closures hold a bare Transform pointer, so this target is what ends the tween once that
  // pointer's object is gone.
  return tween.SetTarget(transform.GetGameObject().Liveness());
}

// One axis of the world position; the other two stay as they are each step.
Tween TweenPositionAxis(Tweens& tweens, Transform& transform, float Vec3::*axis, float to, float duration) {
  // Captured by value as a pointer, since the closures run on later frames, after this call has
  // returned.
  auto* t = &transform;
  return Targeted(tweens.To([t, axis] { return t->Position().*axis; },
                            [t, axis](float v) {
                              // Reading the position afresh lets tweens on different axes run
                              // together: with x at 3 and another tween having just set y to 5,
                              // writing x = 4 keeps y at 5.
                              Vec3 p = t->Position();
                              p.*axis = v;
                              t->SetPosition(p);
                            },
                            to, duration),
                  transform);
}

}  // namespace

Tween TweenPosition(Tweens& tweens, Transform& transform, Vec3 to, float duration) {
  auto* t = &transform;
  return Targeted(tweens.To([t] { return t->Position(); }, [t](Vec3 p) { t->SetPosition(p); }, to, duration),
                  transform);
}

Tween TweenPositionX(Tweens& tweens, Transform& transform, float to, float duration) {
  return TweenPositionAxis(tweens, transform, &Vec3::x, to, duration);
}

Tween TweenPositionY(Tweens& tweens, Transform& transform, float to, float duration) {
  return TweenPositionAxis(tweens, transform, &Vec3::y, to, duration);
}

Tween TweenPositionZ(Tweens& tweens, Transform& transform, float to, float duration) {
  return TweenPositionAxis(tweens, transform, &Vec3::z, to, duration);
}

Tween TweenRotation(Tweens& tweens, Transform& transform, Vec3 eulerDegrees, float duration) {
  auto* t = &transform;
  // The angles become one orientation here, so whole turns are lost: from no rotation, 270 degrees
  // about one axis plays as 90 degrees the other way.
  return Targeted(tweens.To([t] { return t->Rotation(); }, [t](Quat q) { t->SetRotation(q); },
                            Quat::Euler(eulerDegrees), duration),
                  transform);
}

Tween TweenLocalRotation(Tweens& tweens, Transform& transform, Vec3 eulerDegrees, float duration) {
  auto* t = &transform;
  return Targeted(tweens.To([t] { return t->LocalRotation(); }, [t](Quat q) { t->SetLocalRotation(q); },
                            Quat::Euler(eulerDegrees), duration),
                  transform);
}

Tween TweenScale(Tweens& tweens, Transform& transform, Vec3 to, float duration) {
  auto* t = &transform;
  return Targeted(
      tweens.To([t] { return t->LocalScale(); }, [t](Vec3 s) { t->SetLocalScale(s); }, to, duration),
      transform);
}

Tween TweenScale(Tweens& tweens, Transform& transform, float to, float duration) {
  // Proportions are not kept: a scale of (1, 2, 1) sent to 3 ends at (3, 3, 3).
  return TweenScale(tweens, transform, Vec3{to, to, to}, duration);
}

Tween PunchScale(Tweens& tweens, Transform& transform, Vec3 punch, float duration, int vibrato,
                 float elasticity) {
  auto* t = &transform;
  return Targeted(tweens.Punch([t] { return t->LocalScale(); }, [t](Vec3 s) { t->SetLocalScale(s); }, punch,
                               duration, vibrato, elasticity),
                  transform);
}

Tween ShakeLocalPosition(Tweens& tweens, Transform& transform, float duration, Vec3 strength, int vibrato,
                         float randomness, Random& random) {
  auto* t = &transform;
  return Targeted(tweens.Shake([t] { return t->LocalPosition(); }, [t](Vec3 p) { t->SetLocalPosition(p); },
                               duration, strength, vibrato, randomness, random),
                  transform);
}

}  // namespace engine
