#pragma once
// The name labels over the podium's figures: rank and name of each player of the
// leaderboard page, each on a backing plate, growing in one after the other. Driven by
// SpawnNameAtPosList from the podium generator.
//
// The anchors are the figures' label points in the world (the pattern is the same on
// every page); each frame they are projected through the main camera, so the labels
// stay over their figures while the camera glides to the podium and shakes on a page turn.

#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenSequence.h"

namespace engine {
class Camera;
class GameObject;
class Image;
class Label;
}  // namespace engine

namespace game {

class SpawnNameAtPosList;
class UIEventManager;

class LeaderboardPlayerNameSpawner final : public engine::Component {
 public:
  // Editor-set (data/ui/podium.toml, data/tunables.toml); the camera by assembly.
  std::vector<engine::Label*> spawnedNameTexts;
  std::vector<engine::Image*> imgNameTexts;  // the plates, in the labels' order
  engine::Ease easetype = engine::Ease::OutBack;
  engine::Camera* mainCamera = nullptr;

  // Binds label k to the node "txtName<k+1>" and its plate to "imgName<k+1>".
  void BindLayout(engine::GameObject& root, int count = 10);

  void OnEnable() override;
  // Keeps the shown labels over their figures.
  void LateUpdate() override;

  void SpawnTexts(const SpawnNameAtPosList& record);

  // " <b># R</b> name", the name cut to 14 characters and "..." past 15.
  [[nodiscard]] static std::string LabelText(int rank, const std::string& name);

 private:
  engine::Routine LabelRoutine(int objectsToSpawn, int startRankFrom, std::vector<std::string> nameList);
  void Place(std::size_t k);

  UIEventManager* uiEventManager = nullptr;
  bool isAlreadyRegistered = false;
  std::vector<engine::Vec3> positions;  // world anchors of the labels
  bool isFirstChange = true;
  bool isDelayNeeded = true;
  std::size_t shown = 0;  // labels placed by the last showing
  engine::TweenSequence sequence;
  engine::RoutineHandle routine;
};

}  // namespace game
