#pragma once
// The worlds screen (WORLDS): browses the catalogued worlds one at a time, in catalogue
// order. For the world on show it writes the name, the animals, the position in the list
// and whether the best score has unlocked it, reveals its picture, and asks the world
// manager for a live preview behind the screen at a random width of 8, 10 or 12. Swipes
// and the arrow keys move through the list; the camera shakes for a second after each
// change and input waits meanwhile. A hint about swiping shows on the first visits.
// The screen stack activates its object for every visit, which starts at the first world.

#include <array>
#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSequence.h"
#include "game/ui/ScreenKeys.h"

namespace engine {
class Camera;
class GameObject;
class Image;
class Input;
class Label;
class RenderTexture;
class Transform;
}  // namespace engine

namespace game {

class UIEventManager;

class WorldsScreenSript final : public engine::Component {
 public:
  // Escape: back home (the arrow keys browse).
  static constexpr ScreenKeys kKeys{.back = {"BtnBackClicked"}};

  // Editor-set (data/ui/worlds.toml; the ids and numbers in data/tunables.toml).
  int screenID = 2;
  // World ids in browsing order; entry i is shown with catalogue entry i, so at most
  // as many as the catalogue holds (extra ones are dropped with a log line).
  std::vector<std::string> worldIds;
  // One picture per entry of worldIds (null: none, as in headless runs). Not owned.
  std::vector<engine::RenderTexture*> worldPics;
  engine::Label* txtWorldNumber = nullptr;
  engine::Label* txtWorldName = nullptr;
  engine::Label* txtWorldDetails = nullptr;
  engine::Label* txtScoreRequired = nullptr;
  engine::Image* imgWorldPic = nullptr;
  engine::Camera* mainCamera = nullptr;
  engine::Transform* txtHeading = nullptr;
  engine::Transform* txtSubHeading = nullptr;
  engine::Transform* txtNotes = nullptr;
  engine::Transform* btnHome = nullptr;
  engine::Transform* imgPicBG = nullptr;
  engine::Transform* txt1 = nullptr;
  engine::Transform* txt2 = nullptr;
  engine::Transform* txt3 = nullptr;
  bool detectSwipeOnlyAfterRelease = true;
  float minDistanceForSwipe = 20;
  std::array<int, 3> preferredGridX = {8, 10, 12};

  // Finds the objects above under root by name and binds the back button.
  void BindLayout(engine::GameObject& root);

  void OnEnable() override;
  void Update() override;

  void BtnBackClicked();
  // Browses one step: UP or LEFT to the next world, DOWN or RIGHT to the previous one
  // (Constants::TouchDirections); past either end nothing changes but the hint count.
  void SendPreviewWorldID(int direction);

 private:
  void SetDetails();
  void EntryAnimation();
  void DetailAnimation();
  void FirePreview(int index);
  void JudgeSwipe();
  engine::Routine ShowControlsHint();

  UIEventManager* uiEventManager = nullptr;
  engine::Input* input = nullptr;
  engine::Vec2 fingerUpPosition{};
  engine::Vec2 fingerDownPosition{};
  int currentWorldArrayIndex = 0;
  int controlInstructionShowAt = 0;
  bool isCameraAnimationPlaying = false;
  bool isMainUIAnimationPlayed = false;
  engine::Tween shake;
  unsigned shakeCount = 0;  // which shake is the latest: only its end unlocks the input
  engine::Tween zoom;
  engine::TweenSequence entry;
  engine::TweenSequence details;
};

}  // namespace game
