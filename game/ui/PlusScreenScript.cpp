/*
 * Turns the values held in ConfigStates into the notices, links and buttons of the Plus screen.
 * OnEnable drives a visit: LetsDoThing hands slots out in a fixed order of priority through the
 * shared counter slotOccupancy, and the visibility of the "nothing" text and the descriptions is
 * then read from that counter. Place records each slot's type and link, which the button handlers
 * later use to open, share and log. The entry animation runs last and on completion brings in the
 * frame-rate panels, whose text Update keeps current.
 */
#include "game/ui/PlusScreenScript.h"

#include <spdlog/fmt/fmt.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/platform/Settings.h"
#include "engine/platform/UrlOpener.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutParts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/services/ConfigStates.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/services/ShareSheet.h"
#include "game/ui/RemoteText.h"
#include "game/ui/ScreenParts.h"

namespace game {

namespace {

constexpr const char* kLayoutFile = "data/ui/plus.toml";
// Fixed when the program is built; both update checks compare it strictly, so a remote code equal
// to this one asks for no update.
constexpr int kAppVersionCode = Constants::APP_VERSION_DETAILS::APP_VERSION_CODE;
using Logger = Constants::MyFireBaseLogger;
using C = ConfigStates;

}  // namespace

// Layout names count from 1 while the arrays count from 0, so "slot1" lands in slot[0] and
// "Slot1Link1Clicked" calls SlotLink1Clicked(0).
void PlusScreenScript::BindLayout(engine::GameObject& root) {
  const engine::LayoutParts parts{root, "PlusScreenScript", kLayoutFile};
  txtNothing = parts.Object("txtNothing");
  txtConfigDetails = parts.Get<engine::Label>("txtConfigDetails");
  btnBackObj = parts.Object("btnBackObj");
  btnQuitObj = parts.Object("btnQuitObj");
  for (int n = 0; n < 3; ++n) {
    const std::string number = std::to_string(n + 1);
    slot[n] = parts.Object("slot" + number);
    txtDescriptionSlot[n] = parts.Get<engine::Label>("txtDescriptionSlot" + number);
    txtLink1Slot[n] = parts.Get<engine::Label>("txtLink1Slot" + number);
    btnLink1Slot[n] = parts.Object("btnLink1Slot" + number);
    txtLink2Slot[n] = parts.Get<engine::Label>("txtLink2Slot" + number);
    btnLink2Slot[n] = parts.Object("btnLink2Slot" + number);
  }
  objFps = parts.Get<engine::RectTransform>("objFps");
  txtFps = parts.Get<engine::Label>("txtFps");
  objDevStat = parts.Get<engine::RectTransform>("objDevStat");
  txtDevStat = parts.Get<engine::Label>("txtDevStat");

  parts.Bind("BtnBackClicked", [this] { BtnBackClicked(); });
  parts.Bind("BtnQuitClicked", [this] { BtnQuitClicked(); });
  for (int n = 0; n < 3; ++n) {
    const std::string slotName = "Slot" + std::to_string(n + 1);
    // n is captured by value: each handler must keep its own slot number after the loop has moved
    // on.
    parts.Bind(slotName + "Link1Clicked", [this, n] { SlotLink1Clicked(n); });
    parts.Bind(slotName + "Link2Clicked", [this, n] { SlotLink2Clicked(n); });
  }
}

// The order matters. The counter is reset before the notices claim slots, and everything that
// depends on how many were claimed comes after LetsDoThing.
void PlusScreenScript::OnEnable() {
  uiEventManager = UIEventManager::GetUIEventManager();
  tweens = GetScene().Find<engine::Tweens>();
  slotOccupancy = 0;
  // A forced update leaves no way back to a game that must not be played, but always
  // the way out of it.
  const bool forced = kAppVersionCode < C::forceUpdateAppVersionCode;
  Show(btnBackObj, !forced);
  Show(btnQuitObj, forced);
  for (engine::Label* description : txtDescriptionSlot) Show(description, false);
  Show(objFps, false);
  Show(objDevStat, false);

  LetsDoThing();
  Show(txtNothing, slotOccupancy == 0);
  ViewedContentReport();
  BuildDetails();
  // The counter can reach 4 when all four notices are available, so this tests "greater than n"
  // and not equality; with 2 claimed, descriptions 0 and 1 show and 2 stays hidden.
  for (int n = 0; n < 3; ++n) Show(txtDescriptionSlot[n], slotOccupancy > n);
  EntryAnimation();
}

// Keeps a running average of the frame time, moving a tenth of the way to the newest frame each
// time, so that one slow frame barely stirs the figure. It starts from 0 and climbs: at a steady
// 16.7 ms the first frame gives about 1.7 ms and the value then closes in on 16.7. Unscaled time
// keeps the reading independent of any slowing of the game clock.
void PlusScreenScript::Update() {
  deltaTime += (GetScene().GetTime().UnscaledDeltaTime() - deltaTime) * 0.1f;
  if (!txtFps) return;
  const double frameSeconds = deltaTime;
  // The text changes only when a shown figure does: most frames build nothing.
  const long long tenthsOfMs = std::llround(frameSeconds * 10000.0);
  // The -1 stands for a frame time of zero, which would otherwise divide by zero; it is printed as
  // the infinity sign. A frame time of 0.0167 s gives 167 tenths, shown as 16.7 ms, and 60 fps.
  const long long fps = frameSeconds > 0 ? std::llround(1.0 / frameSeconds) : -1;
  if (tenthsOfMs == shownTenthsOfMs && fps == shownFps &&
      UiUpdatedStaticValues::currentGameResolution == shownRes)
    return;
  shownTenthsOfMs = tenthsOfMs;
  shownFps = fps;
  shownRes = UiUpdatedStaticValues::currentGameResolution;
  txtFps->SetText("FPS  : <b> " +
                  fmt::format("{:.1f} ms ({} fps)", frameSeconds * 1000.0,
                              fps >= 0 ? std::to_string(fps) : std::string("\u221E")) +
                  "</b>\nAA   : <b> 4x MSAA</b>\nRes  : <b>" + shownRes + "</b>");
}

// An update request comes first so that it always gets slot 0, and a forced one wins over an
// optional one. With app code 10, a force code of 12 gives the forced notice whatever the new
// version code is; a force code of 8 with a new version code of 12 gives the optional one. The
// three calls that follow take whatever slots are left, in order.
void PlusScreenScript::LetsDoThing() {
  const bool forced = kAppVersionCode < C::forceUpdateAppVersionCode;
  if (forced || kAppVersionCode < C::appNewVersionCode) {
    if (forced)
      Place(0, kForcedUpdate, C::forceUpdateContent, "Update", C::forceUpdateDataExtra);
    else
      Place(0, kNewVersion, C::newVersionContent, "Update", C::newVersionDataExtra);
    slotOccupancy = 1;
    // The update button shows even without a link (a press then does nothing).
    ShowButtons(0, true, false);
  }
  AnnouncementOrPromotion();
  OtherData();
  ShareAndRating();
}

// At most one of the two is shown, and an announcement hides a promotion. The notice takes slot 1
// after an update request and slot 0 without one. The pointers refer to the static configuration
// strings, so nothing is copied before Place.
void PlusScreenScript::AnnouncementOrPromotion() {
  int type = kNone;
  const std::string* content = nullptr;
  const std::string* link = nullptr;
  const char* firstLabel = "Go";
  if (C::isAnnouncementDataAvailable) {
    type = kAnnouncement, content = &C::announcementContent, link = &C::announcementDataExtra;
  } else if (C::isPromotionDataAvailable) {
    type = kPromotion, content = &C::promotionContent, link = &C::promotionDataExtra, firstLabel = "View";
  } else {
    return;
  }
  const int count = slotOccupancy++;
  if (count > 1) return;
  Place(count, type, *content, firstLabel, *link);
  if (txtLink2Slot[count]) txtLink2Slot[count]->SetText("Share");
  // Opening and sharing both need the link, so without one the notice is text only.
  ShowButtons(count, !link->empty(), !link->empty());
}

// At most two notices come before this one, so it lands in slot 0, 1 or 2. It offers no sharing,
// hence no second button.
void PlusScreenScript::OtherData() {
  if (!C::isOtherDataAvailable) return;
  const int count = slotOccupancy++;
  const int n = count >= 2 ? 2 : count;
  Place(n, kOther, C::otherContent, "Go", C::otherDataExtra);
  ShowButtons(n, !C::otherDataExtra.empty(), false);
}

// The last in line, and the one dropped when space runs out. With an update, an announcement and
// an "other" notice in place the counter goes from 3 to 4 and the method returns without touching
// a slot; with two of them it goes from 2 to 3 and the notice takes slot 2.
void PlusScreenScript::ShareAndRating() {
  if (!C::isRatingRequestAvailable) return;
  const int count = slotOccupancy++;
  if (slotOccupancy > 3) return;  // no slot left for it
  const int n = count >= 2 ? 2 : count;
  Place(n, kRating, C::ratingContent, "Go", C::ratingDataExtra);
  if (txtLink2Slot[n]) txtLink2Slot[n]->SetText("Share");
  ShowButtons(n, !C::ratingDataExtra.empty(), !C::ratingDataExtra.empty());
}

void PlusScreenScript::Place(int n, int type, const std::string& content, const char* firstLabel,
                             const std::string& link) {
  Show(slot[n], true);
  // An empty content counts as none: the description keeps what it showed.
  if (!content.empty() && txtDescriptionSlot[n])
    txtDescriptionSlot[n]->SetText(BoundRemoteText(
        WithLineBreaks(content), static_cast<std::size_t>(std::max(maxDescriptionLength, 1))));
  slotTypes[n] = type;
  if (txtLink1Slot[n]) txtLink1Slot[n]->SetText(firstLabel);
  links[n] = link;
}

void PlusScreenScript::ShowButtons(int n, bool first, bool second) {
  Show(btnLink1Slot[n], first);
  Show(btnLink2Slot[n], second);
}

// The first part is built on the first visit and kept, so the configuration version and fetch time
// in it stay those of that visit, and the machine fields must be set before it. The score and rank
// are added afresh at each visit.
void PlusScreenScript::BuildDetails() {
  if (!systemInfo)
    systemInfo = "Config " + BoundRemoteText(C::configVersion, 40) + " <" + std::to_string(C::lastFetch) +
                 "> HW " + deviceModel + "|" + processorType + "|M" + std::to_string(systemMemorySize) + "|" +
                 operatingSystem;
  if (txtConfigDetails)
    txtConfigDetails->SetText(*systemInfo + " <Sc" + std::to_string(UiUpdatedStaticValues::bestScore) + "R" +
                              std::to_string(UiUpdatedStaticValues::rank) + ">");
}

void PlusScreenScript::ViewedContentReport() {
  if (!tweens) return;
  // Not a routine of this screen: the report goes out and the version is remembered
  // even when the player leaves within the 3 s.
  tweens->Sequence().SetTarget(Liveness()).AppendInterval(3.0f).AppendCallback([this] {
    engine::Settings* settings = GetScene().Find<engine::Settings>();
    const std::string seen =
        settings ? settings->GetString(Constants::Keys::LAST_SEEN_CONFIG_VERSION, "") : std::string();
    Logger::Fire("plus", Logger::PLUS_PAGE_CLICKED, seen != C::configVersion ? "new_data" : "old_data");
    if (settings) settings->SetString(Constants::Keys::LAST_SEEN_CONFIG_VERSION, C::configVersion);
  });
}

// The slots start together and finish one after another, at 0.4, 0.7 and 1.0 s. The back and quit
// buttons follow at 1.0 s and end at 1.8 s, when ShowFps takes over. Both buttons are animated,
// since OnEnable has already hidden the one not wanted.
void PlusScreenScript::EntryAnimation() {
  engine::Transform* back = TransformOf(btnBackObj);
  engine::Transform* quit = TransformOf(btnQuitObj);
  for (engine::GameObject* s : slot) SetScale(TransformOf(s), 0);
  SetScale(back, 0);
  SetScale(quit, 0);
  // A quick return to the screen may find the last entry still running; two sequences would then
  // drive the same scales.
  entry.Kill();
  if (!tweens) return;
  engine::Tweens& t = *tweens;
  entry = t.Sequence().SetTarget(Liveness());
  if (engine::Transform* s1 = TransformOf(slot[0])) entry.Append(GrowIn(t, *s1, 0.4f));
  if (engine::Transform* s2 = TransformOf(slot[1])) entry.Insert(0, GrowIn(t, *s2, 0.7f));
  if (engine::Transform* s3 = TransformOf(slot[2])) entry.Insert(0, GrowIn(t, *s3, 1.0f));
  if (back) entry.Insert(1.0f, GrowIn(t, *back, 0.8f));
  if (quit) entry.Insert(1.0f, GrowIn(t, *quit, 0.8f));
  entry.OnComplete([this] { ShowFps(); });
}

// Puts both panels back to zero size at the same starting point, so each visit replays their
// growth. The frame-rate panel rises to y 50 in the first 0.4 s; the second panel then rises to y
// 155 between 0.4 and 1.2 s and starts to widen at 1.0 s.
void PlusScreenScript::ShowFps() {
  if (!objFps || !objDevStat) return;
  for (engine::RectTransform* panel : {objFps, objDevStat}) {
    panel->GetGameObject().SetActive(true);
    panel->anchoredPosition = {50, -50};
    panel->sizeDelta = {0, 0};
  }
  SetScale(TransformOf(txtFps), 0);
  SetScale(TransformOf(txtDevStat), 0);
  panels.Kill();
  if (!tweens) return;
  engine::Tweens& t = *tweens;
  const auto out = [](engine::Tween tween) { return tween.SetEase(engine::Ease::OutBack); };
  panels = t.Sequence().SetTarget(Liveness());
  panels.Append(out(engine::TweenAnchoredPositionY(t, *objFps, 50, 0.4f)));
  panels.Append(out(engine::TweenAnchoredPositionY(t, *objDevStat, 155, 0.8f)));
  panels.Insert(0, out(engine::TweenSizeDelta(t, *objFps, {200, 80}, 0.7f)));
  if (engine::Transform* text = TransformOf(txtFps))
    panels.Insert(0, out(engine::TweenScale(t, *text, 1.0f, 1.2f)));
  panels.Insert(1.0f, out(engine::TweenSizeDelta(t, *objDevStat, {400, 80}, 0.7f)));
  if (engine::Transform* text = TransformOf(txtDevStat))
    panels.Insert(1.0f, out(engine::TweenScale(t, *text, 1.0f, 1.2f)));
}

void PlusScreenScript::BtnBackClicked() {
  if (uiEventManager)
    uiEventManager->FireEvent(
        ShowNewScreen{.newScreenID = Constants::ScreenIDs::HOME, .currentScreenID = screenID});
}

void PlusScreenScript::BtnQuitClicked() {
  if (uiEventManager)
    uiEventManager->FireEvent(ShowNewScreen{.newScreenID = -1, .currentScreenID = screenID});
}

// n must be 0 to 2, as it indexes the arrays unchecked. The press is logged before the link is
// opened, so the log counts presses and not successful openings.
void PlusScreenScript::SlotLink1Clicked(int n) {
  const bool update = slotTypes[n] == kForcedUpdate || slotTypes[n] == kNewVersion;
  // The update button shows even without a link; a press must not pass in silence.
  if (links[n].empty()) {
    if (update) Say("The update link could not be opened");
    return;
  }
  SendLogToFireBase(slotTypes[n], true);
  engine::UrlOpener* opener = GetScene().Find<engine::UrlOpener>();
  if (!opener || !opener->Open(links[n]))
    Say(update ? "The update link could not be opened" : "The link could not be opened");
}

void PlusScreenScript::Say(std::string message) {
  if (uiEventManager) uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = std::move(message)});
}

// The press is logged even where sharing is unavailable. An outcome without words shows no banner;
// otherwise shared picks the green banner or the red one.
void PlusScreenScript::SlotLink2Clicked(int n) {
  if (links[n].empty()) return;
  SendLogToFireBase(slotTypes[n], false);
  if (!shareSheet) {
    if (uiEventManager)
      uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = "Sharing is not available here"});
    return;
  }
  const ShareOutcome outcome = shareSheet->ShareText("Share link :", links[n]);
  if (outcome.said.empty() || !uiEventManager) return;
  if (outcome.shared)
    uiEventManager->FireEvent(ShowGameGreenMessage{.messageToDisplay = outcome.said});
  else
    Say(outcome.said);
}

void PlusScreenScript::SendLogToFireBase(int type, bool isLink1) {
  std::string_view key;
  // The two update types ignore isLink1, as their slot shows no second button. An empty slot's
  // type falls to the default and sends nothing.
  switch (type) {
    case kForcedUpdate:
      key = Logger::UPDATE_CLICKED;
      break;
    case kNewVersion:
      key = Logger::FORCE_UPDATE_CLICKED;
      break;
    case kAnnouncement:
      key = isLink1 ? Logger::ANNOUNCEMENT_OP_1_CLICKED : Logger::ANNOUNCEMENT_OP_2_CLICKED;
      break;
    case kPromotion:
      key = isLink1 ? Logger::PROMOTION_OP_1_CLICKED : Logger::PROMOTION_OP_2_CLICKED;
      break;
    case kOther:
      key = isLink1 ? Logger::OTHERS_OP_1_CLICKED : Logger::OTHERS_OP_2_CLICKED;
      break;
    case kRating:
      key = isLink1 ? Logger::SHARE_RATING_OP_1_CLICKED : Logger::SHARE_RATING_OP_2_CLICKED;
      break;
    default:
      return;
  }
  Logger::Fire("plus", key, "Version code: " + std::to_string(kAppVersionCode));
}

}  // namespace game
