/*
 * Funnels two kinds of score record into UpdateUI, which writes the bar's fill and then the
 * number. BindLayout supplies the two widgets and OnEnable the tween service; each is checked
 * before use, so a missing one drops only its own part. Without tweens the fill is set directly
 * and there is neither drain nor punch.
 */
#include "game/presentation/ScoreFillScript.h"

#include <string>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutParts.h"
#include "engine/ui/UiTweens.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsScore.h"
#include "game/presentation/NumberPunch.h"

namespace game {

namespace {

constexpr const char* kLayoutFile = "data/ui/game.toml";

}  // namespace

void ScoreFillScript::BindLayout(engine::GameObject& root) {
  const engine::LayoutParts parts{root, "ScoreFillScript", kLayoutFile};
  imgScoreFill = parts.Get<engine::Image>("imgScoreFill");
  txtScore = parts.Get<engine::Label>("txtScore");
}

void ScoreFillScript::OnEnable() {
  eventManager = EventManager::GetEventManager();
  tweens = GetScene().Find<engine::Tweens>();
  // The flag stops a second activation from registering the handlers twice; it stays false while
  // there is no bus, so a later activation tries again.
  if (isAlreadyRegistered || !eventManager) return;
  isAlreadyRegistered = true;
  using Self = ScoreFillScript;
  // The cast picks one of the two overloads, and game:: is needed because UpdateScore alone names
  // the method here.
  eventManager->RegisterListener<static_cast<void (Self::*)(const game::UpdateScore&)>(&Self::UpdateScore)>(
      this);
  eventManager->RegisterListener<static_cast<void (Self::*)(const UpdateScoreUI&)>(&Self::UpdateScore)>(this);
}

void ScoreFillScript::UpdateScore(const game::UpdateScore& record) {
  UpdateUI(record.fillAmount, record.score, false);
}

void ScoreFillScript::UpdateScore(const UpdateScoreUI& record) {
  UpdateUI(record.fillAmount, record.score, true);
}

void ScoreFillScript::UpdateUI(float fillAmount, int score, bool fillAnim) {
  if (imgScoreFill) {
    if (fillAmount != -1) {
      // This glide lasts one second and the drain below waits four, so the two do not compete for
      // the fill.
      if (fillAnim && tweens)
        engine::TweenFill(*tweens, *imgScoreFill, fillAmount, 1.0f);
      else
        imgScoreFill->fillAmount = fillAmount;
    }
    // Widened first: the float nearest 0.98 lies just above it, so a full-looking
    // bar at exactly 0.98 counts as reaching the target.
    if (static_cast<double>(fillAmount) >= 0.98 && tweens) {
      // The bar stays full while the area change plays, then drains for the next area.
      tweens->Sequence().AppendInterval(4.0f).Append(engine::TweenFill(*tweens, *imgScoreFill, 0.0f, 2.0f));
    }
  }
  if (!txtScore) return;
  txtScore->SetText(std::to_string(score));
  if (tweens) PunchNumber(*tweens, *txtScore, canAnimate, Liveness());
}

}  // namespace game
