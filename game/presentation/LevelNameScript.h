#pragma once
// The caption over the play field: "Area N" when an area begins (it fades in, stays
// a while and fades out) or the game's title behind the home screen (it fades in and
// stays until the next caption). Lives on the caption's object for the app's lifetime
// and listens to ShowLevelName on the UI bus. A caption that arrives while another
// shows takes over at once: the text, and the fades (the earlier caption's stop where
// they are, so its fade-out cannot hide the later text). The title belongs to home:
// leaving home for any other screen fades it out, and a title still waiting to fade
// in never shows.

#include "engine/runtime/Component.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSequence.h"

namespace engine {
class GameObject;
class Label;
class Tweens;
}  // namespace engine

namespace game {

class ShowLevelName;
class ShowNewScreen;

class UIEventManager;

class LevelNameScript final : public engine::Component {
 public:
  // Editor-set (data/ui/game.toml; numbers in data/tunables.toml [LevelNameScript]).
  engine::Label* txtHealthValue = nullptr;  // the caption label
  float fadeInDuration = 0.6f;              // seconds
  float fadeOutDuration = 0.8f;             // seconds
  float fadeInAlpha = 1.0f;                 // 0..1
  float fadeOutAlpha = 0.0f;                // 0..1
  float showLevelAfterSecs = 3.0f;          // wait before an area caption (area 1 always waits 1 s)
  float showLevelNameForSecs = 2.0f;        // how long it stays at full strength

  // Finds txtHealthValue under root (the caption label, by that name); a missing one is logged.
  void BindLayout(engine::GameObject& root);

  // Registers the handler on the first activation; it stays for good.
  void OnEnable() override;

  void UpdateLevelName(const ShowLevelName& record);
  void HideTitleOffHome(const ShowNewScreen& record);

 private:
  UIEventManager* uiEventManager = nullptr;
  engine::Tweens* tweens = nullptr;
  bool isAlreadyRegistered = false;
  bool isTitle = false;                   // the latest caption is the home screen's title
  engine::TweenSequence captionSequence;  // the latest caption's wait, fade-in and hold
  engine::Tween captionFadeOut;           // and an area caption's fade-out after it
};

}  // namespace game
