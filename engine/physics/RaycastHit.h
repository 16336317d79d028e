#pragma once
// What a ray or sphere cast found: the first collider along the way. A plain
// record the query fills; the pointers are valid until the object is destroyed.

#include "engine/runtime/Math.h"

namespace engine {

class GameObject;
class Collider;

struct RaycastHit {
  GameObject* gameObject = nullptr;
  Collider* collider = nullptr;
  Vec3 point;          // where the ray, or the cast sphere's surface, touches the collider
  Vec3 normal;         // the collider's surface normal there, facing the caster
  float distance = 0;  // how far the ray or the sphere's centre travelled before the touch
};

}  // namespace engine
