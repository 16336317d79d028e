/*
 * Labels the podium figures with rank and name. SpawnTexts takes a record from the UI bus, hides
 * the old labels and starts LabelRoutine, which fills the new ones and grows them in. The first
 * anchors received are kept in world space, and LateUpdate projects them onto the canvas every
 * frame so the labels follow the camera. The count in shown links the two: only labels below it
 * are placed.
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

// The two lists run in parallel, with txtName1 and imgName1 at index 0. An entry is added for
// every number, so a missing object does not shift the later ones.
void LeaderboardPlayerNameSpawner::BindLayout(engine::GameObject& root, int count) {
  const engine::LayoutParts parts{root, "LeaderboardPlayerNameSpawner", kLayoutFile};
  spawnedNameTexts.clear();
  imgNameTexts.clear();
  for (int k = 1; k <= count; ++k) {
    spawnedNameTexts.push_back(parts.Get<engine::Label>("txtName" + std::to_string(k)));
    imgNameTexts.push_back(parts.Get<engine::Image>("imgName" + std::to_string(k)));
  }
}

void LeaderboardPlayerNameSpawner::OnEnable() {
  uiEventManager = UIEventManager::GetUIEventManager();
  if (isAlreadyRegistered || !uiEventManager) return;
  isAlreadyRegistered = true;
  // Done once only, as a second registration would run SpawnTexts twice for each record.
  uiEventManager->RegisterListener<&LeaderboardPlayerNameSpawner::SpawnTexts>(this);
}

// Names of up to 15 characters stay whole; one of 16 becomes its first 14 plus three dots.
std::string LeaderboardPlayerNameSpawner::LabelText(int rank, const std::string& name) {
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
  // Stops a growth under way, and the line after it a routine still waiting, so neither can bring
  // back labels of the previous page.
  sequence.Kill();
  StopCoroutine(routine);
  shown = 0;
  if (record.isShow)
    routine = StartCoroutine(LabelRoutine(record.objectsToSpawn, record.startRankFrom, record.nameList));
  else
    isDelayNeeded = true;
}

// The names are taken by value because the routine resumes after SpawnTexts has returned, when the
// record may be gone.
engine::Routine LeaderboardPlayerNameSpawner::LabelRoutine(int objectsToSpawn, int startRankFrom,
                                                           std::vector<std::string> nameList) {
  co_await engine::WaitForSeconds{1.0f};
  float start = 0;
  // The labels wait 2 s more after a record that hid them, once, and for the record that supplied
  // the anchors. Otherwise they start at once.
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
  // A negative count is raised to 0 first, since its cast to size_t would be huge.
  for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(objectsToSpawn, 0)); ++k) {
    if (k >= spawnedNameTexts.size() || k >= positions.size() || k >= nameList.size()) break;
    engine::Label* label = spawnedNameTexts[k];
    engine::Image* plate = k < imgNameTexts.size() ? imgNameTexts[k] : nullptr;
    if (!label) continue;
    label->SetText(LabelText(startRankFrom + static_cast<int>(k), nameList[k]));
    shown = k + 1;
    Place(k);
    // All labels start together, but each takes 0.1 s longer than the one before: 0.2 s for the
    // first, 0.6 s for the fifth.
    const float duration = 0.2f + 0.1f * static_cast<float>(k);
    sequence.Insert(start,
                    engine::TweenScale(*tweens, label->GetTransform(), 1.0f, duration).SetEase(easetype));
    if (plate)
      sequence.Insert(
          start,
          engine::TweenScale(*tweens, plate->GetTransform(), {0.9f, 0.8f, 1}, duration).SetEase(easetype));
  }
}

// Callers must pass a k within spawnedNameTexts, which is indexed unchecked below.
void LeaderboardPlayerNameSpawner::Place(std::size_t k) {
  if (!mainCamera || k >= positions.size()) return;
  const engine::Vec3 pixels = mainCamera->WorldToScreenPoint(positions[k]);
  for (engine::Component* part :
       {static_cast<engine::Component*>(k < imgNameTexts.size() ? imgNameTexts[k] : nullptr),
        static_cast<engine::Component*>(spawnedNameTexts[k])}) {
    if (!part) continue;
    auto* rect = part->GetGameObject().GetComponent<engine::RectTransform>();
    engine::Canvas* canvas = engine::FindCanvas(part->GetGameObject());
    if (!rect || !canvas) continue;
    // A figure at the edge of the view keeps its whole label on the screen.
    const engine::Vec2 size = rect->Size();
    const engine::Vec2 room = canvas->Size();
    engine::Vec2 at = canvas->ScreenToCanvas({pixels.x, pixels.y});
    // Keeps the middle of the label half its width from either edge: 200 wide on a canvas of 1000
    // gives 100 to 900. The inner max keeps the upper bound from falling below the lower one when
    // the label is wider than the canvas, which std::clamp does not allow.
    at.x = std::clamp(at.x, size.x / 2, std::max(size.x / 2, room.x - size.x / 2));
    at.y = std::clamp(at.y, size.y / 2, std::max(size.y / 2, room.y - size.y / 2));
    rect->SetCanvasPosition(at);
  }
}

void LeaderboardPlayerNameSpawner::LateUpdate() {
  // The second bound matters because BindLayout can shorten the list without resetting shown.
  for (std::size_t k = 0; k < shown && k < spawnedNameTexts.size(); ++k) Place(k);
}

}  // namespace game
