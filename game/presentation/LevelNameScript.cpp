/*
 * Drives one label that shows either an area caption, which fades in and out again, or a title,
 * which stays until something replaces or hides it. The isTitle flag links the two handlers:
 * UpdateLevelName sets it and HideTitleOffHome acts only while it is set. Both kill the same two
 * tween handles before starting their own.
 */
#include "game/presentation/LevelNameScript.h"

#include <spdlog/spdlog.h>

#include <string>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiTweens.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"

namespace game {

void LevelNameScript::BindLayout(engine::GameObject& root) {
  engine::GameObject* object = root.FindChild("txtHealthValue");
  txtHealthValue = object ? object->GetComponent<engine::Label>() : nullptr;
  if (!txtHealthValue)
    spdlog::error("LevelNameScript: no 'txtHealthValue' under '{}' in data/ui/game.toml", root.Name());
}

void LevelNameScript::OnEnable() {
  uiEventManager = UIEventManager::GetUIEventManager();
  tweens = GetScene().Find<engine::Tweens>();
  if (isAlreadyRegistered || !uiEventManager) return;
  isAlreadyRegistered = true;
  uiEventManager->RegisterListener<&LevelNameScript::UpdateLevelName>(this);
  uiEventManager->RegisterListener<&LevelNameScript::HideTitleOffHome>(this);
}

void LevelNameScript::UpdateLevelName(const ShowLevelName& record) {
  if (!txtHealthValue) return;
  // The fade-out is a separate tween started when the sequence completes, so killing the sequence
  // alone could let an old fade-out hide the new caption.
  captionSequence.Kill();
  captionFadeOut.Kill();
  isTitle = !record.isLevelName;
  txtHealthValue->SetText(record.isLevelName ? "Area " + std::to_string(record.level) : record.title);
  if (!tweens) return;
  engine::Tweens& t = *tweens;
  engine::Label* label = txtHealthValue;
  const bool isLevelName = record.isLevelName;
  const float fadeOutTo = fadeOutAlpha;
  // The lambda gets copies, so the fade-out needs no field of this component to read its settings.
  const float fadeOutFor = fadeOutDuration;
  // The first area's caption comes as the run starts, with nothing else to wait for.
  const engine::LivenessPtr self = Liveness();
  // The sequence is bound to the label's life, not to this component's; hence the self check
  // before captionFadeOut is written.
  captionSequence = t.Sequence()
                        .AppendInterval(record.level == 1 ? 1.0f : showLevelAfterSecs)
                        .Append(engine::TweenAlpha(t, *label, fadeInAlpha, fadeInDuration))
                        .AppendInterval(showLevelNameForSecs)
                        .SetTarget(label->GetGameObject().Liveness())
                        .OnComplete([this, self, &t, label, isLevelName, fadeOutTo, fadeOutFor] {
                          // A title stays up until the next caption replaces it.
                          if (isLevelName && self->alive)
                            captionFadeOut = engine::TweenAlpha(t, *label, fadeOutTo, fadeOutFor);
                        });
}

void LevelNameScript::HideTitleOffHome(const ShowNewScreen& record) {
  if (!isTitle || !txtHealthValue || record.newScreenID == Constants::ScreenIDs::HOME) return;
  // Cleared so that further screen changes do not restart the fade.
  isTitle = false;
  captionSequence.Kill();
  captionFadeOut.Kill();
  if (tweens)
    captionFadeOut = engine::TweenAlpha(*tweens, *txtHealthValue, fadeOutAlpha, fadeOutDuration);
  else
    txtHealthValue->SetAlpha(fadeOutAlpha);
}

}  // namespace game
