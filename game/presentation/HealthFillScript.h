#pragma once
// The health bar of the in-play overlay: a fill and the health as a number that
// punches when it changes. It lives on the health bar's object (objHealth) for the
// app's lifetime and only listens to UpdateHealth, which always carries a fill.

#include "engine/runtime/Component.h"

namespace engine {
class GameObject;
class Image;
class Label;
class Tweens;
}  // namespace engine

namespace game {

class UpdateHealth;

class EventManager;

class HealthFillScript final : public engine::Component {
 public:
  // Editor-set (data/ui/game.toml, under objHealth).
  engine::Image* imgHealthFill = nullptr;
  engine::Label* txtHealthValue = nullptr;
  bool canAnimate = true;  // no punch is running

  // Finds imgHealthFill and txtHealthValue under root by name; a missing one is logged.
  void BindLayout(engine::GameObject& root);

  // Registers the handler on the first activation; it stays for good.
  void OnEnable() override;

  // Glides the fill over 2 s, shows the number and punches it unless a punch runs.
  void UpdateHealthFill(const UpdateHealth& record);

 private:
  EventManager* eventManager = nullptr;
  engine::Tweens* tweens = nullptr;
  bool isAlreadyRegistered = false;
};

}  // namespace game
