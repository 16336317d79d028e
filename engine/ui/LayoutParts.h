#pragma once
// Finding a screen's named parts once its layout is built. A part that is missing is a
// content mistake: one log line names the component that looked, the part and the
// layout file, and null comes back so that the caller skips what needs it. A handler no
// button of the layout calls is the same kind of mistake and logged the same way.
//
//   const engine::LayoutParts parts{root, "HomeScreenScript", "data/ui/home.toml"};
//   txtBest = parts.Get<engine::Label>("txtBest");
//   parts.Bind("BtnBackClicked", [this] { BtnBackClicked(); });

#include <functional>
#include <string_view>

#include "engine/runtime/GameObject.h"

namespace engine {

class Transform;

struct LayoutParts {
  GameObject& root;
  std::string_view who;   // the component binding its parts, for the log
  std::string_view file;  // the layout file they come from, for the log

  // The object of that name under root (root.FindChild), or null and a log line.
  [[nodiscard]] GameObject* Object(std::string_view name) const;
  // Its transform (what UI code scales), or null.
  [[nodiscard]] Transform* TransformOf(std::string_view name) const;
  // Its component T, or null and a log line if the object or the component is missing.
  template <class T>
  [[nodiscard]] T* Get(std::string_view name) const {
    GameObject* object = Object(name);
    if (!object) return nullptr;
    T* part = object->GetComponent<T>();
    if (!part) MissingComponent(name);
    return part;
  }
  // Sets onClick of every button under root whose handler is `handler` (BindButton);
  // none is a log line.
  void Bind(std::string_view handler, std::function<void()> onClick) const;
  // Sets `held` of those buttons (HoldButton): while it says true, their handler ignores
  // clicks. None is a log line.
  void Hold(std::string_view handler, std::function<bool()> held) const;

 private:
  void MissingComponent(std::string_view name) const;
};

}  // namespace engine
