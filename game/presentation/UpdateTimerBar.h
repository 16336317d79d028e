#pragma once
// One countdown bar over a timed special collectable: it takes the first timer that
// comes while it is free, colours itself by the collectable's kind, follows the
// collectable's screen point and drains over the timer's duration. Bars are pooled
// by UIGenerator on the overlay canvas; a bar goes back to the pool (inactive) when
// its fill runs out, when its collectable is collected or expires, or when someone
// deactivates it. Its handlers are registered only while it is active.

#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Liveness.h"
#include "engine/runtime/Math.h"
#include "engine/tween/TweenSequence.h"

namespace engine {
class Canvas;
class GameObject;
class Image;
class RectTransform;
class Tweens;
}  // namespace engine

namespace game {

class AttachTimerBartoWorld;
class TimerRunning;

class EventManager;

class UpdateTimerBar final : public engine::Cloneable<UpdateTimerBar> {
 public:
  // Editor-set on the bar template (data/ui/game.toml, object timerBar).
  engine::Image* timerFillImage = nullptr;
  // Screen pixels added to the collectable's screen point: the bar floats above it.
  engine::Vec3 offsetPosition{0, 90, 0};
  // Fill colour per kind: entries 1..4 for kinds 2..5; entry 0 is not used.
  std::vector<engine::Color> colorArray{
      {1, 1, 1, 1},              // unused
      {0.98f, 0.62f, 0.12f, 1},  // kind 2: orange, the bonus carrot
      {0.62f, 0.36f, 0.96f, 1},  // kind 3: violet
      {1.0f, 0.84f, 0.10f, 1},   // kind 4: gold, the shield star
      {0.92f, 0.22f, 0.30f, 1},  // kind 5: red, the heart
  };

  // Binds timerFillImage to the "timerFillImage" child of this bar (or an image on
  // the bar itself): copies made from the template must drive their own fill.
  void Awake() override;
  // Finds timerFillImage under root by name; a missing one is logged.
  void BindLayout(engine::GameObject& root);

  // Starts unattached with a fresh sequence and registers both handlers.
  void OnEnable() override;
  // Goes back to the pool once its collectable has become inactive.
  void Update() override;
  // Removes both handlers, kills the countdown and lets go of the collectable.
  void OnDisable() override;

  // Takes the timer if the bar serves no collectable yet.
  void ChangeFill(const TimerRunning& record);
  // Follows the attached collectable's screen point; other collectables' points are ignored.
  void AttachObjToPos(const AttachTimerBartoWorld& record);
  // Back to the pool: scale 1 again and inactive (nothing if already inactive).
  void Deactivate();

  [[nodiscard]] engine::GameObject* AttachedObject() const noexcept { return attachedToObj; }

 private:
  engine::GameObject* attachedToObj = nullptr;
  engine::LivenessPtr attachedLife;  // whether attachedToObj still exists
  engine::TweenSequence mySequence;
  EventManager* eventManager = nullptr;
  engine::Tweens* tweens = nullptr;
  engine::Canvas* canvas = nullptr;  // the canvas the bar sits on, for pixel placement
  engine::RectTransform* rect = nullptr;
};

}  // namespace game
