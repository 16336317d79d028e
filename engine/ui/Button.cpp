#include "engine/ui/Button.h"

#include <cmath>

#include "engine/runtime/GameObject.h"

namespace engine {

bool Button::IsClickable() const noexcept {
  const GameObject& object = GetGameObject();
  if (!interactable || !Enabled() || !object.ActiveInHierarchy()) return false;
  for (const GameObject* o = &object; o; o = o->Parent()) {
    const Vec3 s = o->GetTransform().LocalScale();
    // A pop-in tween starts from exactly 0; anything this small is not on screen.
    if (std::abs(s.x) < 1e-6f || std::abs(s.y) < 1e-6f) return false;
  }
  return true;
}

bool Button::Click() {
  if (!IsClickable() || !onClick) return false;
  // The handler may destroy or rebind this button: call a copy.
  const auto handlerCopy = onClick;
  handlerCopy();
  return true;
}

}  // namespace engine
