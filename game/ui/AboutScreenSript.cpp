/*
 * Runs the about screen from activation to exit. Each activation picks up the event bus and the
 * tween service anew, applies the remote configuration if that has not happened yet, asks for the
 * podium and plays the entry. The link handlers report the press and then hand an address to the
 * scene's UrlOpener. The back handler reverses what the activation asked for. BindLayout has to
 * run first, because the entry works on the parts it finds.
 */
#include "game/ui/AboutScreenSript.h"

#include <functional>

#include "engine/platform/UrlOpener.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutParts.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsPodium.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/services/ConfigStates.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/ui/RemoteText.h"
#include "game/ui/ScreenParts.h"

namespace game {

namespace {

constexpr const char* kLayoutFile = "data/ui/about.toml";
using Logger = Constants::MyFireBaseLogger;
using C = ConfigStates;

}  // namespace

void AboutScreenSript::BindLayout(engine::GameObject& root) {
  const engine::LayoutParts parts{root, "AboutScreenSript", kLayoutFile};
  txtHeading = parts.TransformOf("txtHeading");
  txtSubHeading = parts.TransformOf("txtSubHeading");
  txtQuote = parts.Get<engine::Label>("txtQuote");
  btnTwt = parts.Object("btnTwt");
  BtnYt = parts.Object("BtnYt");
  txtPrivacyPolicy = parts.Object("txtPrivacyPolicy");
  btnHome = parts.Object("btnHome");
  parts.Bind("btnLink1Clicked", [this] { btnLink1Clicked(); });
  parts.Bind("btnLink2Clicked", [this] { btnLink2Clicked(); });
  parts.Bind("BtnPrivacyClicked", [this] { BtnPrivacyClicked(); });
  parts.Bind("BtnBackClicked", [this] { BtnBackClicked(); });
}

void AboutScreenSript::OnEnable() {
  ApplyConfigurationOnce();
  uiEventManager = UIEventManager::GetUIEventManager();
  tweens = GetScene().Find<engine::Tweens>();
  // The counterparts of this record and of the flag below are in BtnBackClicked, not in an
  // OnDisable, so a new way out of this screen has to reverse both itself.
  if (uiEventManager) uiEventManager->FireEvent(BuildStaticWorld{.screenId = screenID, .isBuild = true});
  UiUpdatedStaticValues::isMovablePlatform = false;
  EntryAnimation();
  Logger::Fire("about", Logger::ABOUT_CLICKED, "Config : " + C::configVersion);
}

void AboutScreenSript::ApplyConfigurationOnce() {
  // Once per run: a configuration fetched later shows at the next start.
  if (isConfigured) return;
  isConfigured = true;
  if (txtQuote) {
    txtQuote->GetGameObject().SetActive(!C::hideQuotes);
    // A maxQuoteLength of 0 or less counts as 1; a negative number cast to size_t would otherwise
    // become a huge limit. A hidden quote keeps its old text.
    if (!C::hideQuotes)
      txtQuote->SetText(BoundRemoteText(WithLineBreaks(C::quotesContent),
                                        static_cast<std::size_t>(std::max(maxQuoteLength, 1))));
  }
  if (btnTwt) btnTwt->SetActive(!C::hideDevLink1);
  if (BtnYt) BtnYt->SetActive(!C::hideDevLink2);
}

void AboutScreenSript::EntryAnimation() {
  engine::Transform* quote = TransformOf(txtQuote);
  engine::Transform* parts[] = {txtHeading,          txtSubHeading,      quote,
                                TransformOf(btnTwt), TransformOf(BtnYt), TransformOf(txtPrivacyPolicy),
                                TransformOf(btnHome)};
  for (engine::Transform* part : parts) SetScale(part, 0);
  entry.Kill();
  if (!tweens) return;
  engine::Tweens& t = *tweens;
  entry = t.Sequence().SetTarget(Liveness());
  if (txtHeading) entry.Append(GrowIn(t, *txtHeading, 0.7f));
  if (txtSubHeading) entry.Append(GrowIn(t, *txtSubHeading, 0.7f));
  // Insert takes a time from the start of the sequence, Append continues at its end. With both
  // headings present they run from 0 to 0.7 s and 0.7 to 1.4 s, so the quote and the links start
  // while the subheading is still growing.
  if (quote) entry.Insert(1.0f, GrowIn(t, *quote, 0.4f));
  if (btnTwt) entry.Insert(1.0f, GrowIn(t, btnTwt->GetTransform(), 0.5f));
  if (BtnYt) entry.Insert(1.0f, GrowIn(t, BtnYt->GetTransform(), 0.8f));
  if (txtPrivacyPolicy) entry.Insert(1.0f, GrowIn(t, txtPrivacyPolicy->GetTransform(), 1.0f));
  // The way back shows once the camera's move to the podium (until 3.2 s) is over.
  if (btnHome) entry.Insert(4.0f, GrowIn(t, btnHome->GetTransform(), 0.8f));
}

void AboutScreenSript::btnLink1Clicked() {
  // The flag is read again here because the buttons' visibility is settled once per run. If a
  // later configuration hides the link, its button may still be on screen, and a press then does
  // nothing.
  if (C::hideDevLink1) return;
  Logger::Fire("about", Logger::ABOUT_LINK_CLICKED, "Link 1 and Config : " + C::configVersion);
  Open(C::devLink1Content);
}

void AboutScreenSript::btnLink2Clicked() {
  if (C::hideDevLink2) return;
  Logger::Fire("about", Logger::ABOUT_LINK_CLICKED, "Link 2 and Config : " + C::configVersion);
  Open(C::devLink2Content);
}

void AboutScreenSript::BtnPrivacyClicked() {
  Logger::Fire(
      "about", Logger::ABOUT_LINK_CLICKED,
      "Privacy Policy. App VC : " + std::to_string(Constants::APP_VERSION_DETAILS::APP_VERSION_CODE) +
          " Config : " + C::configVersion);
  Open(privacyPolicyUrl.empty() ? std::string(Constants::APP_VERSION_DETAILS::DEFAULT_PRIVACY_POLICY_URL)
                                : privacyPolicyUrl);
}

void AboutScreenSript::BtnBackClicked() {
  // Set before the bus check, so the backdrop is released even when there is no bus to send the
  // other two records.
  UiUpdatedStaticValues::isMovablePlatform = true;
  if (!uiEventManager) return;
  uiEventManager->FireEvent(GoBack{.currentScreenID = screenID});
  // The podium comes down and the camera holder returns.
  uiEventManager->FireEvent(BuildStaticWorld{.screenId = screenID, .isBuild = false});
}

void AboutScreenSript::Open(const std::string& url) {
  // Without an opener in the scene the press has no effect beyond the analytics already sent.
  if (engine::UrlOpener* opener = GetScene().Find<engine::UrlOpener>()) opener->Open(url);
}

}  // namespace game
