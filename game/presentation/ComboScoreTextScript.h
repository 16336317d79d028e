#pragma once
// The floating texts of gained points: a label rises from where a pick-up happened
// and fades away. Four labels, one per kind of gain (combo bonus, second and third
// collectable kinds, the heart), each reused: a new gain of a kind restarts its
// label at the new place. Lives on the overlay for the app's lifetime and only
// listens to SetComboScoreToUI.

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {
class Camera;
class GameObject;
class Label;
class Tweens;
}  // namespace engine

namespace game {

class SetComboScoreToUI;

class EventManager;

class ComboScoreTextScript final : public engine::Component {
 public:
  // Editor-set (data/ui/game.toml).
  engine::Label* scoreText = nullptr;   // combo bonus (type 0 and any unknown type)
  engine::Label* score2Text = nullptr;  // second collectable kind
  engine::Label* score3Text = nullptr;  // third collectable kind
  engine::Label* score5Text = nullptr;  // fifth kind: always "+1 Hp"
  // Added to the pick-up position before projecting, so the text starts above the
  // animal's head rather than inside the ground block.
  engine::Vec3 offset{0, 1.5f, 0};
  // The scene's main camera, looked up on every activation when not set.
  engine::Camera* mainCamera = nullptr;

  // Finds the four labels under root by name; a missing one is logged.
  void BindLayout(engine::GameObject& root);

  // Looks up the main camera; registers the handler on the first activation.
  void OnEnable() override;

  void SetScoreText(const SetComboScoreToUI& record);

  // The camera that draws to the window: the object named "Main Camera", else the
  // first active camera without a render target; null when there is none.
  [[nodiscard]] static engine::Camera* FindMainCamera(const engine::Scene& scene);

 private:
  void Animate(engine::Label& label, engine::Vec3 worldPosition);

  EventManager* eventManager = nullptr;
  engine::Tweens* tweens = nullptr;
  bool isAlreadyRegistered = false;
};

}  // namespace game
