#pragma once
// The name labels over the podium's figures: rank and name of each player of the
// leaderboard page, each on a backing plate, growing in one after the other. Driven by
// SpawnNameAtPosList from the podium generator.
//
// The anchors are the figures' label points in the world (the pattern is the same on
// every page); each frame they are projected through the main camera, so the labels
// stay over their figures while the camera glides to the podium and shakes on a page turn.
// Where two figures stand close on the screen (a narrow or a wide one), their plates
// narrow so that they keep apart, and a name too long for its plate ends in "…"; every
// plate stays whole on the screen.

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

  // A plate on the screen: its centre and its size as drawn (canvas units).
  struct PlateBox {
    engine::Vec2 centre;
    engine::Vec2 size;
  };
  // Plates over these anchors, at most `largest` in size, inside a screen of size
  // `room`: each centred over its anchor where the screen's edge allows, and narrowed
  // where a neighbour at about the same height is close, so that neighbours keep `gap`
  // apart.
  [[nodiscard]] static std::vector<PlateBox> FitPlates(const std::vector<engine::Vec2>& anchors,
                                                       engine::Vec2 largest, engine::Vec2 room, float gap);
  // The same into `boxes`, whose storage is reused (the per-frame form).
  static void FitPlates(const std::vector<engine::Vec2>& anchors, engine::Vec2 largest, engine::Vec2 room,
                        float gap, std::vector<PlateBox>& boxes);
  // The plates' scale once grown.
  static constexpr engine::Vec2 kPlateScale{0.9f, 0.8f};

 private:
  engine::Routine LabelRoutine(int objectsToSpawn, int startRankFrom, std::vector<std::string> nameList);
  // Puts the first `count` labels and plates over their figures.
  void Place(std::size_t count);

  UIEventManager* uiEventManager = nullptr;
  bool isAlreadyRegistered = false;
  std::vector<engine::Vec3> positions;  // world anchors of the labels
  bool isFirstChange = true;
  bool isDelayNeeded = true;
  std::size_t shown = 0;  // labels placed by the last showing
  // The layout's sizes: a plate's (unscaled) and its label's, narrowed together.
  engine::Vec2 plateSize{340, 56};
  float labelWidth = 270;
  // Place's working lists, kept between frames.
  std::vector<engine::Vec2> frameAnchors;
  std::vector<PlateBox> frameBoxes;
  engine::TweenSequence sequence;
  engine::RoutineHandle routine;
};

}  // namespace game
