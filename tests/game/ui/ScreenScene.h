#pragma once
// A screen of the game built from its own layout on a canvas, with the UI bus, tweens
// and stored settings, driven frame by frame. What the UI bus carries is logged in
// `heard` for the records a test asks to listen to.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Settings.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButtons.h"
#include "engine/ui/UiLayout.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/services/ConfigStates.h"

namespace test_support {

template <class Screen>
class ScreenScene {
 public:
  static constexpr float kFrame = 0.02f;

  explicit ScreenScene(const char* layoutFile) {
    game::ConfigStates::ResetToInitialValues();
    game::UiUpdatedStaticValues::ResetToInitialValues();
    scene.Attach(tweens);
    scene.Provide(settings);
    ui = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    Listen<game::ShowNewScreen>([](const game::ShowNewScreen& r) {
      return "ShowNewScreen " + std::to_string(r.currentScreenID) + " -> " + std::to_string(r.newScreenID);
    });
    Listen<game::ShowGameMessage>(
        [](const game::ShowGameMessage& r) { return "red: " + r.messageToDisplay; });
    Listen<game::ShowGameGreenMessage>(
        [](const game::ShowGameGreenMessage& r) { return "green: " + r.messageToDisplay; });
    engine::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    const engine::LayoutResult layout =
        engine::LoadLayout(scene, std::string(FH_SOURCE_DIR "/data/ui/") + layoutFile, &canvas);
    EXPECT_EQ(layout.error, "");
    root = layout.root;
    root->SetActive(false);
    screen = &root->AddComponent<Screen>();
    screen->BindLayout(*root);
  }
  ~ScreenScene() {
    game::ConfigStates::ResetToInitialValues();
    game::UiUpdatedStaticValues::ResetToInitialValues();
  }

  template <class T>
  void Listen(std::function<std::string(const T&)> describe) {
    ui->RegisterListener<T>(this, nullptr, [this, describe](const T& r) { heard.push_back(describe(r)); });
  }
  void Open() { root->SetActive(true); }
  void Close() { root->SetActive(false); }
  void Run(float seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) scene.RunFrame(kFrame);
  }
  // A click as a finger would make it; false when the button is not clickable.
  bool Press(const char* handler) {
    engine::Button* button = engine::FindClickableButton(scene, handler);
    if (!button) return false;
    button->Click();
    return true;
  }
  [[nodiscard]] float Scale(const char* name) const {
    return root->FindChild(name)->GetTransform().LocalScale().x;
  }
  [[nodiscard]] bool Shown(const char* name) const { return root->FindChild(name)->ActiveInHierarchy(); }

  std::vector<std::string> heard;  // before the scene: closing screens may still report
  engine::Tweens tweens;
  engine::Settings settings;
  engine::Scene scene;
  game::UIEventManager* ui = nullptr;
  engine::GameObject* root = nullptr;
  Screen* screen = nullptr;
};

}  // namespace test_support
