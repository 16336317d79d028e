#pragma once
// The quality settings screen (QUALITY): the offered render resolutions as up to four
// options labelled by width, Apply (store the choice and render at it at once) and
// Reset (the same with the default). A choice that is not applied is lost on the way
// back. The screen stack activates its object for every visit; each visit reads the
// list and the stored choice again and replays the entry animation.

#include <array>
#include <string>

#include "engine/runtime/Component.h"
#include "engine/tween/TweenSequence.h"
#include "game/ui/GameResolutionInitializer.h"
#include "game/ui/ScreenKeys.h"

namespace engine {
class Camera;
class GameObject;
class Image;
class Label;
class Transform;
}  // namespace engine

namespace game {

class UIEventManager;

class QualitySettingScreenScript final : public engine::Component {
 public:
  // Escape: back home; Enter, Space: apply.
  static constexpr ScreenKeys kKeys{.back = {"BtnBackClicked"}, .main = "ApplyAndRestartClicked"};

  // Editor-set (data/ui/quality.toml; the pictures in data/tunables.toml).
  int screenID = 4;
  std::string enabledSprite = "check";
  std::string nonEnabledSprite = "ring";
  engine::Camera* mainCamera = nullptr;
  std::array<engine::Image*, 4> resImages{};
  std::array<engine::Label*, 4> txtRes{};
  engine::Transform* txtHeading = nullptr;
  engine::Transform* txtSubH = nullptr;
  std::array<engine::Transform*, 4> res{};  // res1 .. res4
  engine::Transform* btnReset = nullptr;
  engine::Transform* btnApply = nullptr;
  engine::Transform* txtDescription = nullptr;
  engine::Transform* btnHome = nullptr;

  // Finds the objects above under root by name and binds the seven buttons.
  void BindLayout(engine::GameObject& root);

  void OnEnable() override;
  void OnDisable() override;

  void BtnRes1Clicked() { SelectIndex(0); }
  void BtnRes2Clicked() { SelectIndex(1); }
  void BtnRes3Clicked() { SelectIndex(2); }
  void BtnRes4Clicked() { SelectIndex(3); }
  void ApplyAndRestartClicked();
  void ResetClicked();
  void BtnBackClicked();

  // Marks option i as chosen (an option past the list's end chooses the default).
  // Selecting does not change the resolution.
  void SelectIndex(int i);

 private:
  void StartAnimation();
  void MarkCurrentChoice();
  void ApplyChoice();

  ResolutionChoice choice;
  UIEventManager* uiEventManager = nullptr;
  engine::TweenSequence entry;
};

}  // namespace game
