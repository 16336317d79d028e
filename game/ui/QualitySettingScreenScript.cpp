/*
 * Lets the player pick one of up to four screen resolutions and applies it. The member choice
 * holds the list, the default and the chosen index; OnEnable prepares it, SelectIndex changes the
 * chosen index and lights the matching picture, and ApplyChoice saves and applies it. Picking
 * alone changes nothing on the display. The entry animation has a part in this, since the option
 * in force is marked only when the fourth option's growth is due to end.
 */
#include "game/ui/QualitySettingScreenScript.h"

#include <functional>

#include "engine/platform/Display.h"
#include "engine/platform/Settings.h"
#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutParts.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/ui/ScreenParts.h"

namespace game {

namespace {
constexpr const char* kLayoutFile = "data/ui/quality.toml";
}  // namespace

void QualitySettingScreenScript::BindLayout(engine::GameObject& root) {
  const engine::LayoutParts parts{root, "QualitySettingScreenScript", kLayoutFile};
  // The layout counts the options from 1, the arrays and the resolution indices from 0: "res1" is
  // index 0.
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    resImages[i] = parts.Get<engine::Image>(("imgRes" + n).c_str());
    txtRes[i] = parts.Get<engine::Label>(("txtRes" + n).c_str());
    res[i] = parts.TransformOf(("res" + n).c_str());
  }
  txtHeading = parts.TransformOf("txtHeading");
  txtSubH = parts.TransformOf("txtSubH");
  btnReset = parts.TransformOf("btnReset");
  btnApply = parts.TransformOf("btnApply");
  txtDescription = parts.TransformOf("txtDescription");
  btnHome = parts.TransformOf("btnHome");
  parts.Bind("BtnRes1Clicked", [this] { BtnRes1Clicked(); });
  parts.Bind("BtnRes2Clicked", [this] { BtnRes2Clicked(); });
  parts.Bind("BtnRes3Clicked", [this] { BtnRes3Clicked(); });
  parts.Bind("BtnRes4Clicked", [this] { BtnRes4Clicked(); });
  parts.Bind("ApplyAndRestartClicked", [this] { ApplyAndRestartClicked(); });
  parts.Bind("ResetClicked", [this] { ResetClicked(); });
  parts.Bind("BtnBackClicked", [this] { BtnBackClicked(); });
}

void QualitySettingScreenScript::OnEnable() {
  uiEventManager = UIEventManager::GetUIEventManager();
  engine::Scene& scene = GetScene();
  // Comes first because the labels and the visibility of the options below are read from the list
  // it prepares.
  choice.Prepare(scene.Find<engine::Settings>(), scene.Find<engine::Display>());
  // Labels past the list's end keep the text the layout gives them; their options are
  // hidden, so a display with fewer resolutions offers no blank choice.
  for (std::size_t i = 0; i < txtRes.size() && i < choice.resolutions.size(); ++i)
    if (txtRes[i]) txtRes[i]->SetText(std::to_string(choice.resolutions[i].width));
  for (std::size_t i = 0; i < res.size(); ++i) Show(res[i], i < choice.resolutions.size());
  if (auto* tweens = scene.Find<engine::Tweens>(); tweens && mainCamera) {
    // Runs apart from the entry sequence, so leaving the screen does not stop it halfway. It
    // writes straight into the camera's field, hence the tie to the camera's liveness and not to
    // this screen's.
    tweens->To(&mainCamera->fieldOfView, static_cast<float>(Constants::MyUnits::CameraNormalFoV), 1.0f)
        .SetEase(engine::Ease::OutBack)
        .SetTarget(mainCamera->GetGameObject().Liveness());
  }
  StartAnimation();
}

// Leaving within the first 0.8 s also cancels the marking of the current choice; the next visit
// starts the sequence anew.
void QualitySettingScreenScript::OnDisable() { entry.Kill(); }

// With all parts present and the fourth option active, the options end at 0.2, 0.4, 0.6 and 0.8 s.
// The reset button is appended, so it starts at 0.8 s, where the longest of them ends; the apply
// button and description start at 1.0 s and the home button at 2.0 s, ending at 3.0 s.
void QualitySettingScreenScript::StartAnimation() {
  for (engine::Transform* part :
       {txtHeading, txtSubH, res[0], res[1], res[2], res[3], btnReset, btnApply, txtDescription, btnHome})
    SetScale(part, 0);
  auto* tweens = GetScene().Find<engine::Tweens>();
  // Without tweens no callback would ever run, so the marking is done at once.
  if (!tweens) {
    MarkCurrentChoice();
    return;
  }
  engine::Tweens& t = *tweens;
  entry.Kill();
  entry = t.Sequence().SetTarget(Liveness());
  if (txtHeading) entry.Append(GrowIn(t, *txtHeading, 0.7f));
  if (txtSubH) entry.Insert(0, GrowIn(t, *txtSubH, 0.5f));
  const float optionDurations[3] = {0.2f, 0.4f, 0.6f};
  for (std::size_t i = 0; i < 3; ++i)
    if (res[i]) entry.Insert(0, GrowIn(t, *res[i], optionDurations[i]));
  // The current choice is marked once the last option has grown (0.8 s in).
  const engine::LivenessPtr self = Liveness();
  // A fourth option that is absent or hidden cannot be relied on to carry the marking, so a plain
  // callback at the same moment does it.
  if (res[3] && res[3]->GetGameObject().ActiveSelf()) {
    entry.Insert(0, GrowIn(t, *res[3], 0.8f).OnComplete([this, self] {
      if (self->alive) MarkCurrentChoice();
    }));
  } else {
    entry.InsertCallback(0.8f, [this, self] {
      if (self->alive) MarkCurrentChoice();
    });
  }
  if (btnReset) entry.Append(GrowIn(t, *btnReset, 0.7f));
  if (btnApply) entry.Insert(1.0f, GrowIn(t, *btnApply, 0.7f));
  if (txtDescription) entry.Insert(1.0f, GrowIn(t, *txtDescription, 0.8f));
  if (btnHome) entry.Insert(2.0f, GrowIn(t, *btnHome, 1.0f));
}

void QualitySettingScreenScript::MarkCurrentChoice() {
  const int index = choice.IndexInForce();
  choice.LogIndex(index);
  SelectIndex(index);
}

// An index outside the list falls back to the default: with three resolutions, 3 or -1 selects
// defaultResolutionIndex. The loop stops at the shorter of the list and the pictures, so an empty
// list lights nothing and only the chosen index is set.
void QualitySettingScreenScript::SelectIndex(int i) {
  const int count = static_cast<int>(choice.resolutions.size());
  if (i >= count || i < 0) {
    i = choice.defaultResolutionIndex;
    choice.choosenResolutionIndex = i;
  }
  for (int k = 0; k < count && k < static_cast<int>(resImages.size()); ++k) {
    engine::Image* image = resImages[static_cast<std::size_t>(k)];
    if (k == i) choice.choosenResolutionIndex = i;
    if (image) image->picture = k == i ? enabledSprite : nonEnabledSprite;
  }
}

void QualitySettingScreenScript::ApplyChoice() {
  engine::Scene& scene = GetScene();
  if (auto* settings = scene.Find<engine::Settings>())
    settings->SetInt(Constants::Keys::KEY_RESOLUTION, choice.choosenResolutionIndex);
  // The index applied is the one IndexInForce gives once the setting has been written, not the
  // chosen index directly.
  choice.Apply(scene.Find<engine::Display>(), choice.IndexInForce());
  if (uiEventManager) uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = "Settings Applied !"});
}

void QualitySettingScreenScript::ApplyAndRestartClicked() { ApplyChoice(); }

void QualitySettingScreenScript::ResetClicked() {
  SelectIndex(choice.defaultResolutionIndex);
  // SelectIndex records a valid index only if it has a picture, so a default of 4 in a list of six
  // would leave the old choice standing; setting it here makes the reset hold.
  choice.choosenResolutionIndex = choice.defaultResolutionIndex;
  ApplyChoice();
}

void QualitySettingScreenScript::BtnBackClicked() {
  const int index = choice.choosenResolutionIndex;
  // Only the four options on the screen are reported, counted from 1: index 2 of five resolutions
  // gives "Q3 total_options : 5". The way back is taken whether or not a report is sent.
  if (index >= 0 && index <= 3) {
    // Appended piece by piece: g++ 12 misreads a chain of + on temporaries as an overflow.
    std::string value = "Q";
    value += std::to_string(index + 1);
    value += " total_options : ";
    value += std::to_string(choice.resolutions.size());
    Constants::MyFireBaseLogger::Fire("Quality", Constants::MyFireBaseLogger::QUALITY_SET, value);
  }
  if (uiEventManager) uiEventManager->FireEvent(GoBack{.currentScreenID = screenID});
}

}  // namespace game
