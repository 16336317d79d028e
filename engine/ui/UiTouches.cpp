#include "engine/ui/UiTouches.h"

#include <algorithm>

#include "engine/platform/Input.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiButtons.h"

namespace engine {

void UiTouches::Update() {
  for (const Touch& touch : input.Touches()) {
    auto it = std::find_if(pressed.begin(), pressed.end(),
                           [&](const Pressed& p) { return p.fingerId == touch.fingerId; });
    switch (touch.phase) {
      case TouchPhase::Began:
        if (Button* button = PickButton(GetScene(), touch.position)) {
          if (it == pressed.end()) {
            pressed.push_back({touch.fingerId, button});
          } else {
            it->button = button;
          }
        }
        break;
      case TouchPhase::Ended:
        if (it != pressed.end()) {
          Button* button = it->button;
          pressed.erase(it);
          // The button may have gone since the finger went down: pick again rather than
          // trust the pointer, and click only if it is the same one under the finger.
          if (PickButton(GetScene(), touch.position) == button) button->Click();
        }
        break;
      case TouchPhase::Canceled:
        if (it != pressed.end()) pressed.erase(it);
        break;
      default:
        break;
    }
  }
}

}  // namespace engine
