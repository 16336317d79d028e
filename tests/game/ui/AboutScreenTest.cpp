// The about screen on its real layout: the remote quote and links, chosen once a run,
// the podium request around a visit, the links and their reports.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "../../support/RecordingAnalytics.h"
#include "engine/platform/UrlOpener.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiButtons.h"
#include "engine/ui/UiLayout.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/UIEventsPodium.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/services/AnalyticsClient.h"
#include "game/services/ConfigStates.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/ui/AboutScreenSript.h"

namespace {

using C = game::ConfigStates;
using Event = test_support::RecordingAnalytics::Event;
using test_support::RecordingAnalytics;

// Builds the about screen from its real layout under a canvas and leaves it inactive, so a test
// begins a visit by activating root. Bus records collect in fired and opened pages in opened, both
// in the order they happen. The configuration, the platform flag and the logger client are static,
// so the constructor sets them and the destructor puts them back for the next test.
class AboutScene {
 public:
  AboutScene() {
    C::ApplyBuiltInDefaults();
    game::UiUpdatedStaticValues::isMovablePlatform = true;
    game::Constants::MyFireBaseLogger::SetClient(&analytics);
    scene.Attach(tweens);
    scene.Provide(opener);
    opener.AllowLocalPage("/game/data/privacy.html");
    auto& bus = scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    bus.RegisterListener<game::BuildStaticWorld>(this, nullptr, [this](const game::BuildStaticWorld& r) {
      fired.push_back(std::string(r.isBuild ? "build" : "remove") + (r.screenId == 5 ? " 5" : " ?"));
    });
    bus.RegisterListener<game::GoBack>(this, nullptr, [this](const game::GoBack& r) {
      // The flag is read while the record is being delivered, so the entry tells whether the
      // platforms were already moving again when GoBack fired.
      fired.push_back("back " + std::to_string(r.currentScreenID) +
                      (game::UiUpdatedStaticValues::isMovablePlatform ? " moving" : " still"));
    });
    engine::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    // Created inactive so that the component and its layout are in place before the first
    // activation, which counts as the visit.
    root = &scene.CreateObject("AboutScreen", &canvas, false);
    const engine::LayoutResult layout = engine::LoadLayout(scene, FH_SOURCE_DIR "/data/ui/about.toml", root);
    EXPECT_NE(layout.root, nullptr) << layout.error;
    about = &root->AddComponent<game::AboutScreenSript>();
    // The address comes from the opener itself, so a press reaches its page callback with the path
    // allowed above.
    about->privacyPolicyUrl = opener.LocalPageUrl();
    // EXPECT_NE does not stop the constructor; without this check a failed load would dereference
    // null.
    if (layout.root) about->BindLayout(*layout.root);
  }
  ~AboutScene() {
    // The logger holds a pointer to the analytics member, so it is cleared here, before the
    // members are destroyed.
    game::Constants::MyFireBaseLogger::SetClient(nullptr);
    C::ResetToInitialValues();
    game::UiUpdatedStaticValues::isMovablePlatform = true;
  }
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest frame. A quotient such as 3.9 / 0.02 may land just under
    // 195, and plain truncation would then drop a frame.
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) scene.RunFrame(0.02f);
  }
  bool Press(const std::string& handler) {
    engine::Button* button = engine::FindClickableButton(scene, handler);
    return button && button->Click();
  }

  engine::Scene scene;
  engine::Tweens tweens;
  std::vector<std::string> opened;
  engine::UrlOpener opener{
      [this](const std::string& url) { return opened.push_back(url), true; },
      [this](const std::filesystem::path& page) { return opened.push_back(page.string()), true; }};
  RecordingAnalytics analytics;
  engine::GameObject* root = nullptr;
  game::AboutScreenSript* about = nullptr;
  std::vector<std::string> fired;
};

TEST(AboutScreen, VisitRaisesThePodiumStopsEnemiesAndReports) {
  AboutScene s;
  s.root->SetActive(true);
  EXPECT_EQ(s.fired, std::vector<std::string>{"build 5"});
  EXPECT_FALSE(game::UiUpdatedStaticValues::isMovablePlatform);
  s.Run(3.9f);
  EXPECT_FALSE(s.Press("BtnBackClicked")) << "the way back grows in from 4 s";
  s.Run(1);
  EXPECT_TRUE(s.Press("btnLink1Clicked"));
  EXPECT_TRUE(s.Press("btnLink2Clicked"));
  EXPECT_TRUE(s.Press("BtnPrivacyClicked"));
  EXPECT_TRUE(s.Press("BtnBackClicked"));
  // The order matters: the platforms are released before GoBack fires, and the podium is removed
  // after it.
  EXPECT_EQ(s.fired, (std::vector<std::string>{"build 5", "back 5 moving", "remove 5"}));
  EXPECT_EQ(s.opened,
            (std::vector<std::string>{std::string(C::kDefaultDevLink1), std::string(C::kDefaultDevLink2),
                                      "/game/data/privacy.html"}));
  EXPECT_EQ(s.analytics.events,
            (std::vector<Event>{
                {"about", "about_clicked", "Config : Default0.1"},
                {"about", "about_link_clicked", "Link 1 and Config : Default0.1"},
                {"about", "about_link_clicked", "Link 2 and Config : Default0.1"},
                {"about", "about_link_clicked", "Privacy Policy. App VC : 5 Config : Default0.1"}}));
}

TEST(AboutScreen, RemoteChoicesHoldForTheRunAndAHiddenLinkDoesNothing) {
  AboutScene s;
  // Set before the first activation, because the choices are made then and kept for the run.
  C::hideQuotes = true;
  C::hideDevLink1 = true;
  C::quotesContent = "Never shown";
  s.root->SetActive(true);
  EXPECT_FALSE(s.about->txtQuote->GetGameObject().ActiveSelf());
  EXPECT_FALSE(s.about->btnTwt->ActiveSelf());
  EXPECT_TRUE(s.about->BtnYt->ActiveSelf());
  // Press finds clickable buttons, so the handler is called directly to prove that it checks the
  // switch itself. The one event counted below is the visit's.
  s.about->btnLink1Clicked();  // called even though hidden
  EXPECT_TRUE(s.opened.empty());
  EXPECT_EQ(s.analytics.events.size(), 1u);

  // A configuration that changes later shows only at the next start.
  C::hideQuotes = false;
  C::hideDevLink1 = false;
  s.root->SetActive(false);
  s.root->SetActive(true);
  EXPECT_FALSE(s.about->txtQuote->GetGameObject().ActiveSelf());
  EXPECT_FALSE(s.about->btnTwt->ActiveSelf());
}

TEST(AboutScreen, QuoteIsBoundedAndBrokenTextMadeVisible) {
  AboutScene s;
  s.about->maxQuoteLength = 8;
  // 0xFF cannot occur in valid UTF-8, so it becomes the replacement character. The ellipsis counts
  // towards the limit: H, i, the replacement, a space, t, h, e and the ellipsis make 8 characters.
  C::quotesContent = "Hi\xFF there, long quote";
  s.root->SetActive(true);
  EXPECT_EQ(s.about->txtQuote->text, "Hi\xEF\xBF\xBD the\xE2\x80\xA6");
}

}  // namespace
