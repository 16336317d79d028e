#pragma once
// The score bar of the in-play overlay: a fill that shows the area's progress and the
// total score as a number that punches when it changes. It lives on the score bar's
// object (objScore) for the app's lifetime and only listens: the run's rules send
// every value it shows. A punch that is running is not restarted; the number still
// changes under it.

#include "engine/runtime/Component.h"

namespace engine {
class GameObject;
class Image;
class Label;
class Tweens;
}  // namespace engine

namespace game {

class UpdateScore;
class UpdateScoreUI;

class EventManager;

class ScoreFillScript final : public engine::Component {
 public:
  // Editor-set (data/ui/game.toml, under objScore).
  engine::Image* imgScoreFill = nullptr;  // drawn as a fill, amount 0..1
  engine::Label* txtScore = nullptr;
  bool canAnimate = true;  // no punch is running

  // Finds imgScoreFill and txtScore under root by name; a missing one is logged.
  void BindLayout(engine::GameObject& root);

  // Registers both score handlers on the first activation; they stay for good.
  void OnEnable() override;

  // A collect changed the score: the fill jumps (bonus points leave it alone).
  void UpdateScore(const game::UpdateScore& record);
  // A refresh or a combo pay-out: the fill glides.
  void UpdateScore(const UpdateScoreUI& record);
  // fillAmount -1 keeps the fill; 0.98 and above empties it again after a pause.
  void UpdateUI(float fillAmount, int score, bool fillAnim);

 private:
  EventManager* eventManager = nullptr;
  engine::Tweens* tweens = nullptr;
  bool isAlreadyRegistered = false;
};

}  // namespace game
