#pragma once
// Until the home and game over screens exist, a key press or a tap on the world
// on show starts a run (as the home screen's start button will), and after a game
// over starts the next one. FIXME: the screens replace this.

#include "engine/platform/Input.h"
#include "engine/runtime/Component.h"
#include "game/core/GameEvents.h"
#include "game/core/UIEvents.h"

namespace app {

class QuickStart final : public engine::Component {
 public:
  explicit QuickStart(engine::Input& input) : input(input) {}

  void OnEnable() override;
  void Update() override;

  void OnPlatFormType(const game::PlatFormType& record);
  void OnStarted(const game::StartOrLoadGameFromGameManager& record);
  void OnGameOver(const game::GameOverUI& record);

 private:
  engine::Input& input;
  bool isAlreadyRegistered = false;
  bool worldOnShow = false;
  bool inRun = false;
  bool afterGameOver = false;
  double readyAt = 0;  // a moment after a game over, so the fatal swipe does not restart
};

}  // namespace app
