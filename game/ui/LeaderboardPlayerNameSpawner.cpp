/*
 * Shows rank-and-name labels on plates over points in the world. A SpawnNameAtPosList record
 * reaches SpawnTexts, which hides everything and, for a showing, starts LabelRoutine; after a wait
 * that writes the texts and starts the growth. LateUpdate meanwhile runs Place, which projects the
 * stored anchors and has FitPlates work out each plate's centre and width. The two paths meet in
 * the count of shown labels: it is zero until the routine has written a text, so Place moves
 * nothing before then.
 */
#include "game/ui/LeaderboardPlayerNameSpawner.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutParts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGeometry.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/UIEventsPodium.h"
#include "game/core/util/PlainText.h"
#include "game/ui/ScreenParts.h"

namespace game {

namespace {

constexpr const char* kLayoutFile = "data/ui/podium.toml";

}  // namespace

void LeaderboardPlayerNameSpawner::BindLayout(engine::GameObject& root, int count) {
  const engine::LayoutParts parts{root, "LeaderboardPlayerNameSpawner", kLayoutFile};
  // Cleared first, so that binding a second time replaces the lists instead of lengthening them.
  spawnedNameTexts.clear();
  imgNameTexts.clear();
  for (int k = 1; k <= count; ++k) {
    spawnedNameTexts.push_back(parts.Get<engine::Label>("txtName" + std::to_string(k)));
    imgNameTexts.push_back(parts.Get<engine::Image>("imgName" + std::to_string(k)));
  }
  // The first plate and the first label give the sizes for all of them; if either has no rect, its
  // default size stays.
  if (!imgNameTexts.empty() && imgNameTexts[0])
    if (const auto* rect = imgNameTexts[0]->GetGameObject().GetComponent<engine::RectTransform>())
      plateSize = rect->Size();
  if (!spawnedNameTexts.empty() && spawnedNameTexts[0])
    if (const auto* rect = spawnedNameTexts[0]->GetGameObject().GetComponent<engine::RectTransform>())
      labelWidth = rect->Size().x;
}

void LeaderboardPlayerNameSpawner::OnEnable() {
  uiEventManager = UIEventManager::GetUIEventManager();
  // The listener is added once, however often the component is enabled. Without a manager the flag
  // stays false, so the next enable tries again.
  if (isAlreadyRegistered || !uiEventManager) return;
  isAlreadyRegistered = true;
  uiEventManager->RegisterListener<&LeaderboardPlayerNameSpawner::SpawnTexts>(this);
}

std::string LeaderboardPlayerNameSpawner::LabelText(int rank, const std::string& name) {
  // A name of 15 characters is shown whole; one of 16 becomes 14 characters and three dots.
  const std::string shown = CharacterCount(name) > 15 ? std::string(FirstCharacters(name, 14)) + "..." : name;
  return " <b># " + std::to_string(rank) + "</b> " + shown;
}

void LeaderboardPlayerNameSpawner::SpawnTexts(const SpawnNameAtPosList& record) {
  // Anchors from the first build that has them; the pattern is the same on every page.
  if (positions.empty() && !record.posList.empty()) {
    positions = record.posList;
    isFirstChange = true;
  } else {
    isFirstChange = false;
  }
  for (engine::Label* label : spawnedNameTexts) SetScale(TransformOf(label), 0);
  for (engine::Image* plate : imgNameTexts) SetScale(TransformOf(plate), 0);
  // An earlier showing may still be waiting or growing; left alone, it would write its old names
  // and scales over the new ones.
  sequence.Kill();
  StopCoroutine(routine);
  shown = 0;
  if (record.isShow)
    routine = StartCoroutine(LabelRoutine(record.objectsToSpawn, record.startRankFrom, record.nameList));
  else
    isDelayNeeded = true;
}

engine::Routine LeaderboardPlayerNameSpawner::LabelRoutine(int objectsToSpawn, int startRankFrom,
                                                           std::vector<std::string> nameList) {
  co_await engine::WaitForSeconds{1.0f};
  float start = 0;
  // A showing after a hide, or the very first, grows from second 2 of the sequence, which is about
  // 3 seconds after the record with the wait above. A page turn with no hide between starts at 0.
  if (isDelayNeeded) {
    start = 2;
    isDelayNeeded = false;
  } else if (isFirstChange) {
    start = 2;
  }
  auto* tweens = GetScene().Find<engine::Tweens>();
  if (!tweens) co_return;
  sequence = tweens->Sequence().SetTarget(Liveness());
  sequence.AppendInterval(0.8f);
  // A negative count is raised to 0 before the cast, which would otherwise make it enormous.
  for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(objectsToSpawn, 0)); ++k) {
    if (k >= spawnedNameTexts.size() || k >= positions.size() || k >= nameList.size()) break;
    engine::Label* label = spawnedNameTexts[k];
    engine::Image* plate = k < imgNameTexts.size() ? imgNameTexts[k] : nullptr;
    // A missing label is skipped but still uses up its rank, so the names after it keep their
    // right numbers.
    if (!label) continue;
    label->SetText(LabelText(startRankFrom + static_cast<int>(k), nameList[k]));
    // An index bound rather than a tally: it also covers skipped slots, so Place reaches the last
    // label written.
    shown = k + 1;
    // Labels start together and finish in turn: the first takes 0.2 s, the tenth 0.2 + 0.9 = 1.1
    // s.
    const float duration = 0.2f + 0.1f * static_cast<float>(k);
    sequence.Insert(start,
                    engine::TweenScale(*tweens, label->GetTransform(), 1.0f, duration).SetEase(easetype));
    if (plate)
      sequence.Insert(start, engine::TweenScale(*tweens, plate->GetTransform(),
                                                {kPlateScale.x, kPlateScale.y, 1}, duration)
                                 .SetEase(easetype));
  }
}

std::vector<LeaderboardPlayerNameSpawner::PlateBox> LeaderboardPlayerNameSpawner::FitPlates(
    const std::vector<engine::Vec2>& anchors, engine::Vec2 largest, engine::Vec2 room, float gap) {
  std::vector<PlateBox> boxes;
  FitPlates(anchors, largest, room, gap, boxes);
  return boxes;
}

void LeaderboardPlayerNameSpawner::FitPlates(const std::vector<engine::Vec2>& anchors, engine::Vec2 largest,
                                             engine::Vec2 room, float gap, std::vector<PlateBox>& boxes) {
  const auto clampInto = [&room](engine::Vec2 at, engine::Vec2 size) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A plate 400 wide in a room of 300 gets 200 for both bounds.
    at.x = std::clamp(at.x, size.x / 2, std::max(size.x / 2, room.x - size.x / 2));
    at.y = std::clamp(at.y, size.y / 2, std::max(size.y / 2, room.y - size.y / 2));
    return at;
  };
  // Neighbours whose plates share some height split the distance between their centres:
  // each takes at most that distance less the gap, so the two halves never meet. The
  // screen's edge may push a plate toward its neighbour, so the split is made again once
  // the plates are kept on the screen; a narrower plate then only moves back toward its
  // anchor, away from the neighbour the edge had pushed it toward.
  boxes.clear();
  for (const engine::Vec2& anchor : anchors) boxes.push_back({anchor, largest});
  for (int pass = 0; pass < 3; ++pass) {
    for (std::size_t k = 0; k < boxes.size(); ++k)
      for (std::size_t j = 0; j < boxes.size(); ++j) {
        if (j == k || std::abs(boxes[k].centre.y - boxes[j].centre.y) >= largest.y + gap) continue;
        // Centres 200 apart with a gap of 12 leave each plate 188 wide, so 94 + 94 + 12 fills the
        // distance. Centres closer than the gap give width 0. Widths only shrink from pass to
        // pass.
        boxes[k].size.x =
            std::max(0.0f, std::min(boxes[k].size.x, std::abs(boxes[k].centre.x - boxes[j].centre.x) - gap));
      }
    for (std::size_t k = 0; k < boxes.size(); ++k) boxes[k].centre = clampInto(anchors[k], boxes[k].size);
  }
}

void LeaderboardPlayerNameSpawner::Place(std::size_t count) {
  if (!mainCamera || spawnedNameTexts.empty() || !spawnedNameTexts[0]) return;
  engine::Canvas* canvas = engine::FindCanvas(spawnedNameTexts[0]->GetGameObject());
  if (!canvas) return;
  // Trimmed to the shortest list, since this count indexes the anchors, the labels and the fitted
  // boxes below.
  count = std::min({count, positions.size(), spawnedNameTexts.size()});
  // Every frame: the buffers are the component's, so a steady frame does not allocate.
  frameAnchors.clear();
  for (std::size_t k = 0; k < count; ++k) {
    const engine::Vec3 pixels = mainCamera->WorldToScreenPoint(positions[k]);
    frameAnchors.push_back(canvas->ScreenToCanvas({pixels.x, pixels.y}));
  }
  // The plates as drawn once grown; the labels keep the layout's margin inside them.
  const engine::Vec2 largest{plateSize.x * kPlateScale.x, plateSize.y * kPlateScale.y};
  // With the default sizes this is 340 * 0.9 - 270 = 36, so a plate narrowed to 188 leaves its
  // label 152.
  const float margin = largest.x - labelWidth;
  constexpr float kGap = 12;
  FitPlates(frameAnchors, largest, canvas->Size(), kGap, frameBoxes);
  for (std::size_t k = 0; k < count; ++k) {
    engine::Image* plate = k < imgNameTexts.size() ? imgNameTexts[k] : nullptr;
    if (auto* rect = plate ? plate->GetGameObject().GetComponent<engine::RectTransform>() : nullptr) {
      // The box is the size as drawn, while sizeDelta is taken before the plate's scale, so the
      // scale is divided out: 188 / 0.9 is about 209. The height is left as the layout has it.
      rect->sizeDelta.x = frameBoxes[k].size.x / kPlateScale.x;
      rect->SetCanvasPosition(frameBoxes[k].centre);
    }
    if (auto* rect = spawnedNameTexts[k]
                         ? spawnedNameTexts[k]->GetGameObject().GetComponent<engine::RectTransform>()
                         : nullptr) {
      // Labels grow to scale 1, so their width needs no such division.
      rect->sizeDelta.x = std::max(frameBoxes[k].size.x - margin, 0.0f);
      rect->SetCanvasPosition(frameBoxes[k].centre);
    }
  }
}

void LeaderboardPlayerNameSpawner::LateUpdate() { Place(shown); }

}  // namespace game
