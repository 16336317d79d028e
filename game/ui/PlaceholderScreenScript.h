#pragma once
// A screen that is not built yet: its title and a way back, so every menu entry leads
// somewhere and back. One instance per missing screen, each on its own screen object
// made from data/ui/placeholder.toml; the lead sets title, screenID and the way back.

#include <string>

#include "engine/runtime/Component.h"

namespace engine {
class GameObject;
class Label;
class Transform;
}  // namespace engine

namespace game {

class PlaceholderScreenScript final : public engine::Component {
 public:
  std::string title;  // shown in txtTitle
  int screenID = 0;   // the Constants::ScreenIDs value this screen stands in for
  // The way back: GoToHome for screens whose way back is the home screen, else GoBack
  // (the previous screen on the stack).
  bool backGoesHome = false;
  // Editor-set (data/ui/placeholder.toml).
  engine::Label* txtTitle = nullptr;
  engine::Transform* objPanel = nullptr;

  // Finds txtTitle and objPanel under root and binds "BtnBackClicked".
  void BindLayout(engine::GameObject& root);

  // Every visit: shows the title and grows the panel in.
  void OnEnable() override;

  void BtnBackClicked();
};

}  // namespace game
