#pragma once
// Finding and pressing buttons: by handler name under a screen's root (for binding and
// for the headless `press` action) and by screen point (for touches and clicks).

#include <functional>
#include <string_view>
#include <vector>

#include "engine/runtime/Math.h"

namespace engine {

class Button;
class GameObject;
class Scene;

// Sets onClick of every button under root (root included, inactive ones too) whose
// handler is `handler`; returns how many. A layout whose button names a handler that
// no screen binds is a content mistake the screen should log.
int BindButton(GameObject& root, std::string_view handler, std::function<void()> onClick);

// Sets `held` of every button under root whose handler is `handler`; returns how many.
int HoldButton(GameObject& root, std::string_view handler, std::function<bool()> held);

// The first clickable button, in scene order, under an active canvas whose handler is
// `handler`; null if none.
[[nodiscard]] Button* FindClickableButton(const Scene& scene, std::string_view handler);
// The same under one object (root included): one screen's button.
[[nodiscard]] Button* FindClickableButton(const GameObject& root, std::string_view handler);
// Every clickable button under root (root included), in scene order, into `out` (cleared
// first; its room is kept, so a caller that reuses it does not allocate).
void CollectClickableButtons(const GameObject& root, std::vector<Button*>& out);

// The topmost thing a touch at this window point (pixels, origin bottom-left) hits:
// the clickable button drawn last whose rectangle (with its scale) holds the point, or
// null when an image with raycastTarget drawn above it, or nothing, is hit.
[[nodiscard]] Button* PickButton(const Scene& scene, Vec2 screenPixels);

}  // namespace engine
