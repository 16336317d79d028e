#pragma once
// Brings what the games service holds for this player back into the save files: the
// leaderboard file learns the uploaded values, and a server score better than the
// device's best becomes the local best (with the larger of the two areas), announced
// to the home screen and the player. One lives in the game scene; it reads the
// UiUpdatedStaticValues fields that the games-service component has just written.

#include "engine/runtime/Component.h"

namespace game {

class SyncScore;
class UIEventManager;

class ScoreSync final : public engine::Component {
 public:
  void OnEnable() override;

  // On SyncScore; the record's fields are not read, the shared values are.
  void SetUpdatedUploadedScores(const SyncScore& record);

 private:
  UIEventManager* uiEventManager = nullptr;
  bool isAlreadyRegistered = false;
};

}  // namespace game
